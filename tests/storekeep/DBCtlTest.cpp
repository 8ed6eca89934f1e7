/*
 * Exercises DBCtl, the connection over the store's data file, through its public calls: opening
 * (the default file is compacted as it opens), commit and rollback, statements and cursors, error
 * numbers and message boxes, and compaction. Each test builds on StoreFixture, which supplies
 * dbPath, orvPath, a temporary dir, openDb(), scalar(), fileBytes() and boxes(), the log of
 * message boxes shown. Outcomes are read from return codes and Status(): 0 for success, -1 for a
 * failed open or compaction, -2 for a cursor on a closed connection, -101 for a failed statement
 * and -102 for a refused cursor. DBErrorNo() holds the error number as text.
 */
#include <QDir>
#include <QFileInfo>

#include "StoreFixture.h"
#include "platform/OrvError.h"

namespace {

class DBCtlTest : public StoreFixture {
protected:
    // The code goes through SqlText::quote before it sits between single quotes. Name is always
    // 'n', so only Code can collide as a duplicate.
    static void insertProduct(DBCtl& db, const QString& code) {
        db.SQLData(" INSERT INTO Master ( Code , Name  ) VALUES ( '" + SqlText::quote(code) +
                   "','n' ) ");
    }
    // The count comes back as the text scalar() reads from the num column, so tests compare
    // against strings such as "2".
    static QString count(DBCtl& db, const QString& table) {
        return scalar(db, "SELECT Count (*) as num from " + table);
    }
};

TEST_F(DBCtlTest, DefaultNameOpensUnderOrvPathAndLeavesCompactionFile) {
    DBCtl db;
    // With no name, DBInit opens the default data file and compacts it, which is why orvtmp.mdb is
    // found afterwards.
    EXPECT_EQ(db.DBInit(), 0);
    EXPECT_EQ(db.Status(), 0);
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.dbName(), dbPath);
    EXPECT_TRUE(QFileInfo::exists(orvPath + "/DB/orvtmp.mdb"));  // "\db\" finds the DB folder
    // The compacted file took the place of the old one with its permissions.
    const QFileDevice::Permissions perms = QFile::permissions(dbPath);
    EXPECT_TRUE(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DBCtlTest, OtherNamesOpenUnchangedRelativeToTheCurrentFolder) {
    const QString here = dir.filePath("cwd");
    ASSERT_TRUE(QDir().mkpath(here));
    // The template is copied under the default file's name into a fresh folder that then becomes
    // current, so the relative name can only resolve there.
    ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, here + "/ORVSYS.MDB"));
    QFile::setPermissions(here + "/ORVSYS.MDB", QFile::ReadOwner | QFile::WriteOwner);
    const QString before = QDir::currentPath();
    QDir::setCurrent(here);
    DBCtl db;
    EXPECT_EQ(db.DBInit("ORVSYS.MDB"), 0);  // not the exact default name: taken as it stands
    EXPECT_EQ(QFileInfo(db.dbName()).absoluteFilePath(), here + "/ORVSYS.MDB");
    // The connection is closed before the working folder is restored for later tests.
    db.Class_Terminate();
    QDir::setCurrent(before);
}

struct BadFile {
    const char* name;
    QByteArray content;  // empty with `create` false: no file at all
    bool create;
    // Expected DBErrorNo text. A nullptr skips the check, as for the damaged file.
    const char* errorNo;
};

