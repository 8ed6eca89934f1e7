// A restore, a reset or a compaction that a full disk stops leaves the data file as it was, byte
// for byte, with nothing beside it and the disk's room given back: written in place (a member of
// the data file's group) or by a rename (the file's owner).
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "StoreFixture.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/JournalledCopy.h"
#include "storekeep/SqliteDb.h"
#include "tests/FileOwnership.h"
#include "tests/SmallDisk.h"

namespace {

constexpr uid_t kOwner = 1234;
constexpr gid_t kGroup = 1235;
constexpr uid_t kNobody = 65534;
constexpr qint64 kMB = 1024 * 1024;

using FileOwnership::AsUser;

// `rows` products of 300 characters each, inserted in one statement.
QString productRows(int rows, int from = 0) {
    return QStringLiteral(
               "INSERT INTO Master (Code, Name) WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL "
               "SELECT i + 1 FROM n WHERE i < %2) SELECT 'P' || i, printf('%.300c', 'x') FROM n")
        .arg(from + 1)
        .arg(from + rows);
}

class FullDiskReplaceTest : public StoreFixture {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can mount a disk and act as a member";
        StoreFixture::SetUp();
        for (const QString& d : {dir.path(), winDir, orvPath})
            ::chmod(QFile::encodeName(d).constData(), 0755);
        ::chmod(QFile::encodeName(winDir + "/Orvsys.ini").constData(), 0644);
    }

    void run(const QString& statement, const QString& file) {
        SqliteDb db;
        EngineError err;
        ASSERT_TRUE(db.open(file, &err)) << err.description.toStdString();
        ASSERT_TRUE(db.exec(statement, &err)) << err.description.toStdString();
    }

    // A backup of ours with `rows` products, readable by everyone.
    QString backupOf(int rows) {
        const QString path = dir.filePath("big.orv");
        EXPECT_TRUE(QFile::copy(ORV_TEMPLATE_DB, path));
        ::chmod(QFile::encodeName(path).constData(), 0644);
        run(productRows(rows), path);
        return path;
    }

    // The data folder on a disk of `bytes`, shared with the group (as the README's steps leave
    // it); the data file the owner's, 0660, the compaction file gone.
    std::unique_ptr<SmallDisk> smallDisk(qint64 bytes) {
        QFile::remove(orvPath + "/DB/orvtmp.mdb");
        auto disk = std::make_unique<SmallDisk>(orvPath + "/DB", bytes);
        EXPECT_TRUE(disk->ok()) << disk->why().toStdString();
        EXPECT_TRUE(FileOwnership::give(orvPath + "/DB", 0, kGroup, 02775));
        EXPECT_TRUE(FileOwnership::give(dbPath, kOwner, kGroup, 0660));
        return disk;
    }

    QStringList dbFolder() const {
        return QDir(orvPath + "/DB").entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    // Runs `step` as a member of the group (written in place) or as the file's owner (a copy
    // renamed into place), once `fill` has taken the disk's room, and checks that it failed and
    // left everything as it was.
    void expectNothingLeft(SmallDisk& disk, bool member, const std::function<void()>& fill,
                           const std::function<bool()>& step) {
        const QByteArray bytes = fileBytes(dbPath);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(dbPath).constData(), &before), 0);
        const QStringList folder = dbFolder();
        const qint64 room = disk.freeBytes();
        const QString rows = productCount();
        fill();
        bool failed = false;
        {
            AsUser user(member ? kNobody : kOwner, kGroup);
            ASSERT_TRUE(user.ok());
            failed = !step();
        }
        EXPECT_TRUE(failed) << "the disk had room after all";
        EXPECT_FALSE(QFileInfo::exists(dbPath + "-journal")) << "the journal stayed beside it";
        EXPECT_EQ(fileBytes(dbPath), bytes) << "the data file is the old one, byte for byte";
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(dbPath).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, kOwner);
        EXPECT_EQ(after.st_mode & 07777, 0660u);
        disk.empty();
        EXPECT_EQ(dbFolder(), folder) << "nothing is left beside it";
        EXPECT_EQ(disk.freeBytes(), room) << "the room is given back";
        EXPECT_EQ(productCount(), rows);
    }

    // The number of products, read without a write (a journal left would refuse the read).
    QString productCount() const {
        sqlite3* db = nullptr;
        QString count = QStringLiteral("<cannot read>");
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT count(*) FROM Master", -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = QString::number(sqlite3_column_int(stmt, 0));
        sqlite3_finalize(stmt);
        sqlite3_close_v2(db);
        return count;
    }

    void liveHolds(const QString& statement) { run(statement, dbPath); }

    void TearDown() override {
        JournalledCopy::setAfterFileCopied(nullptr);
        StoreFixture::TearDown();
    }
};

