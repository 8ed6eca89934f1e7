// A write that the limit on the size of a file (`ulimit -f`) stops is known as such, however many
// pages it needed and whichever file, the data file or its journal, met the limit first; a full
// disk under such a limit is a full disk.
#include <sqlite3.h>

#include <QFileInfo>
#include <functional>

#include "StoreFixture.h"
#include "storekeep/WriteTurn.h"
#include "tests/LimitForThisProcess.h"

namespace {

class DbSizeLimitTest : public StoreFixture {
protected:
    // Runs SQL on the file before the connection under test opens it.
    void seed(const QStringList& statements) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath.toUtf8().constData(), &db), SQLITE_OK);
        for (const QString& s : statements) {
            char* err = nullptr;
            EXPECT_EQ(sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK)
                << (err ? err : "") << " in " << s.toStdString();
            sqlite3_free(err);
        }
        sqlite3_close(db);
    }

    // `count` staff rows with a remark of `size` characters, each numbered from `from`.
    static QString staff(int from, int count, int size) {
        return QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                   "INSERT INTO UsrTB (Code, Bikou) "
                   "SELECT 'U' || i, replace(hex(zeroblob(%3)), '00', 'r') FROM n")
            .arg(from)
            .arg(from + count - 1)
            .arg(size);
    }

    // Runs the statements as one unit and commits it: the error that stopped it, if any.
    static EngineError unit(DBCtl& db, const QStringList& statements) {
        if (const EngineError turn = WriteTurn::take(db); turn.isSet()) return turn;
        db.setDBErrorMsgFlg(false);
        for (const QString& s : statements) {
            db.SQLData(s);
            if (db.Status() != 0) {
                const EngineError err{db.DBErrorNo().toInt(), QString()};
                db.DBRollback();
                return err;
            }
        }
        return WriteTurn::commit(db);
    }
};

TEST_F(DbSizeLimitTest, AWriteThatMeetsTheLimitIsKnownHoweverMuchItNeeded) {
    const struct {
        const char* name;
        QStringList setup;       // on the file before it is opened
        qint64 room;             // the limit's bytes past the file as opened
        QStringList statements;  // the unit the limit stops
    } cases[] = {
        // Rows that fill a page each: the row needs one more page of the data file.
        {"one page", {staff(100, 1, 3000)}, 100, {staff(1, 1, 3000)}},
        // Room for one page and a half; the rows need four.
        {"many pages", {staff(100, 1, 3000)}, 6000, {staff(1, 4, 3000)}},
        // The data file never grows, but the journal of a change to every page is longer than
        // the file, and longer by more than a page.
        {"the journal first",
         {QStringLiteral("PRAGMA page_size=512"), QStringLiteral("VACUUM"), staff(1, 3000, 1500)},
         513,
         {QStringLiteral("UPDATE UsrTB SET Bikou = replace(hex(zeroblob(1500)), '00', 's')")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(dbPath));
        ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, dbPath));
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
        seed(c.setup);
        auto db = openDb();
        const qint64 size = QFileInfo(dbPath).size();
        const QString rows = scalar(*db, "SELECT COUNT(*) FROM UsrTB");
        EngineError err;
        {
            LimitForThisProcess limit(static_cast<rlim_t>(size + c.room));
            ASSERT_TRUE(limit.ok());
            err = unit(*db, c.statements);
        }
        EXPECT_EQ(err.number, EngineErr::DiskFull) << err.description.toStdString();
        EXPECT_TRUE(db->sizeLimitStopsGrowth());
        EXPECT_EQ(QFileInfo(dbPath).size(), size);
        EXPECT_FALSE(QFileInfo::exists(dbPath + "-journal"));
        EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM UsrTB"), rows);

        // Without the limit the same unit is stored, and it needed more than the room.
        EXPECT_FALSE(unit(*db, c.statements).isSet());
        db.reset();
        if (c.setup.size() == 1) {
            EXPECT_GT(QFileInfo(dbPath).size(), size + c.room);
        }
    }
}

// A disk that is full (the engine's own page limit stands in for it) while a limit is set that
// the next page would pass, and any failure after a write the limit stopped, are not the limit.
TEST_F(DbSizeLimitTest, OtherFailuresUnderALimitAreNotTheLimit) {
    seed({staff(100, 1, 3000)});
    auto db = openDb();
    const qint64 size = QFileInfo(dbPath).size();
    LimitForThisProcess limit(static_cast<rlim_t>(size + 100));
    ASSERT_TRUE(limit.ok());

    // First a write the limit stops.
    EXPECT_EQ(unit(*db, {staff(1, 1, 3000)}).number, EngineErr::DiskFull);
    EXPECT_TRUE(db->sizeLimitStopsGrowth());

    db->SQLData("PRAGMA max_page_count=" + scalar(*db, "PRAGMA page_count"));
    ASSERT_EQ(db->Status(), 0);
    const EngineError full = unit(*db, {staff(1, 1, 3000)});
    EXPECT_EQ(full.number, EngineErr::DiskFull) << full.description.toStdString();
    EXPECT_FALSE(db->sizeLimitStopsGrowth());

    const EngineError duplicate = unit(
        *db, {"INSERT INTO UsrTB (Code) VALUES ('X')", "INSERT INTO UsrTB (Code) VALUES ('x')"});
    EXPECT_EQ(duplicate.number, EngineErr::DuplicateKey);
    EXPECT_FALSE(db->sizeLimitStopsGrowth());
}

}  // namespace
