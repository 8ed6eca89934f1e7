// The compaction at open while another program's connection holds the database: the file is
// opened as it is, never swapped for a new one, and that connection's later write is kept.
#include <sys/stat.h>

#include "OutsideConnection.h"
#include "StoreFixture.h"
#include "tests/OwnClock.h"

namespace {

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class CompactionHeldTest : public StoreFixture {
protected:
    QString products() {
        auto db = openDb();
        const QString codes = scalar(*db, "SELECT group_concat(Code) FROM Master");
        db->Class_Terminate();
        return codes;
    }
};

TEST_F(CompactionHeldTest, AHeldFileIsOpenedAsItIsAndTheHoldersWriteIsKept) {
    const struct {
        const char* name;
        OutsideConnection::Hold hold;
        const char* after;
    } cases[] = {
        {"idle", OutsideConnection::Hold::Idle, "LATER"},
        {"reader", OutsideConnection::Hold::Reader, "LATER"},
        {"writer", OutsideConnection::Hold::Writer, "EARLY,LATER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbPath);
        ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, dbPath));
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(boxLog);
        OutsideConnection outside(c.hold);
        ASSERT_TRUE(outside.held());
        const ino_t before = inodeOf(dbPath);

        const OwnClock clock;  // what a busy machine adds is no wait of the program's
        DBCtl db;
        EXPECT_EQ(db.DBInit(), 0);
        EXPECT_LT(clock.elapsed(), 5000);  // one short wait for the lock, no retries
        EXPECT_EQ(db.Status(), 0);
        EXPECT_EQ(inodeOf(dbPath), before);  // the file the holder has is still the database
        EXPECT_EQ(scalar(db, "SELECT Count(*) FROM Master"), "0");  // nothing committed yet
        EXPECT_TRUE(boxes().isEmpty());
        db.Class_Terminate();

        EXPECT_EQ(outside.writeAndEnd(), 0);
        EXPECT_EQ(products().toStdString(), c.after);
        // Held by nobody now: the next open compacts again, into a new file.
        EXPECT_NE(inodeOf(dbPath), before);
    }
}

TEST_F(CompactionHeldTest, CompactingAHeldClosedFileIsRefusedAndTouchesNothing) {
    OutsideConnection outside(OutsideConnection::Hold::Writer);
    ASSERT_TRUE(outside.held());
    const ino_t before = inodeOf(dbPath);
    DBCtl db;
    db.setDBErrorMsgFlg(false);
    EXPECT_EQ(db.DBInit(), 0);
    db.DBClose();
    EXPECT_EQ(db.DBCompact(), -1);
    EXPECT_EQ(db.Status(), -1);
    EXPECT_EQ(db.DBErrorNo(), "3196");
    EXPECT_EQ(inodeOf(dbPath), before);
    EXPECT_EQ(outside.writeAndEnd(), 0);
    EXPECT_EQ(products().toStdString(), "EARLY,LATER");
}

}  // namespace
