/*
 * Checks the ini files shipped in the source tree's install folder. Each must decode as UTF-8 with
 * no carriage return. The layout ini must give a non-empty caption at every index the windows
 * read, and captions that rebuild the windows' own texts. The print ini must carry every key with
 * allowed values. The system ini template, once its placeholder is filled and it is put in a
 * temporary Windows folder, must read back through c_IniFileIO as a working serial setup.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>

#include "settings/IniText.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "tests/settings/IniTestSupport.h"

namespace {

// ORV_SOURCE_DIR must expand to a string literal, since it is joined to "/install" by literal
// concatenation.
const QString kInstall = QStringLiteral(ORV_SOURCE_DIR "/install");

// A missing or unreadable file comes back empty, which AreUtf8Text's ASSERT_FALSE turns into a
// failure naming the file.
QByteArray installed(const QString& name) { return TempWinDir::read(kInstall + u'/' + name); }

// A layout reader aimed at the install folder through setPath, not at the Windows folder.
c_ListIniFileIO listIni() {
    c_ListIniFileIO ini;
    ini.setPath(kInstall);
    return ini;
}

}  // namespace

TEST(InstallFiles, AreUtf8Text) {
    for (const char* name : {"OrvList.ini", "OrvPrint.ini", "Orvsys.ini.in"}) {
        const QByteArray bytes = installed(name);
        ASSERT_FALSE(bytes.isEmpty()) << name;
        // A new decoder for each file, so one file's error state never carries over to the next.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        EXPECT_FALSE(utf8.hasError()) << name;
        // The shipped files use LF line ends only, so any '\r' fails.
        EXPECT_FALSE(text.contains(u'\r')) << name;
    }
}

TEST(InstallFiles, ListIniHasEveryHeaderTheWindowsRead) {
    using C = c_ListIniFileIO;
    // One getter with its inclusive index range; SprdMasInp, for example, is checked at 1 through
    // 10, ten calls.
    struct Range {
        const char* name;
        QString (C::*get)(int);
        int first;
        int last;
    } ranges[] = {
        {"MasLabel", &C::MasLabel, 0, 4},
        {"MasTab", &C::MasTab, 0, 4},
        {"MainLabel", &C::MainLabel, 0, 4},
        {"MainTab", &C::MainTab, 0, 4},
        {"SprdMasInp", &C::SprdMasInp, 1, 10},
        {"SprdMasHan", &C::SprdMasHan, 1, 6},
        {"SprdMasKyk", &C::SprdMasKyk, 1, 11},
        {"SprdMasUsr", &C::SprdMasUsr, 1, 6},
        {"SprdMainInp", &C::SprdMainInp, 1, 17},
        {"SprdMainOut", &C::SprdMainOut, 1, 17},
        {"SprdMainZai", &C::SprdMainZai, 1, 10},
        {"SprdMainInHyou", &C::SprdMainInHyou, 1, 13},
        {"SprdMainOutHyou", &C::SprdMainOutHyou, 1, 14},
    };
    C ini = listIni();
    // Each getter is called through its member pointer on the same reader, and the failure names
    // the getter and index.
    for (const Range& r : ranges)
        for (int i = r.first; i <= r.last; ++i)
            EXPECT_FALSE((ini.*r.get)(i).isEmpty()) << r.name << i;
    EXPECT_FALSE(ini.Mas_strKansei().isEmpty());
    bool ok = false;
    // A text value makes toInt give 0 with ok false, so both checks fail; "0" passes ok but fails
    // the GT.
    EXPECT_GT(ini.MaxData().toInt(&ok), 0);
    EXPECT_TRUE(ok);
}

TEST(InstallFiles, ListIniCaptionsRebuildTheWindowsOwnTexts) {
    c_ListIniFileIO ini = listIni();
    // Each page text is the MainTab caption with a leading blank and a trailing word: indexes 0
    // and 1 take " 登録 ", 2 to 4 take " 一覧 ".
    const QStringList mainPages = {" 入荷商品 登録 ", " 出荷商品 登録 ", " 在庫商品 一覧 ",
                                   " 入荷商品 一覧 ", " 出荷商品 一覧 "};
    for (int k = 0; k < 5; ++k) {
        const QString word = k < 2 ? " 登録 " : " 一覧 ";
        EXPECT_EQ(" " + ini.MainTab(k) + word, mainPages[k]) << k;
    }
    // The first four master tabs are the caption between ideographic spaces; the fifth is the
    // caption with "設定" appended.
    const QStringList masterTabs = {"　取扱商品　", "　中間品　", "　顧客情報　", "　担当者　"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ("　" + ini.MasTab(i) + "　", masterTabs[i]) << i;
    EXPECT_EQ(ini.MasTab(4) + "設定", "バーコード設定");
    EXPECT_EQ(" " + ini.SprdMainInp(7) + " ", " 入荷先 ");
    EXPECT_EQ(" " + ini.SprdMainOut(7) + " ", " 出荷先 ");
    EXPECT_EQ(ini.SprdMainInHyou(2), "商品名");
    EXPECT_EQ(ini.SprdMainInHyou(9), "担当者");
    EXPECT_EQ(ini.SprdMasHan(3), "商品名");
    EXPECT_EQ(ini.SprdMasHan(2), "コード");
    EXPECT_EQ(ini.SprdMasHan(5), "単位");
}

TEST(InstallFiles, PrintIniCarriesEveryKey) {
    const QByteArray text = installed("OrvPrint.ini");
    const char* keys[][2] = {
        {"FileName", "OffSetFlg"},  {"FileName", "OffSetIchran"}, {"Rpt_Tax", "ParTax"},
        {"Rpt_Tax", "MathTax"},     {"Company", "MyCompany"},     {"Company", "MyTan "},
        {"Company", "MyTel"},       {"Company", "MyFax"},         {"Company", "MyPos "},
        {"Company", "MyAddress"},   {"Company", "Furisaki1"},     {"Company", "Furisaki2"},
        {"Custom", "YouCompany"},   {"Custom", "YouTan "},        {"Custom", "YouKeisyou"},
        {"Custom", "YouTel"},       {"Custom", "YouFax"},         {"Custom", "YouPos "},
        {"Custom", "YouAddress"},   {"Custom", "YouCode"},        {"Rpt_Date", "RptDate"},
        {"Rpt_Date", "DenpyouNum"}, {"Rpt_Date", "Tekiyou"},      {"Rpt_Opt", "PrinterOpt"},
        {"Rpt_Opt", "Sheet1Opt"},   {"Rpt_Opt", "Sheet2Opt"},     {"Rpt_Opt", "OutLine"},
        {"Rpt_Opt", "FontPich"},
    };
    for (const auto& k : keys)
        EXPECT_TRUE(IniText::find(text, k[0], k[1]).has_value()) << k[0] << " " << k[1];
    // Only MyTan is looked for raw, so its trailing blank must be in the file's own text.
    EXPECT_TRUE(text.contains("\nMyTan =")) << "the key keeps its trailing blank";

    c_RptIniFileIO ini;
    ini.setPath(kInstall);
    // Each of these values must be one of a small allowed set, not merely present.
    EXPECT_TRUE(QStringList({"0", "1", "2"}).contains(ini.MathTax()));
    EXPECT_TRUE(QStringList({"0", "1"}).contains(ini.PrinterOpt()));
    EXPECT_TRUE(QStringList({"大", "小"}).contains(ini.FontPich()));
    // DenpyouNum ships empty.
    EXPECT_EQ(ini.DenpyouNum(), "") << "the first run starts the numbers afresh";
}

TEST(InstallFiles, SystemIniTemplateGivesAWorkingReaderSetup) {
    TempWinDir win;
    QByteArray text = installed("Orvsys.ini.in");
    // Without the placeholder the replace would leave the template as is and the path check would
    // test nothing.
    ASSERT_TRUE(text.contains("@ORVPATH@"));
    TempWinDir::write(win.file("Orvsys.ini"), text.replace("@ORVPATH@", "/opt/OrvSys"));
    // No setPath: the reader takes Orvsys.ini from the temporary Windows folder set up by win.
    c_IniFileIO ini;
    EXPECT_EQ(ini.OrvPath(), "/opt/OrvSys");
    EXPECT_EQ(ini.CommSpeed() + "," + ini.CommParity() + "," + ini.CommDataBit() + "," +
                  ini.CommStopBit(),
              "9600,n,8,1");
    EXPECT_EQ(ini.CommPortNo(), "1");
    bool ok = false;
    // Only that TimeOutMax parses as a number is checked, not its value.
    ini.TimeOutMax().toInt(&ok);
    EXPECT_TRUE(ok);
    // CommDevice1 to CommDevice4 must each exist as a key in the file yet read as empty.
    for (int n = 1; n <= 4; ++n) {
        const QString key = "CommDevice" + QString::number(n);
        EXPECT_TRUE(IniText::find(text, "Comm", key).has_value()) << n;
        EXPECT_EQ(ini.CommDevice(n), "") << n;
    }
}
