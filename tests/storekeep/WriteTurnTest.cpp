#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

#include "platform/OrvError.h"
#include "storekeep/WriteTurn.h"
#include "tests/FailingWrites.h"
#include "tests/SmallDisk.h"
#include "tests/storekeep/LockHolder.h"
#include "tests/storekeep/StoreFixture.h"

namespace {

class WriteTurnTest : public StoreFixture {};

// A connection that has read (as every program's has between its units) waits out another
// program's short write, writes on top of it, and a second turn of the same unit keeps what the
// unit wrote.
TEST_F(WriteTurnTest, AUnitWaitsOutAShortLockAndKeepsWhatItWrote) {
    std::unique_ptr<DBCtl> db = openDb();
    ASSERT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM Master")), QStringLiteral("0"));
    {
        LockHolder other(dbPath, 300,
                         QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('O', 'other')"));
        ASSERT_TRUE(other.holding());
        EXPECT_FALSE(db->holdsWriteLock());
        ASSERT_TRUE(WriteTurn::takeOrReport(*db));
        db->SQLData(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('A', 'a')"));
        ASSERT_EQ(db->Status(), 0);
        EXPECT_TRUE(db->holdsWriteLock());
        ASSERT_TRUE(WriteTurn::takeOrReport(*db));
        db->DBCommite();
        EXPECT_EQ(other.finish(), 0);
    }
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM Master WHERE Code IN ('A', 'O')")),
              QStringLiteral("2"));
    db->Class_Terminate();
}

// A full disk stops a write and the engine rolls the whole unit back. The rest of the unit runs
// in a transaction of its own, not statement by statement, and its commit is refused with the
// disk's error: nothing of the unit is stored, and the engine's "cannot commit - no transaction
// is active" is never what the user hears.
TEST_F(WriteTurnTest, AUnitAFullDiskRolledBackIsNeverCommittedInPart) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can mount a disk of its own";
    SmallDisk disk(orvPath + QStringLiteral("/DB"), 2 * 1024 * 1024);
    ASSERT_TRUE(disk.ok()) << disk.why().toStdString();
    std::unique_ptr<DBCtl> db = openDb();
    db->setDBErrorMsgFlg(false);
    ASSERT_TRUE(WriteTurn::takeOrReport(*db));
    db->SQLData(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('A', 'a')"));
    ASSERT_EQ(db->Status(), 0);
    disk.fill();
    // Another table: its page goes into the journal first, and the disk takes no more.
    db->SQLData(QStringLiteral("INSERT INTO UsrTB (Code, Name) VALUES ('B', 'b')"));
    EXPECT_EQ(db->Status(), -101);
    EXPECT_EQ(db->DBErrorNo(), QStringLiteral("3026"));
    disk.empty();  // room again before the unit ends: still nothing of it may be stored
    db->SQLData(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('C', 'c')"));
    EXPECT_EQ(db->Status(), 0);
    const EngineError err = WriteTurn::commit(*db);
    EXPECT_EQ(err.number, 3026) << err.description.toStdString();
    EXPECT_FALSE(err.description.contains(QStringLiteral("no transaction")))
        << err.description.toStdString();
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM Master")), QStringLiteral("0"));

    // The next unit is stored as usual.
    ASSERT_TRUE(WriteTurn::takeOrReport(*db));
    db->SQLData(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('D', 'd')"));
    EXPECT_FALSE(WriteTurn::commit(*db).isSet());
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT group_concat(Code) FROM Master")),
              QStringLiteral("D"));
    db->Class_Terminate();
}

// What another program sees in the file: its check and its product codes.
QString outsideLook(const QString& path) {
    sqlite3* other = nullptr;
    QString out;
    if (sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(other,
                           "SELECT (SELECT quick_check FROM pragma_quick_check) || ' ' || "
                           "ifnull((SELECT group_concat(Code) FROM Master), '')",
                           -1, &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else
            out = QString::fromUtf8(sqlite3_errmsg(other));
        sqlite3_finalize(st);
    }
    sqlite3_close(other);
    return out;
}

// The data file's writes fail (an I/O error) as a unit commits, or as it is rolled back after
// its pages went into the file: the engine's rollback cannot put them back either. The
// connection stays in its one transaction all along; while the file refuses, each turn says
// why; once the file takes writes, the journal puts the old pages back and the next unit is
// stored, without restarting the program.
TEST_F(WriteTurnTest, AConnectionWhoseFileRefusedItsRollbackRecoversOnceTheFileAllows) {
    const struct {
        const char* name;
        int passing;  // writes of the data file that pass before the failures
        bool atCommit;
    } cases[] = {
        {"the commit's first write", 0, true},
        {"the commit's second write", 1, true},
        {"the rollback of pages in the file", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(dbPath));
        ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, dbPath));
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
        std::unique_ptr<DBCtl> db = openDb();
        db->setDBErrorMsgFlg(false);
        ASSERT_TRUE(WriteTurn::takeOrReport(*db));
        db->SQLData(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('A', 'a')"));
        ASSERT_FALSE(WriteTurn::commit(*db).isSet());
        FailingWrites faults(dbPath);
        ASSERT_TRUE(WriteTurn::takeOrReport(*db));
        if (!c.atCommit) {
            // A unit larger than the engine's cache: its pages go into the file before the end.
            db->SQLData(QStringLiteral("PRAGMA cache_size=2"));
            for (int i = 0; i < 200; ++i)
                db->SQLData(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('B%1', '%2')")
                                .arg(i)
                                .arg(QString(300, QLatin1Char('x'))));
            ASSERT_EQ(db->Status(), 0);
        } else {
            db->SQLData(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('B', 'b')"));
        }
        faults.fail(c.passing);
        if (c.atCommit) {
            EXPECT_EQ(WriteTurn::commit(*db).number, EngineErr::DiskError);
        } else {
            EXPECT_NO_THROW(db->DBRollback());
        }
        EXPECT_GT(faults.failed(), 0);
        EXPECT_TRUE(db->inTransaction());
        // While the file refuses, a reading and a turn fail with the disk's error, and the
        // connection is back in its transaction after each.
        EXPECT_EQ(db->CurOpen(QStringLiteral("SELECT COUNT(*) FROM Master")), -102);
        EXPECT_EQ(db->DBErrorNo(), QStringLiteral("3043"));
        EXPECT_EQ(db->failedErrno(), EIO);
        EXPECT_TRUE(db->inTransaction());
        EXPECT_EQ(WriteTurn::take(*db).number, EngineErr::DiskError);
        EXPECT_TRUE(db->inTransaction());

        faults.heal();
        const EngineError turn = WriteTurn::take(*db);
        EXPECT_FALSE(turn.isSet()) << turn.number << " " << turn.description.toStdString();
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT group_concat(Code) FROM Master")),
                  QStringLiteral("A"));
        db->SQLData(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('C', 'c')"));
        EXPECT_EQ(db->Status(), 0);
        EXPECT_FALSE(WriteTurn::commit(*db).isSet());
        EXPECT_EQ(outsideLook(dbPath), QStringLiteral("ok A,C"));
        db->Class_Terminate();
    }
}

}  // namespace
