/*
 * Checks c_ListIniFileIO against OrvList.ini in a temporary Windows folder. Tables pair each
 * indexed and plain property's getter and setter with the section and key it should use, so each
 * is written, read back raw through IniFile, and read again through a fresh object. Other cases
 * check that out-of-range indexes throw OrvError 9 without touching the file, that
 * LabeljetBarHeight's range is one shorter, that getters reread the file on every call, that a
 * write to a read-only file is dropped, that setPath moves the file with the last call winning,
 * and that OrvPath keeps its first value.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/OrvError.h"
#include "settings/IniFile.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "tests/settings/IniTestSupport.h"

namespace {

using C = c_ListIniFileIO;

// One indexed property: getter and setter as member pointers, its section, the key word the index
// is appended to (Label0 to Label4), and the highest valid index.
struct Indexed {
    const char* name;
    QString (C::*get)(int);
    void (C::*set)(int, const QString&);
    const char* section;
    const char* word;
    int last;
};

// Builds one row from the property name alone; MasLabel gives the name "MasLabel", &C::MasLabel
// and &C::setMasLabel, followed by section, word and last.
#define ORV_INDEXED(prop, section, word, last) \
    { #prop, &C::prop, &C::set##prop, section, word, last }
const Indexed kIndexed[] = {
    ORV_INDEXED(MasLabel, "Mas_Tab", "Label", 4),
    ORV_INDEXED(MasTab, "Mas_Tab", "Tab", 4),
    ORV_INDEXED(SprdMasInp, "SprdMas_Inp", "Col", 20),
    ORV_INDEXED(SprdMasHan, "SprdMas_Han", "Col", 20),
    ORV_INDEXED(SprdMasKyk, "SprdMas_Kyk", "Col", 20),
    ORV_INDEXED(SprdMasUsr, "SprdMas_Usr", "Col", 20),
    ORV_INDEXED(MainLabel, "Main_Tab", "Label", 4),
    ORV_INDEXED(MainTab, "Main_Tab", "Tab", 4),
    ORV_INDEXED(SprdMainInp, "SprdMain_Inp", "Col", 20),
    ORV_INDEXED(SprdMainOut, "SprdMain_Out", "Col", 20),
    ORV_INDEXED(SprdMainZai, "SprdMain_Zai", "Col", 20),
    ORV_INDEXED(SprdMainInHyou, "SprdMain_InHyou", "Col", 20),
    ORV_INDEXED(SprdMainOutHyou, "SprdMain_OutHyou", "Col", 20),
    ORV_INDEXED(LabeljetYousi, "Labeljet", "Yousi", 7),
    ORV_INDEXED(LabeljetXpoint, "Labeljet", "Xpoint", 7),
    ORV_INDEXED(LabeljetYpoint, "Labeljet", "Ypoint", 7),
    ORV_INDEXED(LabeljetWidth, "Labeljet", "Width", 7),
    ORV_INDEXED(LabeljetHeight, "Labeljet", "Height", 7),
    ORV_INDEXED(LabeljetWNum, "Labeljet", "WNum", 7),
    ORV_INDEXED(LabeljetHNum, "Labeljet", "HNum", 7),
    ORV_INDEXED(LabeljetNamePrt, "Labeljet", "NamePrt", 7),
    ORV_INDEXED(LabeljetKinouPrt1, "Labeljet", "KinouPrt1", 7),
    ORV_INDEXED(LabeljetKinouPrt2, "Labeljet", "KinouPrt2", 7),
    ORV_INDEXED(LabeljetCodePrt, "Labeljet", "CodePrt", 7),
    ORV_INDEXED(LabeljetBarPich, "Labeljet", "BarPich", 7),
    ORV_INDEXED(LabeljetBarHeight, "Labeljet", "BarHeight", 6),
    ORV_INDEXED(LabeljetNameXpoint, "Labeljet", "NameXpoint", 7),
    ORV_INDEXED(LabeljetNameYpoint, "Labeljet", "NameYpoint", 7),
    ORV_INDEXED(LabeljetCodeXpoint, "Labeljet", "CodeXpoint", 7),
    ORV_INDEXED(LabeljetCodeYpoint, "Labeljet", "CodeYpoint", 7),
    ORV_INDEXED(LabeljetKinou1Xpoint, "Labeljet", "Kinou1Xpoint", 7),
    ORV_INDEXED(LabeljetKinou1Ypoint, "Labeljet", "Kinou1Ypoint", 7),
    ORV_INDEXED(LabeljetKinou2Xpoint, "Labeljet", "Kinou2Xpoint", 7),
    ORV_INDEXED(LabeljetKinou2Ypoint, "Labeljet", "Kinou2Ypoint", 7),
};
#undef ORV_INDEXED

// A property stored under one fixed section and key.
struct Plain {
    const char* name;
    QString (C::*get)();
    void (C::*set)(const QString&);
    const char* section;
    const char* key;
};
const Plain kPlain[] = {
    {"RirekiPath", &C::RirekiPath, &C::setRirekiPath, "Rireki", "RirekiPath"},
    {"BackUpPath", &C::BackUpPath, &C::setBackUpPath, "BackUp", "BackUpPath"},
    {"BackFileName", &C::BackFileName, &C::setBackFileName, "BackUp", "BackFileName"},
    {"MainDate", &C::MainDate, &C::setMainDate, "MainDate", "MainDate"},
    {"MaxData", &C::MaxData, &C::setMaxData, "MaxData", "MaxData"},
};

class LayoutCfgTest : public ::testing::Test {
protected:
    TempWinDir win;
    QString ini = win.file("OrvList.ini");
    // Reads the raw stored value through IniFile; "<absent>" marks a key never written, so it
    // cannot be mistaken for an empty value.
    QString stored(const char* section, const QString& key) const {
        return IniFile(ini).getIniString(section, key, "<absent>");
    }
};

// Returns the number of the OrvError the call threw, or 0 when it returned; any other exception
// passes through to the test.
int thrownNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const OrvError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST_F(LayoutCfgTest, EveryIndexedPropertyRoundTripsOnItsOwnKey) {
    for (const Indexed& p : kIndexed) {
        // Only the two ends of each range are tried, 0 and last.
        for (int no : {0, p.last}) {
            const QString value = QString("%1 %2").arg(p.name).arg(no);
            (C().*p.set)(no, value);
            EXPECT_EQ(stored(p.section, p.word + QString::number(no)), value) << p.name << no;
            // The get runs on another fresh object, so the value can only have come from the file.
            EXPECT_EQ((C().*p.get)(no), value) << p.name << no;
        }
    }
}

TEST_F(LayoutCfgTest, IndexOutOfRangeRaisesError9BeforeTouchingTheFile) {
    // The file must come out byte for byte as written, which shows that no out-of-range set
    // reached it.
    const QByteArray before = "[Mas_Tab]\r\nLabel5=five\r\n";
    TempWinDir::write(ini, before);
    C obj;
    for (const Indexed& p : kIndexed) {
        for (int no : {-1, p.last + 1}) {
            EXPECT_EQ(thrownNumber([&] { (obj.*p.get)(no); }), 9) << p.name << no;
            EXPECT_EQ(thrownNumber([&] { (obj.*p.set)(no, "x"); }), 9) << p.name << no;
        }
    }
    EXPECT_EQ(TempWinDir::read(ini), before);
}

// Index 7 is valid for LabeljetYousi but raises 9 for LabeljetBarHeight, whose last index is 6.
TEST_F(LayoutCfgTest, BarHeightHasSevenContextsTheOthersEight) {
    C obj;
    obj.setLabeljetYousi(7, "4");
    EXPECT_EQ(obj.LabeljetYousi(7), "4");
    EXPECT_EQ(thrownNumber([&] { obj.LabeljetBarHeight(7); }), 9);
    EXPECT_EQ(thrownNumber([&] { obj.LabeljetBarHeight(6); }), 0);
}

TEST_F(LayoutCfgTest, EveryPlainPropertyRoundTripsOnItsOwnKey) {
    for (const Plain& p : kPlain) {
        const QString value = QString("value of ") + p.name;
        (C().*p.set)(value);
        EXPECT_EQ(stored(p.section, p.key), value) << p.name;
        EXPECT_EQ((C().*p.get)(), value) << p.name;
    }
}

TEST_F(LayoutCfgTest, GetsReadTheFileEveryTime) {
    C obj;
    obj.setMaxData("30000");
    EXPECT_EQ(obj.MaxData(), "30000");
    TempWinDir::write(ini,
                      "[MaxData]\nMaxData=100\n[Main_Tab]\nTab0=入荷\n[Kansei]\nKansei=完成品\n");
    // The file was replaced behind obj's back with LF-only lines; each getter sees the new text,
    // and SprdMainZai(3), absent from it, reads as empty.
    EXPECT_EQ(obj.MaxData(), "100");
    EXPECT_EQ(obj.MainTab(0), "入荷");
    EXPECT_EQ(obj.Mas_strKansei(), "完成品");
    EXPECT_EQ(obj.SprdMainZai(3), "");
}

TEST_F(LayoutCfgTest, SetOnReadOnlyFileIsLostQuietly) {
    TempWinDir::write(ini, "[BackUp]\nBackUpPath=/old\n");
    // With only owner read left, the setter must neither throw nor change the file, so the old
    // value is still read.
    QFile::setPermissions(ini, QFile::ReadOwner);
    C obj;
    obj.setBackUpPath("/new");
    EXPECT_EQ(obj.BackUpPath(), "/old");
}

TEST_F(LayoutCfgTest, PathMovesTheFileAndTheLastOneWins) {
    QDir(win.path()).mkpath("a");
    QDir(win.path()).mkpath("b");
    C obj;
    // This write comes before any setPath, so it goes to OrvList.ini in the Windows folder and
    // stays there.
    obj.setMainDate("win");
    obj.setPath(win.file("a"));
    obj.setPath(win.file("b"));
    obj.setMainDate("b");
    // Each setPath replaces the folder before it: "a" never gets a file, and only "b" takes the
    // later write.
    EXPECT_FALSE(QFile::exists(win.file("a/OrvList.ini")));
    EXPECT_EQ(IniFile(win.file("b/OrvList.ini")).iniRead("MainDate", "MainDate"), "b");
    EXPECT_EQ(IniFile(ini).iniRead("MainDate", "MainDate"), "win");

    C trailing;
    // A trailing slash, or a backslash as separator, still leads to the same file in "b".
    trailing.setPath(win.file("b") + "/");
    EXPECT_EQ(trailing.MainDate(), "b");
    C backslashes;
    backslashes.setPath(win.path() + "\\b");
    EXPECT_EQ(backslashes.MainDate(), "b");
}

TEST_F(LayoutCfgTest, OrvPathReadBeforePathStaysAfterIt) {
    QDir(win.path()).mkpath("Ini");
    TempWinDir::write(ini, "[FileName]\nORVPATH=/from/windows\n");
    TempWinDir::write(win.file("Ini/OrvList.ini"), "[FileName]\nORVPATH=/from/ini\n");
    C obj;
    // OrvPath is read here from the Windows folder's file and keeps that value after setPath; only
    // an object that sets its path first reads the one in Ini.
    EXPECT_EQ(obj.OrvPath(), "/from/windows");
    obj.setPath(win.file("Ini"));
    EXPECT_EQ(obj.OrvPath(), "/from/windows");
    C fresh;
    fresh.setPath(win.file("Ini"));
    EXPECT_EQ(fresh.OrvPath(), "/from/ini");
    EXPECT_EQ(fresh.iRc(), -1);
}