TEST_F(DBCtlTest, RefusesMissingEmptyForeignAndDamagedFilesWithoutTouchingThem) {
    QByteArray damaged = fileBytes(ORV_TEMPLATE_DB);
    ASSERT_GT(damaged.size(), 8192);
    // Bytes 0 to 4095, and with them the header, stay as in the template. The next 4096 bytes get
    // a pattern that changes with each byte, so only content past the header is broken.
    for (int i = 4096; i < 8192; ++i) damaged[i] = static_cast<char>(0xA5 ^ i);  // page 2
    const BadFile cases[] = {
        {"missing.mdb", {}, false, "3024"},
        {"empty.mdb", {}, true, "3343"},
        {"text.mdb", "this is not a database\n", true, "3343"},
        {"damaged.mdb", damaged, true, nullptr},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(boxLog);
        const QString path = dir.filePath(c.name);
        if (c.create) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        DBCtl db;
        EXPECT_EQ(db.DBInit(path), -1);
        EXPECT_EQ(db.Status(), -1);
        EXPECT_FALSE(db.isOpen());
        // A missing file stays missing and a created one keeps its exact bytes, so a refused open
        // writes nothing.
        EXPECT_EQ(QFileInfo::exists(path), c.create);
        if (c.create) {
            EXPECT_EQ(fileBytes(path), c.content);
        }
        if (c.errorNo) {
            EXPECT_EQ(db.DBErrorNo(), c.errorNo);
        }
        const auto log = boxes();
        ASSERT_EQ(log.size(), 1);  // one report, not one per retry
        EXPECT_EQ(log[0]["title"].toString(), "Storekeep");
        EXPECT_EQ(log[0]["icon"].toString(), "critical");
        // The box text starts with the same number DBErrorNo returns, followed by a carriage
        // return.
        EXPECT_TRUE(log[0]["text"].toString().startsWith("Error number: " + db.DBErrorNo() + "\r"));
        // After a failed open the connection counts as closed, so a cursor is refused with -2.
        EXPECT_EQ(db.CurOpen("SELECT * from Master "), -2);
        // No hidden ".<name>.new" copy may be left beside the refused file.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString(".") + c.name + ".new")));
    }
}

TEST_F(DBCtlTest, ErrorBoxesFollowDBErrorMsgFlg) {
    DBCtl db;
    // With the flag off, the error is still recorded in DBErrorNo but no box is shown.
    db.setDBErrorMsgFlg(false);
    EXPECT_EQ(db.DBInit(dir.filePath("nothing.mdb")), -1);
    EXPECT_EQ(db.DBErrorNo(), "3024");
    EXPECT_TRUE(boxes().isEmpty());
}

// The compacted copy is made new under a name of its own: a folder another user put at the name
// older versions copied to is never in its way, and stays.
TEST_F(DBCtlTest, AFolderAtTheOldCopyNameIsLeftAloneAndTheFileCompacted) {
    {
        auto db = openDb();
        // An insert and then a delete, each committed, leave freed space for the open's compaction
        // to reclaim.
        insertProduct(*db, "A");
        db->DBCommite();
        db->SQLData("DELETE FROM Master");
        db->DBCommite();
    }
    const qint64 before = QFileInfo(dbPath).size();
    ASSERT_TRUE(QDir().mkpath(orvPath + "/DB/.orvsys.mdb.new/inner"));
    DBCtl db;
    EXPECT_EQ(db.DBInit(), 0);
    EXPECT_EQ(db.Status(), 0);
    // Only no growth is required, since little space is freed.
    EXPECT_LE(QFileInfo(dbPath).size(), before);
    EXPECT_TRUE(QFileInfo(orvPath + "/DB/.orvsys.mdb.new/inner").isDir());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DBCtlTest, CompactWithoutNameTouchesNothing) {
    DBCtl db;
    // A DBCtl that never opened has no file name, so compaction fails with -1 and makes no work
    // file.
    EXPECT_EQ(db.DBCompact(), -1);
    EXPECT_EQ(db.Status(), -1);
    EXPECT_FALSE(QFileInfo::exists(orvPath + "/DB/orvtmp.mdb"));
}

TEST_F(DBCtlTest, CommitKeepsRollbackAndCloseDropUncommittedWork) {
    {
        auto db = openDb();
        insertProduct(*db, "A");
        db->DBCommite();
        insertProduct(*db, "B");
        EXPECT_EQ(count(*db, "Master"), "2");  // the connection sees its own open work
        // Only B is discarded; A was already committed.
        db->DBRollback();
        EXPECT_EQ(count(*db, "Master"), "1");
        insertProduct(*db, "C");
        EXPECT_EQ(db->Status(), 0);
        // Closing without a commit drops C as well, so the reopen sees just A.
        db->DBClose();  // no commit
        EXPECT_FALSE(db->isOpen());
    }
    auto db = openDb();
    EXPECT_EQ(count(*db, "Master"), "1");
    EXPECT_EQ(scalar(*db, "SELECT Code from Master"), "A");
}

