#include "storekeep/DbBackup.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <string>

#include "CommittingWriter.h"
#include "StoreFixture.h"
#include "storekeep/SizeLimitWatch.h"
#include "tests/FileOwnership.h"

namespace {

class DbBackupTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        bk = dir.filePath("bk");
        ASSERT_TRUE(QDir().mkpath(bk));
        target = bk + "/data1.orv";
    }

    // Fills the live database with `count` receipts of about 3 KB.
    void seedReceipts(int count) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO InpTB (Code, Name, Bikou, InpDate) "
                           "VALUES ('S' || ?1, 'seed', ?2, 'S' || ?1)",
                           -1, &st, nullptr);
        const std::string remark(3000, 's');
        for (int i = 0; i < count; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, remark.c_str(), -1, SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& b) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    QStringList folder() const {
        QStringList names =
            QDir(bk).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        return names;
    }

    QString bk, target;
};

// A backup holds every product, price and customer: saved into a folder everyone may enter,
// under any umask, new or over an older readable one, it gives no user a right that the data
// file does not give (the shared installation's: its group's, and nothing for others).
TEST_F(DbBackupTest, ABackupGivesNoRightTheDataFileDoesNotGive) {
    const QByteArray live = QFile::encodeName(dbPath);
    // Root gives it a group of its own; another user keeps it to themselves.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(live.constData(), 0, 1235), 0);
    }
    ASSERT_EQ(::chmod(live.constData(), root ? 0660 : 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(bk).constData(), 0755), 0);
    const mode_t mask = ::umask(022);
    const struct {
        const char* what;
        mode_t mask;
        mode_t older;  // 0: no older backup
    } cases[] = {
        {"umask 022", 022, 0}, {"umask 002", 002, 0}, {"over an older 0644 one", 022, 0644}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        if (c.older) {
            write(target, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.older), 0);
        }
        ::umask(c.mask);
        ASSERT_FALSE(DbBackup::save(dbPath, target).isSet());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        // Not the data file's group: the others' bits of the data file, none.
        EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(st.st_mode & 0600, 0600u);
    }
    ::umask(mask);
}

// Members who may write the data file may load each other's backups, wherever the folder's
// rights come from: the data file's named users and groups keep their rights in the copy, also
// where the folder names them not (a group folder) or its mask would hide them; a member's save
// over another's backup leaves the other its write; and nobody gets what the data file keeps
// from them.
TEST_F(DbBackupTest, ABackupGivesEachMemberWhatTheDataFileGivesThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as other users";
    using FileOwnership::AclEntry;
    constexpr uid_t m1 = 1236, m2 = 1237, m3 = 1238;  // m3: named by nothing
    constexpr gid_t group = 1240;
    const std::vector<AclEntry> namedFolder = {{1, 7}, {2, 7, m1}, {2, 7, m2},
                                               {4, 0}, {0x10, 7},  {0x20, 0}};
    const std::vector<AclEntry> namedFile = {{1, 6}, {2, 6, m1}, {2, 6, m2},
                                             {4, 0}, {0x10, 6},  {0x20, 0}};
    // The README's way: the group through a named entry, the tree 0755 and 0644.
    const std::vector<AclEntry> groupFolder = {{1, 7}, {4, 5}, {8, 7, group}, {0x10, 7}, {0x20, 5}};
    const std::vector<AclEntry> groupFile = {{1, 6}, {4, 4}, {8, 6, group}, {0x10, 6}, {0x20, 4}};
    const QString db = QFileInfo(dbPath).absolutePath();
    for (const QString& d : {dir.path(), orvPath}) ASSERT_TRUE(FileOwnership::give(d, 0, 0, 0755));
    const struct Case {
        const char* what;
        std::vector<AclEntry> folder, file;  // the data's folder and file
        bool intoDb;                         // else into bk, a 2770 group folder without ACL
        mode_t mask;
        bool over;       // m2 saved there first
        bool m3InGroup;  // m3 in the backup folder's group, which the data file gives nothing
        mode_t othersGet;
    } cases[] = {
        {"named users, into DB, umask 077", namedFolder, namedFile, true, 077, false, true, 0},
        {"named users, into DB, umask 022", namedFolder, namedFile, true, 022, false, true, 0},
        {"named users, over m2's backup", namedFolder, namedFile, true, 022, true, true, 0},
        {"named users, into a group folder", namedFolder, namedFile, false, 077, false, true, 0},
        {"the group's entry, into DB", groupFolder, groupFile, true, 077, false, false, 4},
        {"the group's entry, over m2's backup", groupFolder, groupFile, true, 022, true, false, 4},
    };
    const mode_t kept = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(FileOwnership::give(db, 0, 0, 0755));
        ASSERT_TRUE(FileOwnership::giveAcl(db, c.folder));
        ASSERT_TRUE(FileOwnership::giveAcl(db, c.folder, "system.posix_acl_default"));
        ASSERT_TRUE(FileOwnership::give(dbPath, 0, 0, 0644));
        ASSERT_TRUE(FileOwnership::giveAcl(dbPath, c.file));
        ASSERT_TRUE(FileOwnership::give(bk, 0, group, 02770));
        const QString at = (c.intoDb ? db : bk) + QStringLiteral("/data1.orv");
        QFile::remove(at);
        const auto saveAs = [&](uid_t uid) {
            ::umask(c.mask);
            FileOwnership::AsUser user(uid, uid, {uid, group});
            ASSERT_TRUE(user.ok());
            const EngineError err = DbBackup::save(dbPath, at);
            EXPECT_FALSE(err.isSet()) << err.description.toStdString();
        };
        if (c.over) saveAs(m2);
        saveAs(m1);
        ::umask(022);
        const auto may = [&](uid_t uid, const std::vector<gid_t>& groups, int rights) {
            FileOwnership::AsUser user(uid, uid, groups);
            return user.ok() && ::faccessat(AT_FDCWD, QFile::encodeName(at).constData(), rights,
                                            AT_EACCESS) == 0;
        };
        EXPECT_EQ(FileOwnership::shapeOf(at)->uid, m1);
        EXPECT_TRUE(may(m1, {m1, group}, R_OK | W_OK));
        EXPECT_TRUE(may(m2, {m2, group}, R_OK | W_OK)) << "m2 may write the data file";
        // m3 reads the data file only where everyone may.
        const std::vector<gid_t> m3Groups =
            c.m3InGroup ? std::vector<gid_t>{m3, group} : std::vector<gid_t>{m3};
        EXPECT_EQ(may(m3, m3Groups, R_OK), c.othersGet != 0);
        EXPECT_FALSE(may(m3, m3Groups, W_OK));
        EXPECT_EQ(FileOwnership::shapeOf(at)->mode & 7, c.othersGet);
        QFile::remove(at);
    }
    ::umask(kept);
}

