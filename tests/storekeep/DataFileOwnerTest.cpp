// Every replacement of the data file (the compaction at open, a restore, a reset) leaves it with
// its owner, group and mode; a user who cannot give a new file that owner replaces nothing.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include <QFileInfo>
#include <functional>

#include "StoreFixture.h"
#include "storekeep/DbBackup.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/SideFileGuard.h"
#include "storekeep/SizeLimitWatch.h"
#include "tests/FileOwnership.h"
#include "tests/KilledAtRename.h"

namespace {

constexpr uid_t kOwner = 1234;
constexpr gid_t kGroup = 1235;
constexpr uid_t kNobody = 65534;

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

using FileOwnership::AsUser;

class DataFileOwnerTest : public StoreFixture {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
        StoreFixture::SetUp();
        auto db = openDb();
        for (int i = 0; i < 200; ++i)
            db->SQLData(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('P%1', '%2')")
                            .arg(i)
                            .arg(QString(300, QChar(u'x'))));
        db->DBCommite();
        db->SQLData("DELETE FROM Master WHERE Code <> 'P1'");  // free pages to compact away
        db->DBCommite();
        db->Class_Terminate();
    }

    // A database of ours holding product `code`, readable by everyone.
    QString makeSource(const QString& name, const QString& code) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(ORV_TEMPLATE_DB, path));
        ::chmod(QFile::encodeName(path).constData(), 0644);
        DBCtl db;
        EXPECT_EQ(db.DBInit(path), 0);
        db.SQLData("INSERT INTO Master (Code, Name) VALUES (" + SqlText::literal(code) + ", 'n')");
        db.DBCommite();
        db.Class_Terminate();
        return path;
    }

    void giveAway(mode_t mode) {
        const QByteArray name = QFile::encodeName(dbPath);
        ASSERT_EQ(::chown(name.constData(), kOwner, kGroup), 0);
        ASSERT_EQ(::chmod(name.constData(), mode), 0);
    }

    // Opens up the folders so that another user can work in the data folder.
    void openFolders() {
        for (const QString& d : {dir.path(), winDir, orvPath})
            ::chmod(QFile::encodeName(d).constData(), 0755);
        ::chmod(QFile::encodeName(winDir + "/Orvsys.ini").constData(), 0644);
        ::chmod(QFile::encodeName(orvPath + "/DB").constData(), 0777);
    }

    QString products() {
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        if (db.DBInit(dbPath) != 0) return "<cannot open>";
        QStringList codes;
        if (db.CurOpen("SELECT Code FROM Master ORDER BY Code") == 0)
            for (; !db.DBCur()->atEnd(); db.DBCur()->MoveNext()) codes << db.DBCur()->Field(0);
        db.Class_Terminate();
        return codes.join(',');
    }

    QStringList dbFolder() const {
        return QDir(orvPath + "/DB").entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    }
};

// Also on an installation shared through ACLs instead of the group: the data file keeps its
// entries, so the members named in them keep their write, and the owning group gains none.
TEST_F(DataFileOwnerTest, EveryReplacementKeepsTheOwnerGroupModeAndAcl) {
    const QString backup = makeSource("b.orv", "FROMBACKUP");
    const QString blank = makeSource("blank.mdb", "BLANK");
    const struct {
        const char* name;
        std::function<bool()> replace;
        QString products;
    } cases[] = {
        {"compaction at open",
         [&] {
             DBCtl db;
             const bool opened = db.DBInit() == 0;
             db.Class_Terminate();
             return opened;
         },
         {}},  // the products it had
        {"restore", [&] { return !DbFileReplace::replace(backup, dbPath).isSet(); }, "FROMBACKUP"},
        {"reset", [&] { return !DbFileReplace::replace(blank, dbPath).isSet(); }, "BLANK"},
    };
    const auto aclOf = [](const QString& path) {
        QByteArray bytes(256, '\0');
        const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), "system.posix_acl_access",
                                     bytes.data(), size_t(bytes.size()));
        return n < 0 ? QByteArray() : bytes.left(n);
    };
    // user::rw- group::r-- group:<members>:rw- mask::rw- other::---
    const std::vector<FileOwnership::AclEntry> shared = {
        {0x01, 6}, {0x04, 4}, {0x08, 6, kNobody}, {0x10, 6}, {0x20, 0}};
    for (const bool withAcl : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withAcl ? ", shared through an ACL" : ""));
            giveAway(0640);
            ASSERT_TRUE(FileOwnership::giveAcl(dbPath, withAcl ? shared : decltype(shared){}));
            const QByteArray acl = aclOf(dbPath);
            ASSERT_EQ(acl.isEmpty(), !withAcl);
            const QString expected = c.products.isEmpty() ? products() : c.products;
            const struct stat before = statOf(dbPath);
            ASSERT_TRUE(c.replace());
            const struct stat after = statOf(dbPath);
            EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's place";
            EXPECT_EQ(after.st_uid, kOwner);
            EXPECT_EQ(after.st_gid, kGroup);
            EXPECT_EQ(after.st_mode & 07777, withAcl ? 0660u : 0640u);
            EXPECT_EQ(aclOf(dbPath), acl);
            EXPECT_EQ(products(), expected);
        }
}

