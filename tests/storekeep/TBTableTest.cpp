/*
 * Exercises the table classes over a live store: the statement text each write and load sends, the
 * I, U and D flags on buffer rows, the key each row was stored under, the spare slot and subscript
 * errors, appending versus replacing loads, the order and stopping point of DataUpdate, the
 * stored-row check, and loads that pump events. The fixture traces every statement the connection
 * sends into `sent`. `partners` writes straight to the table and then clears `sent`, so each test
 * compares only the statements its own calls caused.
 */
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include "StoreFixture.h"
#include "platform/OrvError.h"

namespace {

class TBTableTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        db = openDb();
        // Every statement text the connection sends is appended here, in order, so tests can
        // compare exact text and count statements.
        db->setStatementTrace([this](const QString& s) { sent.append(s); });
    }
    void TearDown() override {
        // The connection is closed before the base TearDown unsets the installation's environment
        // variables.
        db.reset();
        StoreFixture::TearDown();
    }
    // Registers partners straight into the table.
    void partners(const QStringList& codes) {
        for (const QString& c : codes)
            db->SQLData(" INSERT INTO KokyakuTB ( Code , Name , NyuKyk  ) VALUES ( '" + c + "','N" +
                        c + "','1' ) ");
        // Cleared so the setup inserts never show up in a test's expected statement list.
        sent.clear();
    }
    std::unique_ptr<DBCtl> db;
    QStringList sent;
};

// DataDel only marks a row, so five calls to the store yield five statements. UPDATE sets every
// column, the key included, and finds the row by the key it was stored under. The double spaces
// are part of the fixed fragments and must match exactly.
TEST_F(TBTableTest, StatementsAreBuiltFromTheFixedFragments) {
    TBZaiko& z = db->TblZaiko();
    z.AddRecode();
    z.setRec_Code(1, "A1");
    z.setRec_ZaikoSuu(1, "0");
    z.setRec_KuriSuu(1, "0");
    z.setRec_InpDate(1, "20240102030405");
    z.setRec_UpdDate(1, "20240102030405");
    EXPECT_EQ(z.RecodeInsert(1), 0);
    z.setRec_ZaikoSuu(1, "-3");
    EXPECT_EQ(z.RecodeUpdate(1), 0);
    EXPECT_EQ(z.DataDel(1), 0);
    EXPECT_EQ(z.RecodeDelete(1), 0);
    EXPECT_EQ(z.SelectTB(), 0);
    EXPECT_EQ(z.GetNum(), 0);
    const QStringList expected = {
        " INSERT INTO ZaikoTB ( Code , ZaikoSuu , KuriSuu , InpDate , UpdDate  )  VALUES ( "
        "'A1','0','0','20240102030405','20240102030405' ) ",
        " UPDATE ZaikoTB SET  Code =  'A1', ZaikoSuu =  '-3', KuriSuu =  '0', InpDate =  "
        "'20240102030405', UpdDate =  '20240102030405' WHERE  Code = 'A1'",
        " DELETE FROM ZaikoTB WHERE Code = 'A1' ",
        "SELECT * from ZaikoTB ",
        "SELECT Count (*) as num from ZaikoTB ",
    };
    EXPECT_EQ(sent, expected);
}

TEST_F(TBTableTest, EveryClassListsItsTablesColumnsInSchemaOrder) {
    const TBTable* tables[] = {&db->TblMaster(), &db->TblInp(),     &db->TblOutp(),
                               &db->TblZaiko(),  &db->TblHSeihin(), &db->TblKokyaku(),
                               &db->TblUsr(),    &db->TblRrk()};
    for (const TBTable* t : tables) {
        QStringList schema;
        ASSERT_EQ(db->CurOpen("PRAGMA table_info(" + t->def().table + ")"), 0);
        for (DBCursor* c = db->DBCur(); !c->atEnd(); c->MoveNext()) schema.append(c->Field("name"));
        db->CurClose();
        EXPECT_EQ(t->def().columns, schema) << t->def().table.toStdString();
    }
}