TEST_F(DBCtlTest, SecondOpenEndsTheEarlierConnectionFirst) {
    auto db = openDb();
    insertProduct(*db, "A");
    // Reopening an open connection ends the earlier one first, losing the uncommitted A;
    // integrity_check confirms the file is whole.
    EXPECT_EQ(db->DBInit(), 0);
    EXPECT_EQ(count(*db, "Master"), "0");
    EXPECT_EQ(scalar(*db, "PRAGMA integrity_check"), "ok");
}

TEST_F(DBCtlTest, ClassTerminateRollsBackAndCanRunTwice) {
    {
        auto db = openDb();
        insertProduct(*db, "A");
        db->Class_Terminate();
        EXPECT_FALSE(db->isOpen());
        // A second Class_Terminate on the now closed connection must do no harm.
        db->Class_Terminate();
    }
    auto db = openDb();
    EXPECT_EQ(count(*db, "Master"), "0");
}

TEST_F(DBCtlTest, DuplicateKeyReports3022AndKeepsAffectedCount) {
    auto db = openDb();
    insertProduct(*db, "A");
    // g_Affect gives, as text, the rows touched by the last statement; the update matching nothing
    // gives "0".
    EXPECT_EQ(db->g_Affect(), "1");
    db->SQLData(" UPDATE Master SET  Name =  'x' WHERE  Code = 'zz'");
    EXPECT_EQ(db->Status(), 0);
    EXPECT_EQ(db->g_Affect(), "0");
    insertProduct(*db, "a");  // codes compare without regard to case
    EXPECT_EQ(db->Status(), -101);
    EXPECT_EQ(db->DBErrorNo(), "3022");
    // After the failed insert g_Affect still reads "0".
    EXPECT_EQ(db->g_Affect(), "0");
    const auto log = boxes();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0]["text"].toString().startsWith("Error number: 3022\r"));
    // The failed statement leaves the unit open with the earlier insert in it.
    EXPECT_EQ(count(*db, "Master"), "1");
}

TEST_F(DBCtlTest, OneStatementPerCallAndCursorsOnlyRead) {
    auto db = openDb();
    insertProduct(*db, "A");
    db->DBCommite();
    db->setDBErrorMsgFlg(false);
    // Two statements in one call are refused with 3142, and neither delete runs, as the count of 1
    // below shows.
    db->SQLData("DELETE FROM Master; DELETE FROM ZaikoTB");
    EXPECT_EQ(db->Status(), -101);
    EXPECT_EQ(db->DBErrorNo(), "3142");
    // CurOpen refuses both a second statement after the select and any non-select with -102, and
    // leaves no cursor.
    EXPECT_EQ(db->CurOpen("SELECT * from Master ; DELETE FROM Master"), -102);
    EXPECT_EQ(db->Status(), -102);
    EXPECT_EQ(db->CurOpen("DELETE FROM Master"), -102);
    EXPECT_EQ(db->DBCur(), nullptr);
    EXPECT_EQ(count(*db, "Master"), "1");
    // A comment after the final semicolon is not a second statement, so the call succeeds.
    db->SQLData("SELECT * from Master ;  -- a trailing comment is no statement");
    EXPECT_EQ(db->Status(), 0);
}

TEST_F(DBCtlTest, CursorReadsFieldsByNameAndReplacesTheOldCursor) {
    auto db = openDb();
    // The doubled quote stores It's, and NameKN is NULL.
    db->SQLData(" INSERT INTO Master ( Code , Name , NameKN  ) VALUES ( 'A','It''s', NULL ) ");
    ASSERT_EQ(db->CurOpen("SELECT * from Master "), 0);
    DBCursor* first = db->DBCur();
    ASSERT_NE(first, nullptr);
    // The lookup matches column names regardless of case.
    EXPECT_EQ(first->Field("name"), "It's");
    EXPECT_EQ(first->Field("NameKN"), "");  // NULL reads as ""
    EXPECT_THROW(first->Field("NoSuchField"), OrvError);
    // This CurOpen replaces the first cursor, which is not used after this point.
    ASSERT_EQ(db->CurOpen("SELECT Count (*) as num from Master "), 0);
    EXPECT_EQ(db->DBCur()->Field("num"), "1");
    // Count returns one row, so one MoveNext reaches the end.
    db->DBCur()->MoveNext();
    EXPECT_TRUE(db->DBCur()->atEnd());
    db->CurClose();
    EXPECT_EQ(db->DBCur(), nullptr);
}

