/*
 * Tests that c_RptIniFileIO keeps each print setting in OrvPrint.ini inside the fixture's
 * TempWinDir, so that a value set through one object is read back by another. A table pairs each
 * getter and setter member pointer with the section and key the value must land under, and the
 * first test walks that table. The other tests cover keys spelled with a trailing blank, setPath
 * moving the file, a set into a missing folder, OrvPath keeping its first non-empty value, and the
 * customer block that is written all at once or not at all.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "settings/IniFile.h"
#include "settings/IniText.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "tests/settings/IniTestSupport.h"

namespace {

using C = c_RptIniFileIO;

// One table row: the name used in failure messages, the getter and setter as member pointers, and
// the section and key the setter is expected to write.
struct Property {
    const char* name;
    QString (C::*get)();
    void (C::*set)(const QString&);
    const char* section;
    const char* key;
};

// The setter pointer is the property name prefixed with "set", so a row compiles only when both
// members exist; ORV_PROPERTY(ParTax, ...) yields &C::ParTax and &C::setParTax.
#define ORV_PROPERTY(prop, section, key) \
    { #prop, &C::prop, &C::set##prop, section, key }
// Four keys (MyTan, MyPos, YouTan, YouPos) end in a blank, and the round-trip test expects exactly
// that spelling in the written line.
const Property kProperties[] = {
    ORV_PROPERTY(ParTax, "Rpt_Tax", "ParTax"),
    ORV_PROPERTY(MathTax, "Rpt_Tax", "MathTax"),
    ORV_PROPERTY(MyCompany, "Company", "MyCompany"),
    ORV_PROPERTY(MyTan, "Company", "MyTan "),
    ORV_PROPERTY(MyTel, "Company", "MyTel"),
    ORV_PROPERTY(MyFax, "Company", "MyFax"),
    ORV_PROPERTY(MyPos, "Company", "MyPos "),
    ORV_PROPERTY(MyAddress, "Company", "MyAddress"),
    ORV_PROPERTY(Furisaki1, "Company", "Furisaki1"),
    ORV_PROPERTY(Furisaki2, "Company", "Furisaki2"),
    ORV_PROPERTY(YouCompany, "Custom", "YouCompany"),
    ORV_PROPERTY(YouTan, "Custom", "YouTan "),
    ORV_PROPERTY(YouKeisyou, "Custom", "YouKeisyou"),
    ORV_PROPERTY(YouTel, "Custom", "YouTel"),
    ORV_PROPERTY(YouFax, "Custom", "YouFax"),
    ORV_PROPERTY(YouPos, "Custom", "YouPos "),
    ORV_PROPERTY(YouAddress, "Custom", "YouAddress"),
    ORV_PROPERTY(YouCode, "Custom", "YouCode"),
    ORV_PROPERTY(RptDate, "Rpt_Date", "RptDate"),
    ORV_PROPERTY(DenpyouNum, "Rpt_Date", "DenpyouNum"),
    ORV_PROPERTY(Tekiyou, "Rpt_Date", "Tekiyou"),
    ORV_PROPERTY(PrinterOpt, "Rpt_Opt", "PrinterOpt"),
    ORV_PROPERTY(Sheet1Opt, "Rpt_Opt", "Sheet1Opt"),
    ORV_PROPERTY(Sheet2Opt, "Rpt_Opt", "Sheet2Opt"),
    ORV_PROPERTY(OutLine, "Rpt_Opt", "OutLine"),
    ORV_PROPERTY(FontPich, "Rpt_Opt", "FontPich"),
};
#undef ORV_PROPERTY

class PrintCfgTest : public ::testing::Test {
protected:
    TempWinDir win;
    // Initialised from win, which is declared first and so already exists.
    QString ini = win.file("OrvPrint.ini");
};

}  // namespace

TEST_F(PrintCfgTest, EveryPropertyRoundTripsThroughAnotherObject) {
    for (const Property& p : kProperties) {
        // Each property gets its own value, such as "ABC ParTax", so two properties sharing a key
        // show up as a mismatch.
        const QString value = QString("ABC ") + p.name;
        (C().*p.set)(value);
        // Setter and getter run on two different temporaries, so the value can only have come back
        // through the file.
        EXPECT_EQ((C().*p.get)(), value) << p.name;
        // The key as written, trailing blank included.
        const QByteArray line = QByteArray(p.key) + '=' + value.toUtf8() + "\r\n";
        // Compares raw bytes, so the separator and the CRLF line end must match exactly.
        EXPECT_TRUE(TempWinDir::read(ini).contains(line)) << p.name;
        // A second lookup by section and key, through IniText rather than c_RptIniFileIO.
        EXPECT_EQ(IniText::find(TempWinDir::read(ini), p.section, p.key), value) << p.name;
    }
}

TEST_F(PrintCfgTest, KeysWithTrailingBlankMeetAHandWrittenFile) {
    // Blanks around '=' differ from line to line; the expectations show that keys are matched
    // without the blanks and values are read trimmed.
    TempWinDir::write(ini,
                      "[Company]\r\nMyTan = 佐藤\r\nMyPos =100-0001\r\n[Custom]\r\n"
                      "YouTan=鈴木\r\nYouPos  =  200-0002\r\n");
    C obj;
    EXPECT_EQ(obj.MyTan(), "佐藤");
    EXPECT_EQ(obj.MyPos(), "100-0001");
    EXPECT_EQ(obj.YouTan(), "鈴木");
    EXPECT_EQ(obj.YouPos(), "200-0002");
    obj.setYouPos("300-0003");
    // The rewritten line keeps the key as the file spelled it ("YouPos  ") but drops the blanks
    // before the value.
    EXPECT_TRUE(TempWinDir::read(ini).contains("YouPos  =300-0003\r\n"));
    EXPECT_EQ(C().YouPos(), "300-0003");
}

// Two objects stand for two programs; the second sees each set at its next get, with nothing held
// back between them.
TEST_F(PrintCfgTest, ValueWrittenByOneProgramIsSeenByTheNextGetOfAnother) {
    C main;
    C invoxa;
    // Empty, because no file exists yet.
    EXPECT_EQ(invoxa.YouCode(), "");
    main.setYouCode("K001");
    main.setYouCompany("オルヴァン商事, 本社");
    EXPECT_EQ(invoxa.YouCode(), "K001");
    EXPECT_EQ(invoxa.YouCompany(), "オルヴァン商事, 本社");
}

TEST_F(PrintCfgTest, PathMovesTheFile) {
    QDir(win.path()).mkpath("Ini");
    C obj;
    obj.setDenpyouNum("41");
    obj.setPath(win.file("Ini"));
    EXPECT_EQ(obj.DenpyouNum(), "");
    obj.setDenpyouNum("42");
    EXPECT_EQ(IniFile(win.file("Ini/OrvPrint.ini")).iniRead("Rpt_Date", "DenpyouNum"), "42");
    EXPECT_EQ(IniFile(ini).iniRead("Rpt_Date", "DenpyouNum"), "41");
}

// The set reports nothing, the getter returns "" and no folder is created.
TEST_F(PrintCfgTest, SetIntoMissingFolderIsLostQuietly) {
    C obj;
    obj.setPath(win.file("missing"));
    obj.setParTax("8");
    EXPECT_EQ(obj.ParTax(), "");
    EXPECT_FALSE(QFile::exists(win.file("missing")));
}

// The second read still returns /opt/a although the file now says /opt/b; reading it leaves iRc at
// -1.
TEST_F(PrintCfgTest, OrvPathIsKeptOnceNonEmpty) {
    TempWinDir::write(ini, "[FileName]\nORVPATH=/opt/a\n");
    C obj;
    EXPECT_EQ(obj.OrvPath(), "/opt/a");
    TempWinDir::write(ini, "[FileName]\nORVPATH=/opt/b\n");
    EXPECT_EQ(obj.OrvPath(), "/opt/a");
    EXPECT_EQ(obj.iRc(), -1);
}

// The customer block is stored whole or not at all: a name a code-page file cannot hold
// leaves the previous customer whole, and the character is named.
TEST_F(PrintCfgTest, CustomerBlockIsStoredWholeOrNotAtAll) {
    c_RptIniFileIO rpt;
    rpt.setPath(win.path());
    const QString file = win.path() + "/OrvPrint.ini";
    // The previous customer is stored as code-page bytes rather than UTF-8, and the getters are
    // expected to decode them.
    TempWinDir::write(file,
                      "[Custom]\r\nYouCode=C0\r\nYouCompany=\x91\x4F\x89\xF1\r\n"
                      "YouTan =\x8D\xB2\x93\xA1\r\n");  // 前回, 佐藤
    const c_RptIniFileIO::Customer kichi{
        "C1",  QString::fromUtf8("𠮷田商店"), "100-0001", QString::fromUtf8("東京都"), "03", "04",
        "担当"};
    // unstorableChar names the character the code page cannot hold, here 𠮷, and returns empty when
    // every character fits.
    EXPECT_EQ(rpt.unstorableChar({kichi.code, kichi.company}), QString::fromUtf8("𠮷"));
    // The refusal writes nothing: code and company stay the old ones, YouPos stays empty and
    // YouTan is kept.
    EXPECT_FALSE(rpt.setCustomer(kichi, true));
    EXPECT_EQ(rpt.YouCode(), "C0");
    EXPECT_EQ(rpt.YouCompany(), QString::fromUtf8("前回"));
    EXPECT_EQ(rpt.YouPos(), "");
    EXPECT_EQ(rpt.YouTan(), QString::fromUtf8("佐藤"));

    const c_RptIniFileIO::Customer kou{
        "C2",  QString::fromUtf8("甲商事"), "100-0002", QString::fromUtf8("大阪府"), "05", "06",
        "担当"};
    EXPECT_TRUE(rpt.unstorableChar({kou.code, kou.company}).isEmpty());
    EXPECT_TRUE(rpt.setCustomer(kou, true));
    // A second object confirms that the accepted block reached the file.
    c_RptIniFileIO other;
    other.setPath(win.path());
    EXPECT_EQ(other.YouCode(), "C2");
    EXPECT_EQ(other.YouCompany(), QString::fromUtf8("甲商事"));
    EXPECT_EQ(other.YouPos(), "100-0002");
    EXPECT_EQ(other.YouAddress(), QString::fromUtf8("大阪府"));
    EXPECT_EQ(other.YouFax(), "06");
    // Storing the block empties YouTan, while the Customer's last field ends up in MyTan.
    EXPECT_EQ(other.YouTan(), "");
    EXPECT_EQ(other.MyTan(), QString::fromUtf8("担当"));
}