// Row 1 has a NULL Renban and sorts first, so its stored key reads as "". DataUpdate writes row 2
// first, and row 1's empty key part becomes a condition matching either '' or NULL. After the
// write, the row's key follows its new value.
TEST_F(TBTableTest, CompositeKeysFallBackToTheEmptyFormColumnByColumn) {
    db->SQLData(
        " INSERT INTO HSeihinTB ( Code , Renban , HSeihinCD  ) VALUES ( 'P','00001','C' ) ");
    db->SQLData(" INSERT INTO HSeihinTB ( Code , Renban , HSeihinCD  ) VALUES ( 'P',NULL,'D' ) ");
    TBHSeihin& h = db->TblHSeihin();
    ASSERT_EQ(h.SelectTB("WHERE Code ='P' ORDER BY RenBan"), 2);
    EXPECT_EQ(h.rec_Renban(1), "");  // NULL sorts first and reads as ""
    EXPECT_EQ(h.KeyData(1), QStringList({"P", ""}));
    h.setRec_Renban(1, "00002");
    h.setRec_Suuryou(2, "3");
    sent.clear();
    EXPECT_EQ(h.DataUpdate(), 0);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].endsWith(" WHERE  Code = 'P' AND Renban = '00001'"));
    EXPECT_TRUE(sent[1].endsWith(" WHERE  Code = 'P' AND (Renban = '' OR Renban Is Null) "));
    EXPECT_EQ(h.KeyData(1), QStringList({"P", "00002"}));
    h.DataDel(2);
    h.RecodeDelete(2);
    EXPECT_EQ(sent.last(), " DELETE FROM HSeihinTB WHERE Code = 'P' AND Renban = '00001' ");

    // FileUpdate is never set, so the fourth part of RirekiTB's key falls back to the same
    // ''-or-NULL condition in the DELETE.
    TBRireki& r = db->TblRrk_w();
    r.AddRecode();
    r.setRec_DateFrom(1, "Orv");
    r.setRec_DateTo(1, "Sys");
    r.setRec_KakuTyo(1, "rrk");
    r.setRec_FileSize(1, "00000000");
    EXPECT_EQ(r.RecodeInsert(1), 0);
    r.DataDel(1);
    EXPECT_EQ(r.RecodeDelete(1), 0);
    EXPECT_EQ(
        sent.last(),
        " DELETE FROM RirekiTB WHERE DateFrom = 'Orv' AND DateTo = 'Sys' AND KakuTyo = 'rrk' AND "
        "(FileUpdate = '' OR FileUpdate Is Null) ");
    // A count of 0 shows that the fallback condition found and removed the row that was just
    // inserted.
    EXPECT_EQ(r.GetNum(), 0);
}

// '*' and '?' act as wildcards here. Passing "1" as the second argument appends, and the result is
// the buffer's new total, e.g. 3 C rows plus 2 D rows gives 5. Appending keeps earlier edits and
// their U flags. An empty append returns the old count, and a refused statement returns -102 and
// leaves the buffer as it was.
TEST_F(TBTableTest, AppendingAndReplacingLoads) {
    partners({"C1", "C2", "C3", "D1", "D2"});
    TBKokyaku& k = db->TblKokyaku();
    ASSERT_EQ(k.SelectTB("Where Code Like 'C*' ORDER BY Code"), 3);
    k.setRec_Name(2, "edited");
    ASSERT_EQ(k.SelectTB("Where Code Like 'D?' ORDER BY Code", "1"), 5);
    EXPECT_EQ(k.rec_Code(4), "D1");
    EXPECT_EQ(k.rec_Name(2), "edited");
    EXPECT_EQ(k.rec_UpdFlg(2), "U");
    EXPECT_EQ(k.rec_UpdFlg(5), "");
    EXPECT_EQ(k.KeyData(5), QStringList{"D2"});
    EXPECT_EQ(k.SelectTB("Where Code = 'none'", "1"), 5);  // nothing found: old count
    db->setDBErrorMsgFlg(false);
    EXPECT_EQ(k.SelectTB("Where NoColumn = 1"), -102);  // refused: buffer untouched
    EXPECT_EQ(k.Kensu(), 5);
    ASSERT_EQ(k.SelectTB("Where Code Like 'D*'"), 2);  // replaces
    EXPECT_EQ(k.rec_Code(1), "D1");
    EXPECT_EQ(k.SelectTB("Where Code = 'none'"), 0);
    // A replacing load that finds nothing leaves only the spare slot, so row 1 reads "" and row 2
    // raises the subscript error.
    EXPECT_EQ(k.rec_Code(1), "");  // the spare slot
    expectSubscriptError([&] { k.rec_Code(2); });
    EXPECT_EQ(k.GetNum(), 5);
    // GetNum with no condition counts every row in the table, not just the rows in the buffer.
    EXPECT_EQ(k.GetNum("where Code='c1'"), 1);  // codes compare without regard to case
    EXPECT_EQ(k.GetNum("where Code='none'"), 0);
}

