#include <fcntl.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>

#include "AnotherProgram.h"
#include "HistoryTestSupport.h"
#include "platform/NoReplaceRename.h"
#include "storekeep/HistoryTransfer.h"
#include "tests/FileOwnership.h"

namespace {

using Table = HistoryTransfer::Table;
using namespace HistoryRows;

const QString kReceipts = QStringLiteral("SELECT * FROM InpTB ORDER BY InpDate");
const QString kShipments = QStringLiteral("SELECT * FROM OutTB ORDER BY InpDate");

class HistoryTransferTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        live = openDb();
        receipt(*live, "20250101080000", "A", "20250101", "0000003", "O'Brien's bolt");
        receipt(*live, "20250131170000", "A", "20250131", "0000001.5", "Nut", QString());
        receipt(*live, "20250201080000", "A", "20250201", "0000002");
        receipt(*live, "20241231235959", "B", "20241231", "0000004");
        shipment(*live, "20250115120000", "A", "20250115", "0000001");
        shipment(*live, "20250215120000", "B", "20250215", "0000001");
        live->DBCommite();
        folder = dir.filePath("hist");
        QDir().mkpath(folder);
    }

    qint64 deleted() {
        live->SQLData("DELETE FROM InpTB");
        return live->Status() == 0 ? live->g_Affect().toLongLong() : -1;
    }

    QStringList folderEntries() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    std::unique_ptr<DBCtl> live;
    QString folder;
};

TEST_F(HistoryTransferTest, SaveWritesThePeriodsRowsAsTheyAreAndDeletesExactlyThose) {
    const QStringList before = dump(*live, kReceipts);
    const QString file = folder + "/RRK20250101-20250131.rrk";
    {
        HistoryTransfer t(*live);
        ASSERT_TRUE(t.create(ORV_TEMPLATE_DB));
        EXPECT_EQ(t.copyOut(Table::Inp, "20250101", "20250131"), 2);  // both ends included
        EXPECT_EQ(t.copyOut(Table::Out, "20250101", "20250131"), 1);
        ASSERT_TRUE(t.writeFile(file)) << t.error().description.toStdString();
        EXPECT_EQ(folderEntries(), QStringList{"RRK20250101-20250131.rrk"});  // no temporary
        EXPECT_EQ(t.fileSize(), QFileInfo(file).size());
        EXPECT_EQ(dump(*live, kReceipts), before);  // nothing leaves before the deletion
        EXPECT_EQ(t.deleteLive(Table::Inp, "20250101", "20250131"), 2);
        EXPECT_EQ(t.deleteLive(Table::Out, "20250101", "20250131"), 1);
    }
    live->DBCommite();
    const QStringList saved = dumpFile(file, kReceipts);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved, (QStringList{before[1], before[2]}));  // the apostrophe row, unchanged
    EXPECT_TRUE(saved[0].contains("O'Brien's bolt"));
    EXPECT_EQ(dumpFile(file, kShipments).size(), 1);
    EXPECT_EQ(dump(*live, kReceipts), (QStringList{before[0], before[3]}));
    EXPECT_EQ(dump(*live, kShipments).size(), 1);
    EXPECT_EQ(dumpFile(file, "SELECT count(*) FROM ZaikoTB"), QStringList{"0"});
}

TEST_F(HistoryTransferTest, AFileAlreadyThereIsNeverReplaced) {
    const QString file = folder + "/RRK20250101-20250131.rrk";
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    HistoryTransfer t(*live);
    ASSERT_TRUE(t.create(ORV_TEMPLATE_DB));
    EXPECT_EQ(t.copyOut(Table::Inp, "20250101", "20250131"), 2);
    EXPECT_FALSE(t.writeFile(file));
    EXPECT_TRUE(t.isFileError());
    EXPECT_EQ(t.error().number, 58);
    EXPECT_EQ(fileBytes(file), QByteArray("keep me"));
    EXPECT_EQ(folderEntries(), QStringList{"RRK20250101-20250131.rrk"});
}

