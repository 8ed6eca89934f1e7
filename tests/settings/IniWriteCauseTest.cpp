// What the box of a failed ini write says comes from the write itself: the size limit, or a link
// another user planted, named as such; the file as it was, every key in it kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "settings/IniFile.h"
#include "tests/FileOwnership.h"
#include "tests/LimitForThisProcess.h"
#include "tests/settings/IniTestSupport.h"

namespace {

const QByteArray kOld =
    "[Print]\r\nSheet1Opt=1\r\nSheet2Opt=0\r\nOutLine=1\r\nFontPich=12\r\nYouCode=A1\r\n";

TEST(IniWriteCauseTest, AFailedWriteNamesItsCauseAndASuccessForgetsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("OrvPrint.ini");
    TempWinDir::write(path, kOld);
    const IniFile ini(path);
    {
        LimitForThisProcess limit(64);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(ini.putIniString("Print", "YouCode", QString(100, u'B')), 0);
    }
    EXPECT_EQ(TempWinDir::read(path), kOld);
    EXPECT_TRUE(IniFile::whyNotWritten(path).contains(QStringLiteral("ulimit -f")))
        << IniFile::whyNotWritten(path).toStdString();
    EXPECT_EQ(ini.putIniString("Print", "YouCode", "B2"), 1);
    EXPECT_EQ(IniFile::whyNotWritten(path), QString());
    EXPECT_EQ(ini.iniRead("Print", "FontPich"), "12");
}

// The installation's owner links the print ini to a root-only file: root's write is refused
// naming the link, and neither file changes.
TEST(IniWriteCauseTest, AnotherUsersLinkToARootFileIsRefusedByName) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Ini") && QDir(dir.path()).mkdir("secret"));
    ASSERT_TRUE(FileOwnership::give(dir.filePath("Ini"), 1234, 1234, 0775));
    ASSERT_TRUE(FileOwnership::give(dir.filePath("secret"), 0, 0, 0700));
    const QString secret = dir.filePath("secret/root.ini");
    TempWinDir::write(secret, "[Root]\r\nKey=1\r\n");
    ASSERT_TRUE(FileOwnership::give(secret, 0, 0, 0600));
    const QString path = dir.filePath("Ini/OrvPrint.ini");
    ASSERT_TRUE(QFile::link(secret, path));
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 1234, 1234), 0);

    EXPECT_EQ(IniFile(path).putIniString("Print", "YouCode", "A1"), 0);
    EXPECT_EQ(TempWinDir::read(secret), "[Root]\r\nKey=1\r\n");
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    const QString why = IniFile::whyNotWritten(path);
    EXPECT_TRUE(why.contains(QStringLiteral("「%1」").arg(path))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("リンク"))) << why.toStdString();
    EXPECT_EQ(QDir(dir.filePath("Ini"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"OrvPrint.ini"});
}

}  // namespace