// Before any load there is no buffer, so even row 1 raises error 9. After DataClear, row 1 is a
// spare slot that can be read and written while Kensu stays 0. DataDel on the slot returns -2.
// AddRecode with 0 or a negative count adds nothing and returns 0. Otherwise it returns the new
// row count.
TEST_F(TBTableTest, RowNumbersWithoutSlotRaiseSubscriptError) {
    TBUsr& u = db->TblUsr();
    expectSubscriptError([&] { u.rec_Code(1); });  // no buffer yet
    expectSubscriptError([&] { u.RecodeInsert(0); });
    u.DataClear();
    EXPECT_EQ(u.rec_Code(1), "");
    u.setRec_Name(1, "spare");  // row 1 of an empty buffer is the spare slot
    EXPECT_EQ(u.Kensu(), 0);
    expectSubscriptError([&] { u.rec_Code(0); });
    expectSubscriptError([&] { u.setRec_Code(2, "x"); });
    EXPECT_EQ(u.DataDel(1), -2);
    EXPECT_EQ(u.AddRecode(0), 0);
    EXPECT_EQ(u.AddRecode(-1), 0);
    EXPECT_EQ(u.AddRecode(), 1);
    EXPECT_EQ(u.rec_Name(1), "");  // an added row starts empty
    EXPECT_EQ(u.DataDel(2), -2);
}

TEST_F(TBTableTest, FlagsThroughLetsAndWrites) {
    partners({"A"});
    TBKokyaku& k = db->TblKokyaku();
    ASSERT_EQ(k.SelectTB(), 1);
    EXPECT_EQ(k.RecodeUpdate(1), -2);  // clean row: nothing to send
    EXPECT_TRUE(sent.size() == 1);
    k.setRec_Name(1, k.rec_Name(1));  // an unchanged text still flags the row
    EXPECT_EQ(k.rec_UpdFlg(1), "U");
    EXPECT_EQ(k.RecodeInsert(1), -2);
    EXPECT_EQ(k.RecodeUpdate(1), 0);
    EXPECT_EQ(k.rec_UpdFlg(1), "");
    EXPECT_EQ(k.AddRecode(), 2);
    k.setRec_Code(2, "B");
    EXPECT_EQ(k.rec_UpdFlg(2), "I");
    EXPECT_EQ(k.DataDel(1), 0);
    k.setRec_Name(1, "ignored");
    EXPECT_EQ(k.rec_UpdFlg(1), "D");
}

TEST_F(TBTableTest, FailedWritesKeepTheirFlagsForALaterTry) {
    partners({"A", "B"});
    db->setDBErrorMsgFlg(false);
    TBKokyaku& k = db->TblKokyaku();
    k.AddRecode();
    k.setRec_Code(1, "a");  // taken (without regard to case)
    EXPECT_EQ(k.RecodeInsert(1), -101);
    EXPECT_EQ(db->DBErrorNo(), "3022");
    EXPECT_EQ(k.rec_UpdFlg(1), "I");
    EXPECT_EQ(k.KeyData(1), QStringList{""});
    k.setRec_Code(1, "C");
    EXPECT_EQ(k.DataUpdate(), 0);
    EXPECT_EQ(k.rec_UpdFlg(1), "");
    EXPECT_EQ(k.KeyData(1), QStringList{"C"});

    ASSERT_EQ(k.SelectTB("ORDER BY Code"), 3);
    k.setRec_Code(3, "A");  // C -> A collides
    EXPECT_EQ(k.RecodeUpdate(3), -101);
    EXPECT_EQ(k.rec_UpdFlg(3), "U");
    EXPECT_EQ(k.KeyData(3), QStringList{"C"});
    EXPECT_EQ(k.GetNum("where Code='C'"), 1);
}