// A history file holds the shop's movements as a backup does: where the data file is shared by
// named users, the other member may read the file one of them saved, whether the folder names
// them in its default ACL or is a group folder without one, under any umask; a member of the
// group whom the data file names not gets nothing.
TEST_F(HistoryTransferTest, AHistoryFileGivesEachMemberWhatTheDataFileGivesThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as other users";
    using FileOwnership::AclEntry;
    constexpr uid_t m1 = 1236, m2 = 1237, m3 = 1238;
    constexpr gid_t group = 1240;
    const std::vector<AclEntry> namedFolder = {{1, 7}, {2, 7, m1}, {2, 7, m2},
                                               {4, 0}, {0x10, 7},  {0x20, 0}};
    const std::vector<AclEntry> namedFile = {{1, 6}, {2, 6, m1}, {2, 6, m2},
                                             {4, 0}, {0x10, 6},  {0x20, 0}};
    const QString db = QFileInfo(dbPath).absolutePath();
    for (const QString& d : {dir.path(), orvPath}) ASSERT_TRUE(FileOwnership::give(d, 0, 0, 0755));
    ASSERT_TRUE(FileOwnership::give(db, 0, 0, 0770));
    ASSERT_TRUE(FileOwnership::giveAcl(db, namedFolder));
    ASSERT_TRUE(FileOwnership::giveAcl(db, namedFolder, "system.posix_acl_default"));
    ASSERT_TRUE(FileOwnership::give(dbPath, 0, 0, 0660));
    ASSERT_TRUE(FileOwnership::giveAcl(dbPath, namedFile));
    const struct {
        const char* what;
        bool namedDefault;  // else a 2770 group folder
        mode_t mask;
    } cases[] = {{"a folder naming both", true, 077},
                 {"a folder naming both", true, 022},
                 {"a group folder", false, 077}};
    const mode_t kept = ::umask(022);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(FileOwnership::give(folder, 0, c.namedDefault ? 0 : group,
                                        c.namedDefault ? 0770 : 02770));
        ASSERT_TRUE(
            FileOwnership::giveAcl(folder, c.namedDefault ? namedFolder : std::vector<AclEntry>{}));
        ASSERT_TRUE(FileOwnership::giveAcl(folder,
                                           c.namedDefault ? namedFolder : std::vector<AclEntry>{},
                                           "system.posix_acl_default"));
        const QString file = folder + QStringLiteral("/RRK2025010%1-20250131.rrk").arg(++n);
        {
            HistoryTransfer t(*live);
            ASSERT_TRUE(t.create(ORV_TEMPLATE_DB));
            EXPECT_EQ(t.copyOut(Table::Inp, "20250101", "20250131"), 2);
            ::umask(c.mask);
            FileOwnership::AsUser user(m1, m1, {m1, group});
            ASSERT_TRUE(user.ok());
            ASSERT_TRUE(t.writeFile(file)) << t.error().description.toStdString();
        }
        ::umask(022);
        const auto may = [&](uid_t uid, int rights) {
            FileOwnership::AsUser user(uid, uid, {uid, group});
            return user.ok() && ::faccessat(AT_FDCWD, QFile::encodeName(file).constData(), rights,
                                            AT_EACCESS) == 0;
        };
        EXPECT_TRUE(may(m2, R_OK));
        EXPECT_FALSE(may(m3, R_OK));
        EXPECT_EQ(FileOwnership::shapeOf(file)->mode & 7, 0u);
    }
    ::umask(kept);
}

// A folder whose file system has neither a rename that refuses to replace nor hard links (FAT
// through FUSE): the file still gets its name, whole, and nothing else is left.
TEST_F(HistoryTransferTest, AFolderWithoutExclusiveRenamesStillTakesTheFile) {
    NoReplaceRename::pretendNeitherForTest(true);
    const auto back = qScopeGuard([] { NoReplaceRename::pretendNeitherForTest(false); });
    const QString file = folder + "/RRK20250101-20250131.rrk";
    HistoryTransfer t(*live);
    ASSERT_TRUE(t.create(ORV_TEMPLATE_DB));
    EXPECT_EQ(t.copyOut(Table::Inp, "20250101", "20250131"), 2);
    ASSERT_TRUE(t.writeFile(file)) << t.error().description.toStdString();
    EXPECT_EQ(folderEntries(), QStringList{"RRK20250101-20250131.rrk"});
    EXPECT_EQ(t.fileSize(), QFileInfo(file).size());
    EXPECT_EQ(dumpFile(file, kReceipts).size(), 2);
}

