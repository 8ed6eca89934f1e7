#include <gtest/gtest.h>

#include "storekeep/WriteTurn.h"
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

}  // namespace