// Deleting row 2 moves rows 3 and 4 up, together with their flags and stored keys: row 4's U flag
// and key D are now on row 3. Deleting the only row leaves the spare slot. An appending load after
// that starts from an empty buffer.
TEST_F(TBTableTest, DeleteMovesLaterRowsUpWithTheirKeys) {
    partners({"A", "B", "C", "D"});
    TBKokyaku& k = db->TblKokyaku();
    ASSERT_EQ(k.SelectTB("ORDER BY Code"), 4);
    k.setRec_Name(4, "changed");
    k.DataDel(2);
    EXPECT_EQ(k.RecodeDelete(2), 0);
    EXPECT_EQ(k.Kensu(), 3);
    EXPECT_EQ(k.rec_Code(2), "C");
    EXPECT_EQ(k.KeyData(2), QStringList{"C"});
    EXPECT_EQ(k.rec_UpdFlg(3), "U");
    EXPECT_EQ(k.KeyData(3), QStringList{"D"});
    ASSERT_EQ(k.SelectTB("Where Code = 'A'"), 1);
    k.DataDel(1);
    EXPECT_EQ(k.RecodeDelete(1), 0);
    EXPECT_EQ(k.Kensu(), 0);
    EXPECT_EQ(k.rec_Code(1), "");
    ASSERT_EQ(k.SelectTB("Where Code = 'C'", "1"), 1);
    EXPECT_EQ(k.rec_UpdFlg(1), "");
    EXPECT_EQ(k.GetNum(), 2);
}

// Rows are written from the last one up: row 3's INSERT, then row 2's DELETE, then row 1's UPDATE.
// When it finishes, the deleted row is gone and the new row C sits at row 2.
TEST_F(TBTableTest, DataUpdateWritesLastRowFirst) {
    partners({"A", "B"});
    TBKokyaku& k = db->TblKokyaku();
    ASSERT_EQ(k.SelectTB("ORDER BY Code"), 2);
    k.setRec_Name(1, "x");
    k.DataDel(2);
    k.AddRecode();
    k.setRec_Code(3, "C");
    sent.clear();
    EXPECT_EQ(k.DataUpdate(), 0);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[0].startsWith(" INSERT INTO KokyakuTB"));
    EXPECT_TRUE(sent[1].startsWith(" DELETE FROM KokyakuTB"));
    EXPECT_TRUE(sent[2].startsWith(" UPDATE KokyakuTB"));
    EXPECT_EQ(k.Kensu(), 2);
    EXPECT_EQ(k.rec_UpdFlg(1), "");
    EXPECT_EQ(k.rec_UpdFlg(2), "");
    EXPECT_EQ(k.rec_Code(2), "C");
}

// Working from row 5 up, rows 5 and 4 are written and their flags cleared. Row 3 collides with X,
// and DataUpdate stops there. Rows 1 and 2 are never sent, keep their U flags, and B keeps its
// stored name.
TEST_F(TBTableTest, DataUpdateStopsAtTheFirstFailure) {
    partners({"A", "B", "C", "D", "E", "X"});
    db->setDBErrorMsgFlg(false);
    TBKokyaku& k = db->TblKokyaku();
    ASSERT_EQ(k.SelectTB("Where Code <> 'X' ORDER BY Code"), 5);
    for (int i = 1; i <= 5; ++i) k.setRec_Name(i, QString("n%1").arg(i));
    k.setRec_Code(3, "X");  // row 3's update collides
    EXPECT_EQ(k.DataUpdate(), -101);
    const QString flags = k.rec_UpdFlg(1) + k.rec_UpdFlg(2) + k.rec_UpdFlg(3) + "|" +
                          k.rec_UpdFlg(4) + k.rec_UpdFlg(5);
    EXPECT_EQ(flags, "UUU|");
    EXPECT_EQ(scalar(*db, "SELECT Name from KokyakuTB WHERE Code='E'"), "n5");
    EXPECT_EQ(scalar(*db, "SELECT Name from KokyakuTB WHERE Code='B'"), "NB");
}

// Row 1 was added and never stored, so its key is empty. RecodeDelete drops it from the buffer
// without sending anything, which leaves untouched the table row that really has an empty code.
// Row 2 moves up, still flagged I.
TEST_F(TBTableTest, RowNeverStoredIsDroppedWithoutAStatement) {
    db->SQLData(" INSERT INTO KokyakuTB ( Code , Name  ) VALUES ( '','keyless' ) ");
    sent.clear();
    TBKokyaku& k = db->TblKokyaku();
    k.DataClear();
    k.AddRecode(2);
    EXPECT_EQ(k.DataDel(1), 0);
    EXPECT_EQ(k.RecodeDelete(1), 0);
    EXPECT_EQ(k.Kensu(), 1);
    EXPECT_EQ(k.rec_UpdFlg(1), "I");
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(k.GetNum(), 1);  // the stored row with an empty code is still there
}

