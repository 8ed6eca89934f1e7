#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>

#include "storekeep/TBMaster.h"
#include "storekeep/WriteTurn.h"
#include "tests/storekeep/LockHolder.h"
#include "tests/storekeep/StoreFixture.h"

namespace {

struct ReadCase {
    const char* name;
    std::function<void(DBCtl&)> read;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IdleReadTest : public StoreFixture, public ::testing::WithParamInterface<ReadCase> {};

const char* const kOthersRow = "INSERT INTO Master (Code, Name) VALUES ('O', 'other')";

// A program that has shown something and sits idle lets another program commit at once.
TEST_P(IdleReadTest, AnIdleConnectionThatHasReadLetsAnotherProgramCommit) {
    int argc = 1;
    char name[] = "IdleReadTest";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::unique_ptr<DBCtl> db = openDb();
    GetParam().read(*db);
    GetParam().read(*db);               // the reads of one handler
    QCoreApplication::processEvents();  // the program is back in its loop, idle
    {
        LockHolder other(dbPath, 0, QString::fromLatin1(kOthersRow));
        ASSERT_TRUE(other.holding());
        EXPECT_EQ(other.finish(), 0);
    }
    // The connection goes on as before: it sees the other program's row and writes its own.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM Master WHERE Code = 'O'")),
              QStringLiteral("1"));
    ASSERT_TRUE(WriteTurn::takeOrReport(*db));
    db->SQLData(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('A', 'a')"));
    ASSERT_EQ(db->Status(), 0);
    db->DBCommite();
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM Master")), QStringLiteral("2"));
    db->Class_Terminate();
}

INSTANTIATE_TEST_SUITE_P(
    EveryRead, IdleReadTest,
    ::testing::Values(
        ReadCase{"Cursor",
                 [](DBCtl& db) {
                     ASSERT_EQ(db.CurOpen(QStringLiteral("SELECT Code FROM Master")), 0);
                     EXPECT_TRUE(db.DBCur()->atEnd());
                     db.CurClose();
                 }},
        ReadCase{"Count", [](DBCtl& db) { EXPECT_EQ(db.TblMaster().GetNum(), 0); }},
        ReadCase{"TableLoad", [](DBCtl& db) { EXPECT_EQ(db.TblMaster().SelectTB(), 0); }},
        ReadCase{"FailedRead",
                 [](DBCtl& db) {
                     db.setDBErrorMsgFlg(false);
                     EXPECT_EQ(db.CurOpen(QStringLiteral("SELECT Nothing FROM Master")), -102);
                     db.setDBErrorMsgFlg(true);
                 }}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A unit that has taken its write turn keeps it through its reads, so that what it read stays
// true until it commits.
class UnitReadTest : public StoreFixture {};

TEST_F(UnitReadTest, AReadInsideAUnitKeepsItsWriteTurn) {
    std::unique_ptr<DBCtl> db = openDb();
    ASSERT_TRUE(WriteTurn::takeOrReport(*db));
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM Master")), QStringLiteral("0"));
    EXPECT_EQ(db->TblMaster().SelectTB(), 0);
    EXPECT_TRUE(db->holdsWriteLock());
    db->Class_Terminate();
}

}  // namespace
