/*
 * Exercises IniFile on real files in a TempWinDir. It covers lookups with defaults, name matching,
 * value round trips, the cut to MaxValueBytes of code page 932, and %NAME% expansion from section
 * FileName. It also covers rewrites, which must keep unrelated lines, line ends and permissions,
 * or change nothing when refused. Each test writes raw bytes with setFile, calls the read or write
 * methods, and compares exact bytes. Several tests open a fresh IniFile on the same path to read
 * what the file itself now holds.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/Cp932Text.h"
#include "settings/IniFile.h"
#include "tests/settings/IniTestSupport.h"

namespace {

// Members initialize in declaration order: win comes first, so path and ini are built from a
// directory that already exists.
class IniFileTest : public ::testing::Test {
protected:
    TempWinDir win;
    QString path = win.file("Test.ini");
    // Made before the file exists. The same object sees bytes written later by setFile, as the
    // first test relies on.
    IniFile ini{path};

    void setFile(const QByteArray& bytes) { TempWinDir::write(path, bytes); }
    QByteArray fileBytes() const { return TempWinDir::read(path); }
};

}  // namespace

TEST_F(IniFileTest, AbsentFileSectionOrKeyGivesTheDefault) {
    // For a missing file, iniRead gives "" while getIniString gives the caller's default.
    EXPECT_EQ(ini.iniRead("S", "K"), "");
    EXPECT_EQ(ini.getIniString("S", "K", "dflt"), "dflt");
    setFile("[S]\nK=v\n");
    // First a missing section, then a missing key in a present section.
    EXPECT_EQ(ini.getIniString("T", "K", "dflt"), "dflt");
    EXPECT_EQ(ini.getIniString("S", "X", "dflt"), "dflt");
    EXPECT_EQ(ini.getIniString("S", "K", "dflt"), "v");
}

TEST_F(IniFileTest, NamesCompareWithoutCaseAndSurroundingBlanks) {
    // Blanks before a key, around "=", and after a value are ignored. So "  mytan   =  Sato  "
    // answers "MyTan " with "Sato", and "MyPos" matches with or without the trailing blank.
    setFile("[Company]\r\n  mytan   =  Sato  \r\nMyPos =123-4567\r\n[custom]\r\nYouCode=C1\r\n");
    EXPECT_EQ(ini.iniRead("COMPANY", "MyTan "), "Sato");
    EXPECT_EQ(ini.iniRead("Company", "MyPos "), "123-4567");
    EXPECT_EQ(ini.iniRead("Company", "MyPos"), "123-4567");
    EXPECT_EQ(ini.iniRead("Custom", "youcode"), "C1");
}

TEST_F(IniFileTest, FirstSectionAndFirstKeyWin) {
    // A repeated [S] is not merged: L exists only under the second header and is not found.
    setFile("[S]\nK=first\nK=second\n[S]\nK=third\nL=only-later\n");
    EXPECT_EQ(ini.iniRead("S", "K"), "first");
    EXPECT_EQ(ini.iniRead("S", "L"), "");
}

TEST_F(IniFileTest, ValuesKeepCommasQuotesAndPercentAsText) {
    const QStringList values = {"9600,n,8,1", "\"quoted\"",       "'single'",        "a=b=c",
                                "100%",       "50% off, \"now\"", "東京都 千代田区", "ｶﾀｶﾅ"};
    for (const QString& v : values) {
        // iniWrite reports success as the text "1", not a number.
        ASSERT_EQ(ini.iniWrite("S", "K", v), "1") << qPrintable(v);
        EXPECT_EQ(IniFile(path).iniRead("S", "K"), v) << qPrintable(v);
    }
}

// Each case's byte count goes through the cut. 'a' plus 127 kanji is 1 + 254 = 255 bytes, so the
// whole last kanji goes, leaving 253. The cases count a surrogate pair as two bytes: 252 + 2 fits,
// 253 + 2 does not.
TEST_F(IniFileTest, ValuesAreCutTo254BytesOfCodePage932) {
    const QString kanji(u'漢');
    const QString kana(u'ｱ');
    struct Case {
        const char* what;
        QString stored;
        QString expected;
    } cases[] = {
        {"254 ASCII bytes whole", QString(254, u'a'), QString(254, u'a')},
        {"255 ASCII bytes cut", QString(255, u'a'), QString(254, u'a')},
        {"127 double-byte characters whole", kanji.repeated(127), kanji.repeated(127)},
        {"128 double-byte characters cut", kanji.repeated(128), kanji.repeated(127)},
        {"never inside a double-byte character", u'a' + kanji.repeated(127),
         u'a' + kanji.repeated(126)},
        {"half-width katakana count one byte", kana.repeated(260), kana.repeated(254)},
        {"surrogate pair kept whole", QString(252, u'a') + QStringLiteral("😀x"),
         QString(252, u'a') + QStringLiteral("😀")},
        {"surrogate pair dropped whole", QString(253, u'a') + QStringLiteral("😀"),
         QString(253, u'a')},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ini.iniWrite("S", "K", c.stored), "1");
        const QString got = ini.iniRead("S", "K");
        EXPECT_EQ(got, c.expected) << c.what;
        // The bound is checked with the same byte measure the cut uses.
        EXPECT_LE(Cp932Text::byteLength(got), IniFile::MaxValueBytes) << c.what;
    }
}

TEST_F(IniFileTest, PercentReferencesAreExpandedFromSectionFileName) {
    setFile(
        "[FileName]\n"
        "ROOT=\\Data\n"
        "NEST=%ROOT%\\sub\n"
        "SELF=x%SELF%\n"
        "PING=a%PONG%\n"
        "PONG=b%PING%\n"
        "PCT=50%\n");
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"plain", "plain"},
        {"100%", "100%"},
        {"a%b", "a%b"},
        {"C:%ROOT%\\x", "C:\\Data\\x"},
        {"C:%SUB%\\x", "C:\\x"},
        {"C:%root%\\x", "C:\\Data\\x"},
        {"C:%NEST%", "C:\\Data\\sub"},
        {"%ROOT%\\x", "\\Data\\x"},
        {"%ROOT%%ROOT%", "\\Data\\Data"},
        {"%%", ""},
        {"v%PCT%", "v50%"},
    };
    // An unknown name such as %SUB% becomes empty, and names match without case. A lone % with no
    // closing partner stays as written. PCT's own trailing % survives into "v50%".
    for (const Case& c : cases) EXPECT_EQ(ini.expandIniVar(c.text), c.expected) << c.text;
}

TEST_F(IniFileTest, SelfReferencesStopAtTheDepthLimit) {
    setFile("[FileName]\nSELF=x%SELF%\nPING=a%PONG%\nPONG=b%PING%\n[S]\nK=C:%SELF%\n");
    const QString self = ini.expandIniVar("%SELF%");
    // SELF keeps inserting itself: after MaxExpansionDepth rounds there are that many x's and an
    // unexpanded %SELF% is left. PING and PONG alternate "ab" the same way.
    EXPECT_TRUE(self.startsWith(QString(IniFile::MaxExpansionDepth, u'x')));
    EXPECT_TRUE(self.endsWith("%SELF%"));
    const QString pingPong = ini.expandIniVar("%PING%");
    EXPECT_TRUE(pingPong.startsWith("abab"));
    EXPECT_TRUE(pingPong.contains('%'));
    // iniRead applies the same expansion to the values it returns.
    EXPECT_TRUE(ini.iniRead("S", "K").startsWith("C:xxx"));
}

TEST_F(IniFileTest, WriteIntoMissingFolderLeavesNothing) {
    const QString missing = win.file("nofolder");
    IniFile lost(missing + "/Test.ini");
    // putIniString signals failure with the number 0, iniWrite with the text "0". Neither creates
    // the folder.
    EXPECT_EQ(lost.putIniString("S", "K", "v"), 0);
    EXPECT_EQ(lost.iniWrite("S", "K", "v"), "0");
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(lost.iniRead("S", "K"), "");
}

TEST_F(IniFileTest, WriteCreatesMissingFileWhenItsFolderExists) {
    EXPECT_EQ(ini.putIniString("Rpt_Tax", "ParTax", "10"), 1);
    // A new file is written with CR LF endings, and no temporary or backup file is left beside it.
    EXPECT_EQ(fileBytes(), "[Rpt_Tax]\r\nParTax=10\r\n");
    EXPECT_EQ(QDir(win.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Test.ini"});
}

TEST_F(IniFileTest, WriteKeepsEveryOtherLineOfAHandWrittenFile) {
    const QByteArray original =
        "; settings written by hand\r\n"
        "[Company]\r\n"
        "MyCompany = Orvane  \r\n"
        "  MyTan = Sato\r\n"
        "Unknown=keep me\r\n"
        "\r\n"
        "[custom]\r\n"
        "; the customer\r\n"
        "YouCode=C1\r\n"
        "\r\n"
        "[Last]\r\n"
        "X=1";
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        QByteArray expected;
    } cases[] = {
        {"value replaced in place", "COMPANY", "MyTan ", "Suzuki",
         QByteArray(original).replace("  MyTan = Sato", "  MyTan =Suzuki")},
        {"new key at the end of its section", "Custom", "YouPos ", "100-0001",
         QByteArray(original).replace("YouCode=C1\r\n", "YouCode=C1\r\nYouPos =100-0001\r\n")},
        {"new key in a last section without line end", "Last", "Y", "2", original + "\r\nY=2\r\n"},
        {"new section at the end", "Rpt_Opt", "FontPich", "大",
         original + "\r\n\r\n[Rpt_Opt]\r\nFontPich=" + QString("大").toUtf8() + "\r\n"},
    };
    for (const Case& c : cases) {
        setFile(original);
        ASSERT_EQ(ini.putIniString(c.section, c.key, c.value), 1) << c.what;
        EXPECT_EQ(fileBytes(), c.expected) << c.what;
        EXPECT_EQ(ini.iniRead(c.section, c.key), QString::fromUtf8(c.value)) << c.what;
    }
}

TEST_F(IniFileTest, UnixLineEndsStayUnix) {
    // The byte-order mark and LF endings stay, and C goes in before the blank line that ends
    // section S.
    setFile("\xEF\xBB\xBF[S]\nA=1\n\n[T]\nB=2\n");
    ASSERT_EQ(ini.putIniString("S", "C", "3"), 1);
    EXPECT_EQ(fileBytes(), "\xEF\xBB\xBF[S]\nA=1\nC=3\n\n[T]\nB=2\n");
    EXPECT_EQ(ini.iniRead("S", "A"), "1");
}

TEST_F(IniFileTest, ReadOnlyFileIsNotChanged) {
    setFile("[S]\r\nK=old\r\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(ini.putIniString("S", "K", "new"), 0);
    EXPECT_EQ(ini.iniRead("S", "K"), "old");
    EXPECT_EQ(fileBytes(), "[S]\r\nK=old\r\n");
}

// A read-only place is refused alike for root and for other users: the owner's write bit is
// what counts, and nothing of the file or its folder changes.
TEST_F(IniFileTest, WriteRuleForReadOnlyAndMissingPlaces) {
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto readOnlyFolder = readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const QByteArray old = "[S]\r\nK=old\r\n";
    struct Case {
        const char* what;
        bool fileThere;
        bool fileReadOnly;
        bool folderThere;
        bool folderReadOnly;
        bool written;
    } cases[] = {
        {"normal file", true, false, true, false, true},
        {"absent file in a normal folder", false, false, true, false, true},
        {"read-only file", true, true, true, false, false},
        {"normal file in a read-only folder", true, false, true, true, false},
        {"absent file in a read-only folder", false, false, true, true, false},
        {"missing folder", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        const QString folder = root.filePath("Ini");
        const QString file = folder + "/OrvPrint.ini";
        if (c.folderThere) {
            ASSERT_TRUE(QDir().mkdir(folder));
        }
        if (c.fileThere) TempWinDir::write(file, old);
        if (c.fileReadOnly) QFile::setPermissions(file, readOnly);
        if (c.folderReadOnly) QFile::setPermissions(folder, readOnlyFolder);
        // Permissions and entries are recorded beforehand, so a refused write can be shown to have
        // touched neither the file nor the folder.
        const QFile::Permissions before = QFileInfo(file).permissions();
        const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);

        EXPECT_EQ(IniFile(file).putIniString("S", "K", "new"), c.written ? 1 : 0) << c.what;
        const char* stored = c.written ? "new" : c.fileThere ? "old" : "";
        EXPECT_EQ(IniFile(file).iniRead("S", "K"), stored) << c.what;
        EXPECT_EQ(QFileInfo::exists(folder), c.folderThere) << c.what;
        if (!c.written) {
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden), entries) << c.what;
            EXPECT_EQ(QFileInfo(file).permissions(), before) << c.what << ": still read-only";
            if (c.fileThere) {
                EXPECT_EQ(TempWinDir::read(file), old) << c.what;
            }
        }
        // Gives the owner write access again, so QTemporaryDir can remove the folder.
        if (c.folderThere) QFile::setPermissions(folder, readOnlyFolder | QFile::WriteOwner);
    }
}

TEST_F(IniFileTest, WriteKeepsThePermissionsOfTheFile) {
    setFile("[S]\nK=old\n");
    const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QFile::setPermissions(path, perms);
    ASSERT_EQ(ini.putIniString("S", "K", "new"), 1);
    // The execute bits are masked out; only the read and write bits must survive the rewrite.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ExeOwner | QFile::ExeUser), perms);
}

TEST_F(IniFileTest, TextThatWouldBreakTheFileIsRefused) {
    setFile("[S]\r\nK=old\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"S", "K", "two\r\n[Evil]\r\nX=1"},
        {"S", "K", "line\nbreak"},
        {"S]", "K", "v"},
        {"S", "K=1", "v"},
        {"", "K", "v"},
        {"S", " ", "v"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.putIniString(c.section, c.key, c.value), 0) << c.section << c.key;
        EXPECT_EQ(fileBytes(), "[S]\r\nK=old\r\n");
    }
}

TEST_F(IniFileTest, FileNameWithBackslashesAndOtherCaseFindsTheFile) {
    ASSERT_TRUE(QDir(win.path()).mkdir("Ini"));
    TempWinDir::write(win.file("Ini/OrvList.ini"), "[MaxData]\nMaxData=20000\n");
    // Backslashes and the lower-case "ini" still reach the folder created as "Ini".
    IniFile windowsStyle(win.path() + "\\ini\\OrvList.ini");
    EXPECT_EQ(windowsStyle.iniRead("MaxData", "MaxData"), "20000");
}

// A file carried over in code page 932 takes the look-alikes in the forms the hand-off writes,
// through the one encoder; a character it has no form for refuses the whole batch.
TEST_F(IniFileTest, CodePageFilesMapLookAlikesAndTakeABatchWhole) {
    const QByteArray old = "[Custom]\r\nYouCompany=\x91\x4F\x89\xF1\r\n";  // 前回
    const struct {
        const char* name;
        QList<IniFile::Entry> entries;
        bool stored;
        QByteArray after;
    } cases[] = {
        {"wave dash and minus",
         {{"Custom", "YouCompany", QString::fromUtf8("波〜商事")},
          {"Custom", "YouTel", QString::fromUtf8("03−1")}},
         true,
         "[Custom]\r\nYouCompany=\x94\x67\x81\x60\x8F\xA4\x8E\x96\r\nYouTel=03\x81\x7C"
         "1\r\n"},
        {"a character without a form",
         {{"Custom", "YouCode", "C1"}, {"Custom", "YouCompany", QString::fromUtf8("𠮷田")}},
         false,
         old},
        {"a value that would break the file",
         {{"Custom", "YouCode", "C1"}, {"Custom", "YouCompany", "a\nb"}},
         false,
         old},
    };
    for (const auto& c : cases) {
        setFile(old);
        // putAll answers with a bool and applies the batch whole. In the first case the existing
        // key is replaced, the new key is appended, and the file stays in code page 932. One entry
        // that cannot be encoded or would break the file also drops the valid YouCode entry.
        EXPECT_EQ(ini.putAll(c.entries), c.stored) << c.name;
        EXPECT_EQ(fileBytes(), c.after) << c.name;
    }
    // The same bytes as the hand-off's encoder gives.
    EXPECT_EQ(Cp932Text::encode(QString::fromUtf8("波〜商事")).value(),
              QByteArray("\x94\x67\x81\x60\x8F\xA4\x8E\x96"));
}