TEST_F(DBCtlTest, CDblConvertsNumberTextAndRefusesOtherText) {
    auto db = openDb();
    // '0000012' reads as 12 and ' -2.5 ' as -2.5 with its blanks ignored: 12 + (-2.5) = 9.5.
    EXPECT_EQ(scalar(*db, "SELECT CDbl('0000012') + CDbl(' -2.5 ') as v"), "9.5");
    EXPECT_EQ(scalar(*db, "SELECT Sum(CDbl('0000002')) as v"), "2");
    db->setDBErrorMsgFlg(false);
    // Text that is no number fails the query: -102 with 3464.
    EXPECT_EQ(db->CurOpen("SELECT CDbl('abc') as v"), -102);
    EXPECT_EQ(db->DBErrorNo(), "3464");
}

TEST(DBCursorNumberText, SumsArePlainDecimalTextWithoutExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {2.0, "2"},
        {-3.0, "-3"},
        {2.5, "2.5"},
        {0.1 + 0.2, "0.3"},
        {99999980000001.0, "99999980000001"},
        {1e15, "1000000000000000"},
        {-2.5e16, "-25000000000000000"},
        {0.00001, "0.00001"},
        {-0.000125, "-0.000125"},
    };
    // Whole values print without a point or exponent, -0.0 prints as 0, and 0.1 + 0.2 prints as
    // 0.3 rather than its full binary expansion.
    for (const auto& c : cases) EXPECT_EQ(DBCursor::numberText(c.value), c.text) << c.value;
}

TEST_F(DBCtlTest, ClosedConnectionRefusesQuietlyOrReportsItsOwnError) {
    DBCtl db;
    // A closed connection refuses the cursor with -2, leaves Status at 0 and shows no box.
    EXPECT_EQ(db.CurOpen("SELECT * from Master "), -2);
    EXPECT_EQ(db.Status(), 0);
    EXPECT_TRUE(boxes().isEmpty());
    // Rollback and close on a closed connection raise nothing, unlike the commit below.
    db.DBRollback();
    db.DBClose();
    try {
        db.DBCommite();
        ADD_FAILURE() << "DBCommite on a closed connection must raise";
    } catch (const OrvError& e) {
        EXPECT_EQ(e.number(), 91);
    }
    // Not an engine error: reported as itself, not as an earlier engine error.
    db.setDBErrorNo("3022");
    db.SQLData("DELETE FROM Master");
    EXPECT_EQ(db.Status(), -101);
    EXPECT_EQ(db.DBErrorNo(), "91");
}

TEST_F(DBCtlTest, CompactWhileOpenLeavesTheFileUnderTheConnection) {
    auto db = openDb();
    insertProduct(*db, "A");
    db->DBCommite();
    db->setDBErrorMsgFlg(false);
    // While this connection holds the file, compaction fails with 3196 and leaves the file in
    // place.
    EXPECT_EQ(db->DBCompact(), -1);
    EXPECT_EQ(db->Status(), -1);
    EXPECT_EQ(db->DBErrorNo(), "3196");
    // The connection still writes into the file that the next open finds.
    insertProduct(*db, "B");
    EXPECT_EQ(db->Status(), 0);
    db->DBCommite();
    db->Class_Terminate();
    auto again = openDb();
    EXPECT_EQ(count(*again, "Master"), "2");
}

TEST_F(DBCtlTest, CompactAfterCloseShrinksTheFileAndKeepsTheData) {
    auto db = openDb();
    // 400 rows of about 205 characters each fill many pages that the delete then frees.
    for (int i = 0; i < 400; ++i) insertProduct(*db, QString("P%1-").arg(i) + QString(200, 'x'));
    db->DBCommite();
    db->SQLData("DELETE FROM Master WHERE Code <> 'P7-" + QString(200, 'x') + "'");
    db->DBCommite();
    db->DBClose();
    const qint64 before = QFileInfo(dbPath).size();
    // After DBClose, compaction works on the file the connection had open, returns 0 and makes the
    // file smaller.
    EXPECT_EQ(db->DBCompact(), 0);
    EXPECT_LT(QFileInfo(dbPath).size(), before);
    auto again = openDb();
    EXPECT_EQ(count(*again, "Master"), "1");
    EXPECT_EQ(scalar(*again, "PRAGMA integrity_check"), "ok");
}

}  // namespace