TEST_F(HistoryTransferTest, FileFailuresCarryTheClassicNumbersAndLeaveNothing) {
    HistoryTransfer t(*live);
    EXPECT_FALSE(t.create(dir.filePath("missing/orvorg.mdb")));
    EXPECT_EQ(t.error().number, 53);
    ASSERT_TRUE(t.create(ORV_TEMPLATE_DB));
    EXPECT_FALSE(t.writeFile(dir.filePath("no-such-folder/RRK.rrk")));
    EXPECT_EQ(t.error().number, 76);
    t.failRenameForTest();
    EXPECT_FALSE(t.writeFile(folder + "/RRK.rrk"));
    EXPECT_EQ(t.error().number, 61);
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(HistoryTransferTest, LoadSkipsIdenticalRowsAndRefusesADifferentRowWithTheSameKey) {
    const QString file = folder + "/RRK.rrk";
    {
        HistoryTransfer t(*live);
        ASSERT_TRUE(t.create(ORV_TEMPLATE_DB));
        ASSERT_EQ(t.copyOut(Table::Inp, "20250101", "20250131"), 2);
        ASSERT_TRUE(t.writeFile(file));
        ASSERT_EQ(t.deleteLive(Table::Inp, "20250101", "20250131"), 2);
    }
    // One of the two rows is back already, exactly as it was: skipped, not lost.
    receipt(*live, "20250131170000", "A", "20250131", "0000001.5", "Nut", "");
    {
        HistoryTransfer t(*live);
        ASSERT_TRUE(t.open(file));
        EXPECT_EQ(t.copyBack(Table::Inp), 1);
        EXPECT_EQ(t.copyBack(Table::Out), 0);
    }
    EXPECT_EQ(dump(*live, "SELECT count(*) FROM InpTB"), QStringList{"4"});

    // Back to the start (both rows live), then one of them changed: a clash, not a copy.
    live->DBRollback();
    live->SQLData("UPDATE InpTB SET NyuSuu = '0000009' WHERE InpDate = '20250101080000'");
    ASSERT_EQ(live->Status(), 0);
    HistoryTransfer t(*live);
    ASSERT_TRUE(t.open(file));
    EXPECT_EQ(t.copyBack(Table::Inp), -1);
    EXPECT_EQ(t.error().number, 3022);
    EXPECT_TRUE(t.error().description.contains("20250101080000"));
}

// The files this process has open, by the paths their descriptors name.
QStringList openFiles() {
    QStringList files;
    QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files);
    while (fds.hasNext()) files << QFileInfo(fds.next()).symLinkTarget();
    return files;
}

// The save's write-out before its commit: the data file through the descriptor of the
// suite's own lock (closing a descriptor of its own would drop every lock the engine holds
// on the file in the middle of the save), the journal where the engine keeps it, beside the
// file a link names.
TEST_F(HistoryTransferTest, WriteOutKeepsTheEnginesLocksAndFindsTheJournalBesideALinksFile) {
    live->Class_Terminate();
    live.reset();
    const QString data = dir.filePath("data");
    ASSERT_TRUE(QDir().mkpath(data));
    const QString real = data + "/real.mdb";
    ASSERT_TRUE(QFile::rename(dbPath, real));
    ASSERT_TRUE(QFile::link(real, dbPath));
    live = openDb();
    ASSERT_EQ(deleted(), 4);  // uncommitted: the engine holds the file for writing
    ASSERT_TRUE(QFileInfo::exists(real + "-journal"));

    // The engine keeps both open itself: the write-out's own opening shows as one more.
    const QStringList before = openFiles();
    qsizetype dataMost = 0, journalMost = 0;
    HistoryTransfer t(*live, [&] {
        const QStringList now = openFiles();
        dataMost = std::max(dataMost, now.count(real));
        journalMost = std::max(journalMost, now.count(real + "-journal"));
    });
    t.writeOutLive();
    EXPECT_EQ(dataMost, before.count(real));
    EXPECT_EQ(journalMost, before.count(real + "-journal") + 1);
    EXPECT_EQ(writeFromAnotherProgram(dbPath), "database is locked");
    live->DBCommite();
    EXPECT_EQ(dump(*live, "SELECT count(*) FROM InpTB"), QStringList{"0"});
}

}  // namespace