// The quotes inside values, keys and quoted tails are doubled, so the injected text is stored as
// plain text. With '*' as the wildcard, a quoted '%' matches only a literal percent sign, while
// 'O''*' matches O'Neil.
TEST_F(TBTableTest, QuotesInValuesKeysAndTailsStayInsideTheirLiterals) {
    TBUsr& u = db->TblUsr();
    const QString code = "O'Neil";
    u.AddRecode();
    u.setRec_Code(1, code);
    u.setRec_Name(1, "a ' b '' c");
    u.setRec_Bikou(1, "x'); DELETE FROM UsrTB; --");
    EXPECT_EQ(u.RecodeInsert(1), 0);
    u.setRec_Name(1, "it's new");
    EXPECT_EQ(u.RecodeUpdate(1), 0);
    TBUsr& w = db->TblUsr_w();
    ASSERT_EQ(w.SelectTB("Where Code = '" + SqlText::quote(code) + "'"), 1);
    EXPECT_EQ(w.rec_Name(1), "it's new");
    EXPECT_EQ(w.rec_Bikou(1), "x'); DELETE FROM UsrTB; --");
    // A code that tries to widen the condition finds nothing rather than everything.
    EXPECT_EQ(w.GetNum("where Code='" + SqlText::quote("x' OR '1'='1") + "'"), 0);
    EXPECT_EQ(w.SelectTB("Where Code Like '" + SqlText::quote("%") + "'"), 0);  // % is literal
    EXPECT_EQ(w.SelectTB("Where Code Like '" + SqlText::quote("O'*") + "'"), 1);
    u.DataDel(1);
    EXPECT_EQ(u.RecodeDelete(1), 0);
    EXPECT_EQ(u.GetNum(), 0);
}

// Adds rows to InpTB, whose stored key (see KeyData below) is the single InpDate stamp passed to
// `receipt`.
class MovementTableTest : public TBTableTest {
protected:
    void receipt(const QString& stamp) {
        TBInput& in = db->TblInp();
        const int no = in.AddRecode();
        in.setRec_Code(no, "P");
        in.setRec_NyuSuu(no, "0000001");
        in.setRec_InpDate(no, stamp);
        in.setRec_UpdDate(no, stamp);
        ASSERT_EQ(in.RecodeInsert(no), 0);
    }
};

// Once row 2 has been deleted outside the buffer, updating it returns -2 and keeps its U flag.
// Deleting it also returns -2 but clears the flag and leaves it in the buffer. Row 3 is updated
// under its old key, and the new stamp becomes its key. Deleting row 1 moves the orphaned row up,
// so only the 090009 row is left in the table.
TEST_F(MovementTableTest, UpdateAndDeleteOfAVanishedRowReturnMinusTwo) {
    receipt("20240101090000");
    receipt("20240101090001");
    receipt("20240101090002");
    TBInput& in = db->TblInp();
    ASSERT_EQ(in.SelectTB("WHERE Code = 'P' ORDER BY InpDate"), 3);
    db->SQLData("DELETE FROM InpTB WHERE InpDate = '20240101090001'");  // archived meanwhile
    in.setRec_Bikou(2, "late edit");
    EXPECT_EQ(in.RecodeUpdate(2), -2);
    EXPECT_EQ(in.rec_UpdFlg(2), "U");
    in.DataDel(2);
    EXPECT_EQ(in.RecodeDelete(2), -2);
    EXPECT_EQ(in.rec_UpdFlg(2), "");
    EXPECT_EQ(in.Kensu(), 3);
    in.setRec_InpDate(3, "20240101090009");  // updated under the old key, keyed by the new
    EXPECT_EQ(in.RecodeUpdate(3), 0);
    EXPECT_EQ(in.KeyData(3), QStringList{"20240101090009"});
    in.DataDel(1);
    EXPECT_EQ(in.RecodeDelete(1), 0);
    EXPECT_EQ(in.KeyData(1), QStringList{"20240101090001"});
    EXPECT_EQ(in.GetNum(), 1);
    EXPECT_EQ(db->TblInp_w().GetNum("WHERE InpDate = '20240101090009'"), 1);
}

