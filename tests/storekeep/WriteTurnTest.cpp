#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/OrvError.h"
#include "storekeep/WriteTurn.h"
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

}  // namespace