// The installation shared with a group: the data file stays root's (here another user's), the
// group may write it and its folder. A member's compaction, restore and reset write the new
// content into the file itself: owner, group, mode and inode stay, nothing is left beside it.
TEST_F(DataFileOwnerTest, AMemberOfTheGroupReplacesTheContentInPlace) {
    const QString backup = makeSource("b.orv", "FROMBACKUP");
    const QString blank = makeSource("blank.mdb", "BLANK");
    openFolders();
    const QString db = orvPath + "/DB";
    ASSERT_TRUE(FileOwnership::give(db, 0, kGroup, 02775));
    giveAway(0660);
    const QStringList folder = dbFolder();
    const struct {
        const char* name;
        std::function<bool()> replace;
        QString products;
    } cases[] = {
        {"compaction at open",
         [&] {
             DBCtl live;
             live.setDBErrorMsgFlg(false);
             const bool opened = live.DBInit() == 0;
             live.Class_Terminate();
             return opened;
         },
         "P1"},
        {"restore", [&] { return !DbFileReplace::replace(backup, dbPath).isSet(); }, "FROMBACKUP"},
        {"reset", [&] { return !DbFileReplace::replace(blank, dbPath).isSet(); }, "BLANK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 size = QFileInfo(dbPath).size();
        const struct stat before = statOf(dbPath);
        {
            AsUser member(kNobody, kGroup);
            ASSERT_TRUE(member.ok());
            ASSERT_TRUE(c.replace());
        }
        const struct stat after = statOf(dbPath);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
        EXPECT_EQ(after.st_uid, kOwner);
        EXPECT_EQ(after.st_gid, kGroup);
        EXPECT_EQ(after.st_mode & 07777, 0660u);
        EXPECT_EQ(products(), c.products);
        if (QLatin1String(c.name) == QLatin1String("compaction at open")) {
            EXPECT_LT(QFileInfo(dbPath).size(), size) << "its free pages are gone";
        }
        EXPECT_EQ(dbFolder(), folder) << "no journal, copy or work file is left beside it";
    }
}

// A user who can neither give a new file the owner nor write the file itself replaces nothing:
// a file of its own in that place would take the data from its owner.
TEST_F(DataFileOwnerTest, AUserWhoMayNotWriteTheFileReplacesNothing) {
    const QString backup = makeSource("b.orv", "FROMBACKUP");
    openFolders();
    giveAway(0644);
    const QByteArray bytes = fileBytes(dbPath);
    const ino_t inode = statOf(dbPath).st_ino;
    const QStringList folder = dbFolder();
    {
        AsUser nobody(kNobody, kNobody);
        ASSERT_TRUE(nobody.ok());
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        EXPECT_NE(db.DBInit(), 0) << "no scan could be stored";
        EXPECT_EQ(db.DBCompact(), -1) << "asked for, the compaction says why it is not made";
        EXPECT_EQ(db.DBErrorNo(), "3051");

        bool refused = false;
        const EngineError err = DbFileReplace::replace(backup, dbPath, &refused);
        EXPECT_EQ(err.number, 70);
        EXPECT_TRUE(refused);
    }
    EXPECT_EQ(statOf(dbPath).st_ino, inode);
    EXPECT_EQ(fileBytes(dbPath), bytes);
    EXPECT_EQ(statOf(dbPath).st_uid, kOwner);
    EXPECT_EQ(dbFolder(), folder) << "no copy or work file is left beside it";
}

}  // namespace

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The installation's owner links the data file to a root-only database: root's start neither
// opens nor compacts what it names, and says which link it would not follow. A link root made,
// or one whose owner owns its end, is a data file as any other.
TEST_F(DataFileOwnerTest, ADataFileLinkedToAnotherUsersFileIsNeverOpened) {
    const QString secret = dir.filePath("secret");
    ASSERT_TRUE(QDir().mkpath(secret));
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0700), 0);
    const QString rootFile = secret + "/root.mdb";
    ASSERT_TRUE(QFile::rename(dbPath, rootFile));
    QFile::remove(orvPath + "/DB/orvtmp.mdb");  // the fixture's own open left it
    ASSERT_EQ(::chown(QFile::encodeName(orvPath + "/DB").constData(), kOwner, kGroup), 0);
    const struct {
        uid_t linkOwner;
        uid_t fileOwner;
        bool opens;
    } cases[] = {{kOwner, 0, false}, {0, 0, true}, {kOwner, kOwner, true}};
    for (const auto& c : cases) {
        ASSERT_EQ(::chown(QFile::encodeName(rootFile).constData(), c.fileOwner, 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(rootFile).constData(), 0600), 0);
        QFile::remove(dbPath);
        ASSERT_TRUE(QFile::link(rootFile, dbPath));
        ASSERT_EQ(::lchown(QFile::encodeName(dbPath).constData(), c.linkOwner, kGroup), 0);
        const QByteArray before = bytesOf(rootFile);
        DBCtl db;
        const bool opened = db.DBInit() == 0;
        EXPECT_EQ(opened, c.opens) << "link owner " << c.linkOwner;
        if (!c.opens) {
            EXPECT_EQ(db.openFault(), DBCtl::OpenFault::NotAFile);
            EXPECT_TRUE(db.DBErrorText().contains(dbPath)) << db.DBErrorText().toStdString();
            EXPECT_EQ(bytesOf(rootFile), before);
            const struct stat st = statOf(rootFile);
            EXPECT_EQ(st.st_uid, 0u);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            EXPECT_FALSE(QFileInfo::exists(orvPath + "/DB/orvtmp.mdb"));
            // Nor does a restore replace it, or a backup copy it elsewhere.
            const QString backup = dir.filePath("backup.orv");
            ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, backup));
            bool ownerRefused = false;
            EXPECT_EQ(DbFileReplace::replace(backup, dbPath, &ownerRefused).number,
                      EngineErr::NotAFile);
            const QString copy = dir.filePath("copy.orv");
            EXPECT_EQ(DbBackup::save(dbPath, copy).number, EngineErr::NotAFile);
            EXPECT_FALSE(QFileInfo::exists(copy));
            EXPECT_EQ(bytesOf(rootFile), before);
            EXPECT_EQ(statOf(rootFile).st_uid, 0u);
            QFile::remove(backup);
        }
        EXPECT_TRUE(QFileInfo(dbPath).isSymLink());
        db.Class_Terminate();
    }
}

}  // namespace