// A folder shared by naming its users, without a default ACL: a member's save over another's
// backup cannot give the file back to its owner, so the new one names the old owner with the
// rights it had, whatever the saver's umask; a user the folder does not name gains nothing.
TEST_F(DbBackupTest, ASaveOverAnotherMembersBackupKeepsTheOldOwnersRights) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as other users";
    using FileOwnership::AclEntry;
    constexpr uid_t m1 = 1236, m2 = 1237, m3 = 1238;
    constexpr gid_t group = 1240;
    for (const QString& d : {dir.path(), orvPath}) ASSERT_TRUE(FileOwnership::give(d, 0, 0, 0755));
    ASSERT_TRUE(FileOwnership::give(QFileInfo(dbPath).absolutePath(), 0, group, 02770));
    ASSERT_TRUE(FileOwnership::give(dbPath, 0, group, 0660));
    ASSERT_TRUE(FileOwnership::give(bk, 0, 0, 0700));
    ASSERT_TRUE(
        FileOwnership::giveAcl(bk, {{1, 7}, {2, 7, m1}, {2, 7, m2}, {4, 0}, {0x10, 7}, {0x20, 0}}));
    const mode_t kept = ::umask(022);
    const auto saveAs = [&](uid_t uid, mode_t mask) {
        ::umask(mask);
        FileOwnership::AsUser user(uid, uid, {uid, group});
        ASSERT_TRUE(user.ok());
        const EngineError err = DbBackup::save(dbPath, target);
        EXPECT_FALSE(err.isSet()) << err.description.toStdString();
    };
    const auto may = [&](uid_t uid, int rights) {
        FileOwnership::AsUser user(uid, uid, {uid, group});
        return user.ok() && ::faccessat(AT_FDCWD, QFile::encodeName(target).constData(), rights,
                                        AT_EACCESS) == 0;
    };
    saveAs(m1, 022);
    ASSERT_TRUE(may(m1, R_OK | W_OK));
    saveAs(m2, 077);
    ::umask(kept);
    EXPECT_EQ(FileOwnership::shapeOf(target)->uid, m2);
    EXPECT_TRUE(may(m2, R_OK | W_OK));
    EXPECT_TRUE(may(m1, R_OK | W_OK)) << "the old owner keeps its rights";
    EXPECT_FALSE(may(m3, R_OK));
    EXPECT_EQ(FileOwnership::shapeOf(target)->mode & 7, 0u);
    // m1 saves over it again: still one file, each member keeping theirs.
    saveAs(m1, 022);
    ::umask(kept);
    EXPECT_TRUE(may(m1, R_OK | W_OK));
    EXPECT_TRUE(may(m2, R_OK | W_OK));
    EXPECT_FALSE(may(m3, R_OK));
}