// A 4 MB backup restored onto a disk with room for its copy and little more: the copy in place
// fails midway, its pages beyond the old end and the old pages in the journal, and the journal is
// rolled back before the error comes back.
TEST_F(FullDiskReplaceTest, ARestoreOrResetThatFindsNoRoomLeavesTheOldFileAndNothingBeside) {
    liveHolds("INSERT INTO Master (Code, Name) VALUES ('P1', 'n')");
    const QString backup = backupOf(12000);
    const qint64 backupSize = QFileInfo(backup).size();
    // The template where every user may read it.
    const QString blank = dir.filePath("blank.mdb");
    ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, blank));
    ::chmod(QFile::encodeName(blank).constData(), 0644);
    const struct {
        const char* name;
        bool member;
        QString source;
        off_t leave;  // the room left once the copy is staged; -1: none from the start
        int number;
    } cases[] = {
        {"a member's restore, in place", true, backup, 512 * 1024, 61},
        {"a member's reset, in place", true, blank, 0, 61},
        {"the owner's restore", false, backup, -1, 61},
        {"the owner's reset", false, blank, -1, 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto disk = smallDisk(backupSize + 2 * kMB);
        const auto fill = [&] {
            if (c.leave < 0)
                disk->fill();
            else
                JournalledCopy::setAfterFileCopied([&] { disk->fill(c.leave); });
        };
        expectNothingLeft(*disk, c.member, fill, [&] {
            const EngineError err = DbFileReplace::replace(c.source, dbPath);
            EXPECT_EQ(err.number, c.number) << err.description.toStdString();
            return !err.isSet();
        });
        JournalledCopy::setAfterFileCopied(nullptr);
    }
}

// A compaction at open with room for the compacted copy but not for its journal (in place) or
// for the copy beside the data file (by rename): the start says the disk is full, and the data
// file, its folder and the disk's room are as before.
TEST_F(FullDiskReplaceTest, ACompactionThatFindsNoRoomLeavesTheOldFileAndNothingBeside) {
    liveHolds(productRows(8000));
    liveHolds("DELETE FROM Master WHERE rowid > 4000");
    const qint64 compacted = DbFileReplace::usedBytes(dbPath);
    ASSERT_GT(compacted, kMB);
    for (const bool member : {true, false}) {
        SCOPED_TRACE(member ? "a member's, in place" : "the owner's, by rename");
        qint64 used = 0;
        for (const QFileInfo& f : QDir(orvPath + "/DB").entryInfoList(QDir::Files))
            if (f.fileName() != "orvtmp.mdb") used += f.size();
        auto disk = smallDisk(used + compacted + compacted / 2);
        expectNothingLeft(
            *disk, member, [] {},
            [&] {
                DBCtl db;
                db.setDBErrorMsgFlg(false);
                const bool opened = db.DBInit() == 0;
                EXPECT_EQ(db.openFault(), DBCtl::OpenFault::DiskFull)
                    << db.DBErrorText().toStdString();
                db.Class_Terminate();
                return opened;
            });
    }
}

}  // namespace