// A row is still as stored while the table holds every column as this buffer last read or
// wrote it (its own unsaved edits aside); any other change, or its removal, tells it apart.
TEST_F(MovementTableTest, AStoredRowIsToldApartFromOneChangedOrRemovedSince) {
    // Position 14 of the stored values is Bikou. Putting back the copy taken before the write
    // makes the row look changed; patching that one field makes it match again.
    receipt("20240101090000");
    db->SQLData("INSERT INTO InpTB (Code, InpDate) VALUES ('P', '20240101090001')");  // NULLs
    TBInput& in = db->TblInp();
    EXPECT_EQ(in.stillAsStored(1), 1);  // as inserted by this buffer
    ASSERT_EQ(in.SelectTB("WHERE Code = 'P' ORDER BY InpDate"), 2);
    EXPECT_EQ(in.stillAsStored(1), 1);
    EXPECT_EQ(in.stillAsStored(2), 1);
    in.setRec_Bikou(1, "unsaved");
    EXPECT_EQ(in.stillAsStored(1), 1);
    const QStringList before = in.storedValues(1);
    ASSERT_EQ(in.RecodeUpdate(1), 0);
    EXPECT_EQ(in.stillAsStored(1), 1);
    EXPECT_EQ(in.storedValues(1).at(14), "unsaved");
    in.setStoredValues(1, before);  // older than what the table holds now
    EXPECT_EQ(in.stillAsStored(1), 0);
    in.setStoredValues(
        1, in.storedValues(1).mid(0, 14) + QStringList{"unsaved"} + in.storedValues(1).mid(15));
    EXPECT_EQ(in.stillAsStored(1), 1);
    const struct {
        const char* change;
        qint32 row;
    } others[] = {
        {"UPDATE InpTB SET NyuSuu = '0000002' WHERE InpDate = '20240101090001'", 2},
        {"UPDATE InpTB SET UpdDate = '20240101090009' WHERE InpDate = '20240101090001'", 2},
        {"UPDATE InpTB SET Code = 'p' WHERE InpDate = '20240101090001'", 2},  // case alone
        {"DELETE FROM InpTB WHERE InpDate = '20240101090001'", 2},
    };
    // Each pass reloads, so the stored values are current, changes row 2 from outside, and checks
    // that the change is seen; a change of case alone counts. Afterwards the Code is put back, so
    // the next pass starts with the same two rows. The DELETE comes last, because after it row 2
    // is gone.
    for (const auto& c : others) {
        ASSERT_EQ(in.SelectTB("WHERE Code = 'P' ORDER BY InpDate"), c.row) << c.change;
        EXPECT_EQ(in.stillAsStored(c.row), 1) << c.change;
        db->SQLData(c.change);
        EXPECT_EQ(in.stillAsStored(c.row), 0) << c.change;
        db->SQLData("UPDATE InpTB SET Code = 'P'");
    }
    // AddRecode returns the new row's number, and a row that was never stored never counts as
    // stored.
    EXPECT_EQ(in.stillAsStored(in.AddRecode()), 0);  // never stored
}

// The application object is needed for the timer. With the event flag set, the load processes
// events, so the single-shot call runs once inside it. A load on another table started from there
// is refused with -2, and works again once the outer load has finished.
TEST_F(MovementTableTest, LoadStartedDuringALoadIsRefused) {
    int argc = 1;
    char name[] = "storekeep_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    partners({"A", "B", "C"});
    db->SQLData(" INSERT INTO UsrTB ( Code , Name  ) VALUES ( 'U','u' ) ");
    TBKokyaku& k = db->TblKokyaku_in();
    k.setDoEventFlg(true);
    DBResult nested = 99;
    int pumped = 0;
    QTimer::singleShot(0, [&] {
        ++pumped;
        nested = db->TblUsr().SelectTB("ORDER BY Code");
    });
    EXPECT_EQ(k.SelectTB("Where NyuKyk = '1' ORDER BY Code"), 3);
    EXPECT_EQ(pumped, 1);
    EXPECT_EQ(nested, -2);
    EXPECT_EQ(k.rec_Code(3), "C");
    EXPECT_EQ(db->TblUsr().SelectTB("ORDER BY Code"), 1);  // and works once the load is over
}

TEST_F(MovementTableTest, RollbackPumpedDuringALoadEndsTheLoadWithAnError) {
    int argc = 1;
    char name[] = "storekeep_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    partners({"A", "B", "C"});
    // Committed first, so the rollback fired during the load does not undo the partners that the
    // final load expects to find.
    db->DBCommite();
    TBKokyaku& k = db->TblKokyaku_out();
    k.setDoEventFlg(true);
    QTimer::singleShot(0, [&] { db->DBRollback(); });
    // The load fails once its cursor is gone: reported, never thrown at the caller.
    EXPECT_EQ(k.SelectTB("ORDER BY Code"), -102);
    EXPECT_EQ(db->Status(), -102);
    EXPECT_EQ(db->DBErrorNo(), "3420");
    EXPECT_EQ(k.Kensu(), 0);
    EXPECT_EQ(k.SelectTB("ORDER BY Code"), 3);  // the connection is fine afterwards
}

}  // namespace