// Each backup taken while another program commits is one committed state: sound, and with
// every seeded receipt. A byte copy of the file is torn here in most runs.
TEST_F(DbBackupTest, BackupsTakenWhileAnotherProgramCommitsAreSound) {
    seedReceipts(4000);
    CommittingWriter writer(dbPath);
    ASSERT_TRUE(writer.running());
    for (int i = 0; i < 3; ++i) {
        const EngineError err = DbBackup::save(dbPath, target);
        ASSERT_EQ(err.number, 0) << err.description.toStdString();
        int receipts = 0;
        EXPECT_EQ(integrityVerdict(target, &receipts).toStdString(), "ok") << "backup " << i;
        EXPECT_GT(receipts, 4000) << "backup " << i;
    }
    EXPECT_GT(writer.stop(), 3);
    EXPECT_EQ(folder(), QStringList{"data1.orv"});
}

// A live file that is damaged gives a copy that fails its check: refused, and the older
// backup of that name stays as it was; nothing is left beside it.
TEST_F(DbBackupTest, ACopyThatFailsItsCheckIsRefusedAndTheOlderBackupStays) {
    seedReceipts(200);
    {
        QFile f(dbPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(f.size() / 2));
        f.write(QByteArray(3000, '\x5a'));  // the middle of the receipts' pages
    }
    write(target, "older");
    const EngineError err = DbBackup::save(dbPath, target);
    EXPECT_EQ(err.number, EngineErr::Corrupt) << err.description.toStdString();
    EXPECT_EQ(bytes(target), "older");
    EXPECT_EQ(folder(), QStringList{"data1.orv"});
}

// The box's numbers for a missing folder, a missing live file and a full disk; the older
// backup stays and nothing is left beside it.
TEST_F(DbBackupTest, FileFailuresGiveTheBoxNumbersAndLeaveTheOlderBackup) {
    EXPECT_EQ(DbBackup::save(dbPath, dir.filePath("none/data1.orv")).number, 76);
    EXPECT_EQ(DbBackup::save(dir.filePath("none.mdb"), target).number, 53);
    EXPECT_FALSE(QFileInfo::exists(target));

    seedReceipts(50);
    write(target, "older");
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;  // the disk fills up after one page
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const EngineError full = DbBackup::save(dbPath, target);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(full.number, 61) << full.description.toStdString();
    // Told by its own number: the stop is left to no later operation as its cause.
    EXPECT_FALSE(SizeLimitWatch::take());
    EXPECT_EQ(bytes(target), "older");
    EXPECT_EQ(folder(), QStringList{"data1.orv"});

    ASSERT_EQ(DbBackup::save(dbPath, target).number, 0);
    EXPECT_EQ(integrityVerdict(target).toStdString(), "ok");
}

// A save killed just before its copy takes the backup's name leaves its staged copy and its
// marker; the next save clears them, and never touches files the user put there under
// names like theirs.
TEST_F(DbBackupTest, TheNextSaveClearsWhatAKilledSaveLeftAndNothingOfTheUsers) {
    seedReceipts(50);
    const QList<QPair<QString, QByteArray>> users = {
        {".data1.orv.new", "the user's own file"},
        {".data1.orv.abcdef.new", "another of the user's files"},
        {".notes.saving", "not a marker"},
        // A marker-like file that names a copy it does not stand beside by its own name.
        {".data1.orv.zzzzzz.saving", "OrvSys backup staging\n.data1.orv.new\n"},
    };
    for (const auto& [name, content] : users) write(bk + "/" + name, content);

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        DbBackup::setBeforeRename([&](const QString&) {
            const char c = 'S';
            if (::write(report[1], &c, 1) == 1) ::pause();
        });
        DbBackup::save(dbPath, target);
        ::_exit(1);
    }
    char c = 0;
    ASSERT_EQ(::read(report[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(report[0]);
    ::close(report[1]);
    const QStringList killed = folder();
    ASSERT_EQ(killed.size(), users.size() + 2) << killed.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));

    ASSERT_EQ(DbBackup::save(dbPath, target).number, 0);
    EXPECT_EQ(integrityVerdict(target).toStdString(), "ok");
    QStringList expected{"data1.orv"};
    for (const auto& [name, content] : users) {
        expected << name;
        EXPECT_EQ(bytes(bk + "/" + name), content) << name.toStdString();
    }
    expected.sort();
    EXPECT_EQ(folder(), expected);
}

}  // namespace
