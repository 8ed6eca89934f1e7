#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include "PairWriter.h"
#include "StoreFixture.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/JournalledCopy.h"

// A restore from a backup that another program is writing: copied with its journal or log as
// one committed state, or refused as in use; the backup and its companions are only read.
namespace {

class RestoreUnderWriterTest : public StoreFixture {
protected:
    void TearDown() override {
        JournalledCopy::setAfterFileCopied(nullptr);
        StoreFixture::TearDown();
    }

    // A backup of ours with a staff row and the stock rows Z0000 to Z4999, the pair at 0.
    QString pairBackup(const QString& name) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(ORV_TEMPLATE_DB, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        const char* fill =
            "BEGIN;"
            "INSERT INTO UsrTB (Code, Name, UpdDate) VALUES ('U1', 'staff', '0');"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
            "INSERT INTO ZaikoTB (Code, ZaikoSuu, KuriSuu, UpdDate) "
            "SELECT printf('Z%04d', i), '1', '0', '0' FROM n;"
            "COMMIT;";
        EXPECT_EQ(sqlite3_exec(db, fill, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        return path;
    }

    // The pair as the live data file holds it: "UsrTB/ZaikoTB".
    QString livePair() {
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        if (db.DBInit(dbPath) != 0) return "<cannot open>";
        const QString pair = scalar(db, "SELECT UpdDate FROM UsrTB") + "/" +
                             scalar(db, "SELECT UpdDate FROM ZaikoTB WHERE Code = 'Z4999'");
        db.Class_Terminate();
        return pair;
    }

    // Bytes and what a listing shows of a file: owner, mode and time of the last change.
    struct Seen {
        QByteArray bytes;
        struct stat st {};
        bool operator==(const Seen& o) const {
            return bytes == o.bytes && st.st_uid == o.st.st_uid && st.st_mode == o.st.st_mode &&
                   st.st_mtim.tv_sec == o.st.st_mtim.tv_sec &&
                   st.st_mtim.tv_nsec == o.st.st_mtim.tv_nsec;
        }
    };
    static Seen seen(const QString& path) {
        Seen s;
        s.bytes = fileBytes(path);
        ::stat(QFile::encodeName(path).constData(), &s.st);
        return s;
    }
    QMap<QString, Seen> folderSeen() const {
        QMap<QString, Seen> all;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (!name.startsWith("boxes")) all[name] = seen(dir.filePath(name));
        return all;
    }

    // What a restore may have left beside the data file: staged copies, journals, logs.
    QStringList leftBesideLive() const {
        QStringList left;
        for (const QString& name :
             QDir(orvPath + "/DB")
                 .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (name.startsWith('.') || name.contains('-')) left << name;
        return left;
    }

    bool liveKeepsARollbackJournal() {
        const QByteArray head = fileBytes(dbPath).left(20);
        return head.size() == 20 && head[18] == 1 && head[19] == 1 &&
               !QFileInfo::exists(dbPath + "-wal");
    }
};

// Another program commits a pair while the restore copies its backup, in either journal mode
// (and in write-ahead-log mode also tries to fold its log into the file): it waits until the copy
// is made, so the data loaded holds the pair committed before, both halves, and that program
// goes on committing afterwards. The log's last commits are in the data loaded.
TEST_F(RestoreUnderWriterTest, ACommitDuringTheCopyWaitsAndTheLoadedPairIsWhole) {
    for (const char* mode : {"delete", "wal"}) {
        SCOPED_TRACE(mode);
        const QString backup = pairBackup(QStringLiteral("pairs-%1.orv").arg(mode));
        PairWriter writer(backup, mode);
        ASSERT_TRUE(writer.ready());
        ASSERT_EQ(writer.ask("pair 1 0"), "committed");
        QList<QByteArray> during;
        JournalledCopy::setAfterFileCopied([&] {
            during << writer.ask("pair 2 0");
            if (QByteArray(mode) == "wal") during << writer.ask("checkpoint 0");
        });
        const EngineError err = DbFileReplace::replace(backup, dbPath);
        JournalledCopy::setAfterFileCopied(nullptr);
        EXPECT_EQ(err.number, 0) << err.description.toStdString();
        EXPECT_FALSE(during.isEmpty());
        for (const QByteArray& answer : during) EXPECT_EQ(answer, "busy");
        EXPECT_EQ(livePair(), "1/1");
        EXPECT_TRUE(liveKeepsARollbackJournal());
        EXPECT_EQ(writer.ask("pair 3 0"), "committed");  // the lock went with the copy
    }
}

// A backup in write-ahead-log mode whose writer was killed before a checkpoint: its last commit
// lies in its log only. It is loaded with that commit, also when the log's shared-memory file
// was not kept with it; the backup, its log and its shared memory stay byte for byte, with their
// owner, mode and time, and nothing is added beside them.
TEST_F(RestoreUnderWriterTest, AWalBackupLoadsWithTheCommitsInItsLogAndStaysUntouched) {
    for (const bool keepShm : {true, false}) {
        SCOPED_TRACE(keepShm ? "with its shared memory" : "log without shared memory");
        const QString backup = pairBackup(QStringLiteral("wal-%1.orv").arg(keepShm));
        {
            PairWriter writer(backup, "wal");
            ASSERT_TRUE(writer.ready());
            ASSERT_EQ(writer.ask("pair 7 0"), "committed");
            ASSERT_TRUE(writer.die());
        }
        ASSERT_TRUE(QFileInfo::exists(backup + "-wal"));
        if (!keepShm) {
            ASSERT_TRUE(QFile::remove(backup + "-shm"));
        }
        ASSERT_GT(QFileInfo(backup + "-wal").size(), 0);
        const QMap<QString, Seen> before = folderSeen();
        const EngineError err = DbFileReplace::replace(backup, dbPath);
        EXPECT_EQ(err.number, 0) << err.description.toStdString();
        EXPECT_EQ(livePair(), "7/7");
        EXPECT_TRUE(liveKeepsARollbackJournal());
        const QMap<QString, Seen> after = folderSeen();
        EXPECT_EQ(after.keys(), before.keys());
        for (const QString& name : before.keys())
            EXPECT_TRUE(after.value(name) == before.value(name)) << name.toStdString();
        EXPECT_EQ(leftBesideLive(), QStringList());
    }
}

// Another program holds its backup for writing past the wait (mid-commit, or its log's writer
// lock): the restore is refused as in use, naming the backup; the live data and the backup stay.
TEST_F(RestoreUnderWriterTest, ABackupHeldPastTheWaitIsRefusedAsInUse) {
    for (const char* mode : {"delete", "wal"}) {
        SCOPED_TRACE(mode);
        const QString backup = pairBackup(QStringLiteral("held-%1.orv").arg(mode));
        PairWriter writer(backup, mode);
        ASSERT_TRUE(writer.ready());
        ASSERT_EQ(writer.ask("pair 1 0"), "committed");
        ASSERT_EQ(writer.ask("hold"), "held");
        const QByteArray live = fileBytes(dbPath);
        const QByteArray held = fileBytes(backup);
        const EngineError err = DbFileReplace::replace(backup, dbPath);
        EXPECT_EQ(err.number, EngineErr::Locked);
        EXPECT_TRUE(err.description.contains(backup)) << err.description.toStdString();
        EXPECT_EQ(fileBytes(dbPath), live);
        EXPECT_EQ(fileBytes(backup), held);
        EXPECT_EQ(leftBesideLive(), QStringList());
    }
}

}  // namespace