namespace {

// A child process's compaction, stopped when the engine opens its work file in the private
// folder: what a kill there leaves.
sqlite3_vfs* g_under = nullptr;
sqlite3_vfs g_stopAtWork{};
int g_reportFd = -1;

int openOrStop(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    if (name && std::strstr(name, "/.orvtmp.mdb.compact-") && (flags & SQLITE_OPEN_MAIN_DB)) {
        if (::write(g_reportFd, "k", 1) == 1) ::pause();
        ::_exit(1);
    }
    return g_under->xOpen(g_under, name, file, flags, outFlags);
}

// Runs the open (and so the compaction) of `path` in a child killed as its work file is made.
bool killedInCompaction(const QString& path) {
    return killedAtReport([&](int reportFd) {
        g_reportFd = reportFd;
        SizeLimitWatch::install();
        SideFileGuard::install();
        g_under = sqlite3_vfs_find(nullptr);
        g_stopAtWork = *g_under;
        g_stopAtWork.zName = "stop-at-work";
        g_stopAtWork.pNext = nullptr;
        g_stopAtWork.xOpen = openOrStop;
        sqlite3_vfs_register(&g_stopAtWork, 1);
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        db.DBInit(path);
    });
}

QStringList compactionLeftovers(const QString& folder) {
    return QDir(folder).entryList({".orvtmp.mdb.compact-*"},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Root's start killed in its compaction leaves the private folder to the data file's owner and
// group, and the owner's next compaction clears it; so does root's own next one.
TEST_F(DataFileOwnerTest, ACompactionOfRootKilledMidwayLeavesWhatTheOwnerClears) {
    const QString db = orvPath + "/DB";
    ASSERT_EQ(::chown(QFile::encodeName(db).constData(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 02775), 0);
    openFolders();
    ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 02775), 0);
    for (const bool ownerClears : {true, false}) {
        SCOPED_TRACE(ownerClears ? "the owner's compaction" : "root's compaction");
        giveAway(0660);
        ASSERT_TRUE(killedInCompaction(dbPath));
        const QStringList left = compactionLeftovers(db);
        ASSERT_EQ(left.size(), 1);
        const struct stat st = statOf(db + "/" + left[0]);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "private all the same";
        DBResult opened = -1;
        if (ownerClears) {
            AsUser owner(kOwner, kGroup);
            ASSERT_TRUE(owner.ok());
            DBCtl later;
            opened = later.DBInit();
            later.Class_Terminate();
        } else {
            DBCtl later;
            opened = later.DBInit();
            later.Class_Terminate();
        }
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(compactionLeftovers(db), QStringList());
        EXPECT_EQ(products(), "P1");
        EXPECT_EQ(statOf(dbPath).st_uid, kOwner);
    }
}

// Root clears the data file owner's leftovers and its own, never a third user's, nor one a
// running compaction holds.
TEST_F(DataFileOwnerTest, RootsCompactionClearsOnlyTheOwnersUnheldLeftovers) {
    const QString db = orvPath + "/DB";
    giveAway(0660);
    const struct {
        const char* name;
        uid_t owner;
        bool held;
        bool cleared;
    } cases[] = {{".orvtmp.mdb.compact-Own123", kOwner, false, true},
                 {".orvtmp.mdb.compact-Roo123", 0, false, true},
                 {".orvtmp.mdb.compact-Oth123", kNobody, false, false},
                 {".orvtmp.mdb.compact-Hld123", kOwner, true, false}};
    std::vector<int> holds;
    for (const auto& c : cases) {
        const QString path = db + "/" + c.name;
        ASSERT_TRUE(QDir().mkdir(path));
        ASSERT_TRUE(FileOwnership::give(path, c.owner, kGroup, 0700));
        QFile f(path + "/orvtmp.mdb");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        if (c.held) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            holds.push_back(fd);
        }
    }
    DBCtl later;
    EXPECT_EQ(later.DBInit(), 0);
    later.Class_Terminate();
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(db + "/" + c.name), !c.cleared) << c.name;
    for (int fd : holds) ::close(fd);
}

}  // namespace

