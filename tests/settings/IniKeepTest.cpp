// What a rewrite of an ini file keeps: the file's encoding (UTF-8, or code page 932 for files
// carried over from the old system), its line ends, and its owner, group and mode.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <memory>

#include "settings/IniFile.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "tests/settings/IniTestSupport.h"

namespace {

QByteArray cp932(const QString& text) {
    QStringEncoder encoder("windows-31j");
    return encoder.encode(text);
}

// OrvPrint.ini as the old system left it: code page 932, CR LF. "ソ" and "表" end in the byte
// of a backslash.
const QString kOldPrintIni = QStringLiteral(
    "[Company]\r\n"
    "MyCompany=株式会社テスト\r\n"
    "MyAddress=東京都 ソフト表示ビル\r\n"
    "[Custom]\r\n"
    "YouCompany=取引先商店\r\n"
    "YouTan =佐藤\r\n"
    "[Rpt_Date]\r\n"
    "RptDate=20050331\r\n"
    "DenpyouNum=12\r\n");

class IniKeepTest : public ::testing::Test {
protected:
    TempWinDir win;
    QString path = win.file("OrvPrint.ini");

    std::unique_ptr<c_RptIniFileIO> printIni() {
        auto ini = std::make_unique<c_RptIniFileIO>();
        ini->setPath(win.path());
        return ini;
    }
};

TEST_F(IniKeepTest, ACodePage932FileIsReadAndWrittenBackInCodePage932) {
    const QByteArray original = cp932(kOldPrintIni);
    TempWinDir::write(path, original);
    auto ini = printIni();
    EXPECT_EQ(ini->MyCompany(), QStringLiteral("株式会社テスト"));
    EXPECT_EQ(ini->MyAddress(), QStringLiteral("東京都 ソフト表示ビル"));
    EXPECT_EQ(ini->YouCompany(), QStringLiteral("取引先商店"));
    EXPECT_EQ(ini->YouTan(), QStringLiteral("佐藤"));

    // What a print writes back: the voucher number and date, a remark, an option never set.
    ini->setDenpyouNum(QStringLiteral("13"));
    ini->setRptDate(QStringLiteral("20050401"));
    ini->setTekiyou(QStringLiteral("納品書　控え"));
    ini->setFontPich(QStringLiteral("大"));
    const QByteArray expected =
        cp932(QString(kOldPrintIni)
                  .replace("DenpyouNum=12", "DenpyouNum=13")
                  .replace("RptDate=20050331", "RptDate=20050401")
                  .replace("DenpyouNum=13\r\n", "DenpyouNum=13\r\nTekiyou=納品書　控え\r\n") +
              QStringLiteral("\r\n[Rpt_Opt]\r\nFontPich=大\r\n"));
    EXPECT_EQ(TempWinDir::read(path), expected);
    auto again = printIni();
    EXPECT_EQ(again->MyCompany(), QStringLiteral("株式会社テスト"));
    EXPECT_EQ(again->YouCompany(), QStringLiteral("取引先商店"));
    EXPECT_EQ(again->Tekiyou(), QStringLiteral("納品書　控え"));

    // A character code page 932 has no code for is refused, the file as it was.
    EXPECT_EQ(IniFile(path).putIniString("Custom", "YouTan ", QStringLiteral("佐藤😀")), 0);
    EXPECT_EQ(IniFile(path).putIniString("Custom", "YouTan ", QStringLiteral("한국")), 0);
    EXPECT_EQ(TempWinDir::read(path), expected);
}

TEST_F(IniKeepTest, AUtf8FileStaysUtf8) {
    const QByteArray original = kOldPrintIni.toUtf8();
    TempWinDir::write(path, original);
    auto ini = printIni();
    EXPECT_EQ(ini->MyCompany(), QStringLiteral("株式会社テスト"));
    ini->setYouTan(QStringLiteral("한국 😀"));
    EXPECT_EQ(TempWinDir::read(path),
              QString(kOldPrintIni).replace("YouTan =佐藤", "YouTan =한국 😀").toUtf8());
}

TEST_F(IniKeepTest, CrLfAndCrOnlyLineEndsAreReadAndKept) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const QString nl = QString::fromLatin1(end);
        SCOPED_TRACE(QString(nl).replace("\r", "CR").replace("\n", "LF").toStdString());
        for (bool oldCodePage : {false, true}) {
            const QString text = QString(kOldPrintIni).replace("\r\n", nl);
            TempWinDir::write(path, oldCodePage ? cp932(text) : text.toUtf8());
            auto ini = printIni();
            EXPECT_EQ(ini->MyCompany(), QStringLiteral("株式会社テスト"));
            EXPECT_EQ(ini->YouCompany(), QStringLiteral("取引先商店"));
            EXPECT_EQ(ini->RptDate(), QStringLiteral("20050331"));
            ini->setRptDate(QStringLiteral("20050401"));
            ini->setTekiyou(QStringLiteral("控え"));
            ini->setFontPich(QStringLiteral("大"));
            const QString written =
                QString(text)
                    .replace("RptDate=20050331", "RptDate=20050401")
                    .replace("DenpyouNum=12" + nl, "DenpyouNum=12" + nl + "Tekiyou=控え" + nl) +
                nl + "[Rpt_Opt]" + nl + "FontPich=大" + nl;
            EXPECT_EQ(TempWinDir::read(path), oldCodePage ? cp932(written) : written.toUtf8());
        }
    }
    // A last line without its end gets the file's own before a new line follows.
    TempWinDir::write(path, "[Rpt_Date]\rRptDate=1");
    printIni()->setTekiyou(QStringLiteral("x"));
    EXPECT_EQ(TempWinDir::read(path), "[Rpt_Date]\rRptDate=1\rTekiyou=x\r");
}

// Tests run as root: a rewrite by root must leave a file its owner can still read.
TEST_F(IniKeepTest, ARewriteByRootKeepsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    const passwd* nobody = ::getpwnam("nobody");
    const group* nogroup = ::getgrnam("nogroup");
    ASSERT_TRUE(nobody && nogroup);
    TempWinDir::write(path, "[FileName]\r\nORVPATH=/opt/orv\r\n");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chown(name.constData(), nobody->pw_uid, nogroup->gr_gid), 0);
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    // The same file through a link (as an installation may link its settings).
    const QString link = win.file("Linked.ini");
    ASSERT_TRUE(QFile::link(path, link));

    ASSERT_EQ(IniFile(path).putIniString("Comm", "CommPortNo", "2"), 1);
    ASSERT_EQ(IniFile(link).putIniString("Comm", "CommSpeed", "9600"), 1);
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_gid, nogroup->gr_gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TempWinDir::read(path),
              "[FileName]\r\nORVPATH=/opt/orv\r\n\r\n[Comm]\r\nCommPortNo=2\r\nCommSpeed=9600\r\n");
    // Nothing left beside it.
    EXPECT_EQ(QDir(win.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"Linked.ini", "OrvPrint.ini"}));

    // A file that did not exist gets the mode new files get: the mask's, with nothing for others
    // in a folder they may not enter (the test's own, private).
    const QString fresh = win.file("New.ini");
    const mode_t mask = ::umask(022);
    ASSERT_EQ(IniFile(fresh).putIniString("S", "K", "v"), 1);
    ::umask(mask);
    struct stat fst {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &fst), 0);
    EXPECT_EQ(fst.st_mode & 07777, 0640u);
}

}  // namespace
