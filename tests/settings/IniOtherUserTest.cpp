// An ini rewrite by a user other than root: the tests run as root, so each case is run in a
// child process that has become 'nobody'.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/KeptFileReplace.h"
#include "settings/IniFile.h"
#include "tests/settings/IniTestSupport.h"

namespace {

const QByteArray kBefore = "[Comm]\r\nCommPortNo=1\r\n";
const QByteArray kAfter = "[Comm]\r\nCommPortNo=2\r\n";

// The write's answer (1 written, 0 not) when run as `uid`/`gid`, or -1 when the child failed to
// become them: through the ini writer, or the file replacement under it.
int writeAs(uid_t uid, gid_t gid, const QString& path, bool throughIni) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(99);
        if (throughIni) ::_exit(IniFile(path).putIniString("Comm", "CommPortNo", "2"));
        ::_exit(KeptFileReplace::write(path, kAfter) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) != 99 ? WEXITSTATUS(status) : -1;
}

// The folder and its file, each owned by root or by the other user, with their modes. The
// file is always one its owner may write (else it counts as read-only for everyone).
TEST(IniOtherUserTest, AFileTheUserMayWriteIsWrittenWhereverItsFolderLets) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const passwd* nobody = ::getpwnam("nobody");
    const group* nogroup = ::getgrnam("nogroup");
    ASSERT_TRUE(nobody && nogroup);
    struct Case {
        const char* what;
        bool folderMine;  // the folder belongs to the user (else to root, 0755)
        bool fileMine;    // the file belongs to the user (else to root)
        mode_t fileMode;
        bool throughIni;
        int answer;
        bool changed;
    };
    // Never written in place: a file replaced is a new one, the writer's, with the old mode
    // where everyone who could write the old file can write it (root always can); nothing can
    // be written where nothing can be made beside the file.
    const Case cases[] = {
        {"writable folder, root's file open to all", true, false, 0666, true, 1, true},
        {"writable folder, own file", true, true, 0644, true, 1, true},
        {"folder not writable, own file", false, true, 0644, false, 0, false},
        {"folder not writable, root's file", false, false, 0644, false, 0, false},
        {"folder not writable, root's file, ini", false, false, 0644, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWinDir win;
        const QString folder = win.file("Ini");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/Orvsys.ini";
        TempWinDir::write(path, kBefore);
        const QByteArray dirName = QFile::encodeName(folder);
        const QByteArray fileName = QFile::encodeName(path);
        ASSERT_EQ(::chmod(QFile::encodeName(win.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(dirName.constData(), 0755), 0);
        if (c.folderMine) {
            ASSERT_EQ(::chown(dirName.constData(), nobody->pw_uid, nogroup->gr_gid), 0);
        }
        if (c.fileMine) {
            ASSERT_EQ(::chown(fileName.constData(), nobody->pw_uid, nogroup->gr_gid), 0);
        }
        ASSERT_EQ(::chmod(fileName.constData(), c.fileMode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(fileName.constData(), &before), 0);

        EXPECT_EQ(writeAs(nobody->pw_uid, nogroup->gr_gid, path, c.throughIni), c.answer);
        EXPECT_EQ(TempWinDir::read(path), c.changed ? kAfter : kBefore);
        struct stat after {};
        ASSERT_EQ(::stat(fileName.constData(), &after), 0);
        EXPECT_EQ(after.st_uid, c.changed ? nobody->pw_uid : before.st_uid);
        EXPECT_EQ(after.st_ino != before.st_ino, c.changed) << "a new file, never written over";
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"Orvsys.ini"});
    }
}

}  // namespace