namespace {

// A child's restore into a member's shared data file, stopped as the engine deletes the
// journal of the write in place: the file then holds the new pages, the journal the old ones.
sqlite3_vfs* g_beneath = nullptr;
sqlite3_vfs g_stopAtCommit{};
int g_commitReportFd = -1;

int deleteOrStop(sqlite3_vfs*, const char* name, int syncDir) {
    if (name && QByteArray(name).endsWith("/DB/orvsys.mdb-journal")) {
        if (::write(g_commitReportFd, "k", 1) == 1) ::pause();
        ::_exit(1);
    }
    return g_beneath->xDelete(g_beneath, name, syncDir);
}

// A kill in the middle of a member's restore leaves the old data, whole, with the file's owner,
// group, mode and inode: the next open rolls the write back from its journal.
TEST_F(DataFileOwnerTest, AMembersRestoreKilledAtItsCommitLeavesTheOldData) {
    const QString backup = makeSource("b.orv", "FROMBACKUP");
    openFolders();
    ASSERT_TRUE(FileOwnership::give(orvPath + "/DB", 0, kGroup, 02775));
    giveAway(0660);
    const struct stat before = statOf(dbPath);
    ASSERT_TRUE(killedAtReport([&](int reportFd) {
        g_commitReportFd = reportFd;
        SizeLimitWatch::install();
        SideFileGuard::install();
        g_beneath = sqlite3_vfs_find(nullptr);
        g_stopAtCommit = *g_beneath;
        g_stopAtCommit.zName = "stop-at-commit";
        g_stopAtCommit.pNext = nullptr;
        g_stopAtCommit.xDelete = deleteOrStop;
        sqlite3_vfs_register(&g_stopAtCommit, 1);
        AsUser member(kNobody, kGroup);
        DbFileReplace::replace(backup, dbPath);
    }));
    EXPECT_TRUE(QFileInfo::exists(dbPath + "-journal")) << "killed with its journal hot";
    const struct stat after = statOf(dbPath);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, kOwner);
    EXPECT_EQ(after.st_gid, kGroup);
    EXPECT_EQ(after.st_mode & 07777, 0660u);
    EXPECT_EQ(products(), "P1");
    EXPECT_FALSE(QFileInfo::exists(dbPath + "-journal"));
}

}  // namespace
