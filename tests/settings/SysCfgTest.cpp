/*
 * Tests c_IniFileIO against Orvsys.ini in a TempWinDir. Some getters keep a copy after their first
 * non-empty read, while LastBusiDt and CommDevice read the file on every call; the tests check
 * both kinds. They also check how setCommPortNo updates both file and copy, and what it leaves
 * when the file or folder is read-only. The rest covers iRc, %NAME% expansion in OrvPath, and the
 * Documents and Desktop folders under a temporary home set up by UserFolders.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "settings/syscfg/c_IniFileIO.h"
#include "tests/settings/IniTestSupport.h"

namespace {

class SysCfgTest : public ::testing::Test {
protected:
    TempWinDir win;
    QString ini = win.file("Orvsys.ini");
    // Replaces the whole file with the given bytes.
    void setFile(const QByteArray& bytes) { TempWinDir::write(ini, bytes); }
};

// The getters that read once and then answer from their kept copy.
struct KeptGetter {
    const char* name;
    QString (c_IniFileIO::*get)();
    const char* section;
    const char* key;
};
const KeptGetter kKept[] = {
    {"OrvPath", &c_IniFileIO::OrvPath, "FileName", "ORVPATH"},
    {"TimeOutMax", &c_IniFileIO::TimeOutMax, "Comm", "TimeOutMax"},
    {"CommPortNo", &c_IniFileIO::CommPortNo, "Comm", "CommPortNo"},
    {"CommSpeed", &c_IniFileIO::CommSpeed, "Comm", "CommSpeed"},
    {"CommParity", &c_IniFileIO::CommParity, "Comm", "CommParity"},
    {"CommDataBit", &c_IniFileIO::CommDataBit, "Comm", "CommDataBit"},
    {"CommStopBit", &c_IniFileIO::CommStopBit, "Comm", "CommStopBit"},
};

// For CommSpeed and "first" this gives "[Comm]\r\nCommSpeed=first\r\n".
QByteArray oneKey(const KeptGetter& g, const char* value) {
    return QByteArray("[") + g.section + "]\r\n" + g.key + "=" + value + "\r\n";
}

}  // namespace

// The copy outlives a change to the file; only a new object sees the new value.
TEST_F(SysCfgTest, KeptValuesAreReadOnceNonEmpty) {
    for (const KeptGetter& g : kKept) {
        setFile(oneKey(g, "first"));
        c_IniFileIO obj;
        EXPECT_EQ((obj.*g.get)(), "first") << g.name;
        setFile(oneKey(g, "second"));
        EXPECT_EQ((obj.*g.get)(), "first") << g.name << " keeps its copy";
        EXPECT_EQ((c_IniFileIO().*g.get)(), "second") << g.name << " in a new object";
    }
}

// A missing file and an empty value both leave nothing kept, so the same object picks up the value
// once it is written.
TEST_F(SysCfgTest, EmptyKeptValuesAreReadAgain) {
    for (const KeptGetter& g : kKept) {
        QFile::remove(ini);
        c_IniFileIO obj;
        EXPECT_EQ((obj.*g.get)(), "") << g.name;
        setFile(oneKey(g, ""));
        EXPECT_EQ((obj.*g.get)(), "") << g.name;
        setFile(oneKey(g, "later"));
        EXPECT_EQ((obj.*g.get)(), "later") << g.name;
    }
}

// No copy is kept here: the file written behind obj's back is seen by obj itself.
TEST_F(SysCfgTest, LastBusiDtIsReadOnEveryCall) {
    c_IniFileIO obj;
    EXPECT_EQ(obj.LastBusiDt(), "");
    obj.setLastBusiDt("20240401");
    EXPECT_EQ(c_IniFileIO().LastBusiDt(), "20240401");
    setFile("[DATE]\r\nLastBusiDt=20240402\r\n");
    EXPECT_EQ(obj.LastBusiDt(), "20240402");
}

// The setter changes only the value in place, keeping the other keys and the CRLF ends, and
// updates the object's copy as well.
TEST_F(SysCfgTest, CommPortNoSetWritesFileAndCopy) {
    setFile("[Comm]\r\nCommPortNo=1\r\nCommSpeed=9600\r\n");
    c_IniFileIO obj;
    EXPECT_EQ(obj.CommPortNo(), "1");
    obj.setCommPortNo("3");
    EXPECT_EQ(TempWinDir::read(ini), "[Comm]\r\nCommPortNo=3\r\nCommSpeed=9600\r\n");
    setFile("[Comm]\r\nCommPortNo=4\r\n");
    EXPECT_EQ(obj.CommPortNo(), "3");
    EXPECT_EQ(c_IniFileIO().CommPortNo(), "4");
    obj.setCommPortNo("");
    EXPECT_EQ(obj.CommPortNo(), "");  // the file is read again: the empty value was written
}

TEST_F(SysCfgTest, CommPortNoRefusedByTheFileStaysWhatTheFileHolds) {
    // Read-only is the owner's write bit, for root as well.
    const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const struct {
        const char* what;
        const char* content;
        bool folderReadOnly;
        bool readFirst;  // the object holds a copy before the write
        const char* after;
    } cases[] = {
        {"read-only file, no copy yet", "[Comm]\r\nCommPortNo=1\r\n", false, false, "1"},
        {"read-only file, copy held", "[Comm]\r\nCommPortNo=1\r\n", false, true, "1"},
        {"read-only folder, copy held", "[Comm]\r\nCommPortNo=1\r\n", true, true, "1"},
        {"read-only file without a port", "[Comm]\r\n", false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case first makes folder and file writable again, because the previous case left one
        // of them read-only and setFile needs to write.
        QFile::setPermissions(win.path(), writable);
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        setFile(c.content);
        c_IniFileIO obj;
        if (c.readFirst) {
            EXPECT_EQ(obj.CommPortNo(), QString::fromUtf8(c.after));
        }
        // With only the folder read-only, the file's own bits still allow writing, yet the set
        // must leave the file unchanged.
        if (c.folderReadOnly)
            QFile::setPermissions(win.path(), QFile::ReadOwner | QFile::ExeOwner);
        else
            QFile::setPermissions(ini, QFile::ReadOwner);
        obj.setCommPortNo("2");
        EXPECT_EQ(TempWinDir::read(ini), QByteArray(c.content));
        // A refused write does not update the copy to "2"; in the last case there is no copy, and
        // the file is read again and gives "".
        EXPECT_EQ(obj.CommPortNo(), QString::fromUtf8(c.after));
        EXPECT_EQ(c_IniFileIO().CommPortNo(), QString::fromUtf8(c.after));
    }
    // Leaves the folder writable again after the last case.
    QFile::setPermissions(win.path(), writable);
}

// CommDevice(n) reads the key CommDevice followed by n on every call; a number with no key gives
// "".
TEST_F(SysCfgTest, CommDeviceIsReadOnEveryCall) {
    c_IniFileIO obj;
    EXPECT_EQ(obj.CommDevice(1), "");
    setFile("[Comm]\r\nCommDevice1=/dev/pts/3\r\nCommDevice4=/dev/ttyUSB0\r\n");
    EXPECT_EQ(obj.CommDevice(1), "/dev/pts/3");
    EXPECT_EQ(obj.CommDevice(4), "/dev/ttyUSB0");
    EXPECT_EQ(obj.CommDevice(2), "");
    setFile("[Comm]\r\nCommDevice1=/dev/pts/9\r\n");
    EXPECT_EQ(obj.CommDevice(1), "/dev/pts/9");
}

// Construction reads no file and creates none; iRc starts at -1 and is a plain stored value.
TEST_F(SysCfgTest, ObjectStartsWithIrcMinusOneAndTouchesNoFile) {
    c_IniFileIO obj;
    EXPECT_EQ(obj.iRc(), -1);
    obj.setiRc(5);
    EXPECT_EQ(obj.iRc(), 5);
    EXPECT_FALSE(QFile::exists(ini));
}

// %BASE% is replaced by the value of the BASE key in the same section.
TEST_F(SysCfgTest, OrvPathExpandsReferences) {
    setFile("[FileName]\r\nBASE=/srv\r\nORVPATH=%BASE%/OrvSys\r\n");
    EXPECT_EQ(c_IniFileIO().OrvPath(), "/srv/OrvSys");
}

namespace {

// A home of its own, so the user's folders can be made and removed.
class UserFolders {
public:
    // Saves HOME and XDG_CONFIG_HOME and points both into the temporary folder; the destructor
    // restores them, unsetting XDG_CONFIG_HOME when it was empty or unset before.
    UserFolders() : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/.config").toUtf8());
    }
    ~UserFolders() {
        qputenv("HOME", m_home);
        if (m_config.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_config);
    }
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    void make(const QString& name) const { QDir(m_dir.path()).mkpath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_home;
    QByteArray m_config;
};

}  // namespace

// The folders are looked up once, at construction: "none" keeps "" after Documents appears, while
// "both", made later, finds both folders.
TEST_F(SysCfgTest, DocumentsAndDesktopAreTheUsersFoldersWhenTheyExist) {
    UserFolders user;
    {
        c_IniFileIO none;
        EXPECT_EQ(none.My_DocPath(), "");
        EXPECT_EQ(none.DeskTopPath(), "");
        user.make("Documents");
        EXPECT_EQ(none.My_DocPath(), "") << "found once, at creation";
    }
    user.make("Desktop");
    c_IniFileIO both;
    EXPECT_EQ(both.My_DocPath(), user.path("Documents"));
    EXPECT_EQ(both.DeskTopPath(), user.path("Desktop"));
}

// When user-dirs.dirs names a documents folder through $HOME, My_DocPath follows it instead of
// "Documents".
TEST_F(SysCfgTest, DocumentsFolderFollowsTheUserDirsFile) {
    UserFolders user;
    user.make(".config");
    user.make("Dokumente");
    TempWinDir::write(user.path(".config/user-dirs.dirs"),
                      "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(c_IniFileIO().My_DocPath(), user.path("Dokumente"));
}
