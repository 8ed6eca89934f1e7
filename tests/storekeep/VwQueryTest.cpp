/*
 * Checks five views over a small hand-built store. SetUp fills products, stock rows, receipts and
 * shipments through the helpers below and commits them. Each test then runs a view's SelectTB and
 * reads rows back through its rec_ accessors, with row 1 as the first. SelectTB returns the row
 * count, and with "1" as its last argument it adds to the rows already loaded. A statement the
 * engine refuses returns a negative code and leaves the loaded rows as they were. The last test
 * pins the exact SQL each view builds from the caller's where and tail text.
 */
#include <QCoreApplication>
#include <QMetaObject>

#include "StoreFixture.h"
#include "platform/OrvError.h"

namespace {

// A small fixture whose sums are worked out by hand in the tests below.
class VwQueryTest : public StoreFixture {
protected:
    // P3 and P5 have no movements, P5 has no stock row and Z9 has stock but no product, so the
    // stock join yields only P1, P2 and P3. Each movement gets its own n so that its InpDate is
    // distinct.
    void SetUp() override {
        StoreFixture::SetUp();
        db = openDb();
        product("P1", "Widget", "100", "150", "pc", "5");
        product("P2", "Bolt", "7", "9", "box", "2");
        product("P3", "NoMoves", "1", "2", "pc", "0");
        product("P5", "NoStockRow", "1", "1", "pc", "0");
        stock("P1", "12", "4");
        stock("P2", "-3", "0");
        stock("P3", "0", "0");
        stock("Z9", "8", "0");  // a stock row without a product
        //       code  name                qty        price      unit   disc       ret        date
        receipt("P1", "Widget", "0000010", "0000100", "pc", "0000000", "0000000", "20240105", 1);
        receipt("P1", "Widget", "0000005", "0000100", "pc", "0000020", "0000001", "20240106", 2);
        receipt("P1", "Widget", "0000002", "0000050", "pc", "0000000", "0000000", "20240106", 3);
        // Same code and price as receipt 1 but another name, so views grouped by Name keep it
        // apart, while views grouped only by Code and price fold it in.
        receipt("P1", "Widget old name", "0000001", "0000100", "pc", "0000000", "0000000",
                "20240107", 4);
        receipt("P2", "Bolt", "0000003", "0000007", "box", "0000000", "0000000", "20240107", 5);
        // A quantity of 2.5 with no zero padding still sums as a number, giving Bolt 3 + 2.5 =
        // 5.5.
        receipt("P2", "Bolt", "2.5", "0000007", "box", "0000000", "0000000", "20240107", 6);
        //        code  name      qty        price      unit  disc       good ret   bad ret    date
        shipment("P1", "Widget", "0000004", "0000150", "pc", "0000010", "0000001", "0000000",
                 "20240105", 1);
        shipment("P1", "Widget", "0000003", "0000150", "pc", "0000000", "0000000", "0000001",
                 "20240106", 2);
        shipment("P2", "Bolt", "0000010", "0000009", "box", "0000000", "0000000", "0000000",
                 "20240106", 3);
        db->DBCommite();
    }

    void product(const QString& code, const QString& name, const QString& nyuPrice,
                 const QString& syuPrice, const QString& unit, const QString& minimum) {
        TBMaster& m = db->TblMaster();
        const int no = m.AddRecode();
        m.setRec_Code(no, code);
        m.setRec_Name(no, name);
        m.setRec_NyuPrice(no, nyuPrice);
        m.setRec_SyuPrice(no, syuPrice);
        m.setRec_Unit(no, unit);
        // Stock holds the minimum level that the low-stock filter compares ZaikoSuu against.
        m.setRec_Stock(no, minimum);
        // An ASSERT in a void helper returns only from the helper, so SetUp goes on after a failed
        // insert.
        ASSERT_EQ(m.RecodeInsert(no), 0);
    }
    void stock(const QString& code, const QString& qty, const QString& carried) {
        TBZaiko& z = db->TblZaiko();
        const int no = z.AddRecode();
        z.setRec_Code(no, code);
        z.setRec_ZaikoSuu(no, qty);
        z.setRec_KuriSuu(no, carried);
        ASSERT_EQ(z.RecodeInsert(no), 0);
    }
    void receipt(const QString& code, const QString& name, const QString& qty, const QString& price,
                 const QString& unit, const QString& disc, const QString& ret, const QString& date,
                 int n) {
        TBInput& t = db->TblInp();
        const int no = t.AddRecode();
        t.setRec_Code(no, code);
        t.setRec_Name(no, name);
        t.setRec_NyuSuu(no, qty);
        t.setRec_NyuPrice(no, price);
        t.setRec_Unit(no, unit);
        t.setRec_NyuNebiki(no, disc);
        t.setRec_Henkyaku(no, ret);
        t.setRec_NyuDate(no, date);
        // InpDate is the date plus 0900 plus n padded to two digits, e.g. receipt 1 on 20240105
        // gives 20240105090001, the key the refused-statement test updates; shipments use 1000
        // instead.
        t.setRec_InpDate(no, date + QString("0900%1").arg(n, 2, 10, QChar('0')));
        ASSERT_EQ(t.RecodeInsert(no), 0);
    }
    void shipment(const QString& code, const QString& name, const QString& qty,
                  const QString& price, const QString& unit, const QString& disc,
                  const QString& good, const QString& bad, const QString& date, int n) {
        TBOutput& t = db->TblOutp();
        const int no = t.AddRecode();
        t.setRec_Code(no, code);
        t.setRec_Name(no, name);
        t.setRec_SyuSuu(no, qty);
        t.setRec_SyuPrice(no, price);
        t.setRec_Unit(no, unit);
        t.setRec_SyuNebiki(no, disc);
        t.setRec_RHenkyaku(no, good);
        t.setRec_FHenkyaku(no, bad);
        t.setRec_SyuDate(no, date);
        t.setRec_InpDate(no, date + QString("1000%1").arg(n, 2, 10, QChar('0')));
        ASSERT_EQ(t.RecodeInsert(no), 0);
    }
    // Opened in SetUp and used by every helper and test; each view is taken from it by reference.
    std::unique_ptr<DBCtl> db;
};

TEST_F(VwQueryTest, StockListJoinsStockRowsWithTheirProducts) {
    VwZaiko& v = db->ViewZaiko();
    expectSubscriptError([&] { v.rec_Code(1); });       // fresh object: no slot yet
    ASSERT_EQ(v.SelectTB("ORDER BY ZaikoTB.Code"), 3);  // Z9 and P5 have no partner row
    const QStringList row1 = {v.rec_Code(1),     v.rec_Name(1),    v.rec_NyuPrice(1),
                              v.rec_ZaikoSuu(1), v.rec_KuriSuu(1), v.rec_SyuPrice(1),
                              v.rec_Unit(1),     v.rec_Stock(1)};
    EXPECT_EQ(row1, QStringList({"P1", "Widget", "100", "12", "4", "150", "pc", "5"}));
    EXPECT_EQ(v.rec_Code(2) + v.rec_ZaikoSuu(2), "P2-3");
    EXPECT_EQ(v.rec_Code(3) + v.rec_ZaikoSuu(3), "P30");
    // Low-stock filter, as numbers: -3 < 2 only.
    ASSERT_EQ(v.SelectTB("Where CDbl(ZaikoTB.ZaikoSuu) < CDbl(Master.Stock) ORDER BY ZaikoTB.Code"),
              1);
    EXPECT_EQ(v.rec_Code(1), "P2");
    // Like 'p*' matches P1, P2 and P3 regardless of case; the trailing "1" appends them to the one
    // row already loaded, so the count goes 1 + 3 = 4 and then 4 + 3 = 7.
    EXPECT_EQ(v.SelectTB("Where ZaikoTB.Code Like 'p*' ORDER BY ZaikoTB.Code", "1"), 4);
    EXPECT_EQ(v.SelectTB("Where ZaikoTB.Code Like 'p*' ORDER BY ZaikoTB.Code", "1"), 7);
    // The quoted text stays one literal, so no code matches; row 1 then reads empty and row 2
    // throws.
    EXPECT_EQ(v.SelectTB("Where ZaikoTB.Code = '" + SqlText::quote("x' OR '1'='1") + "' "), 0);
    EXPECT_EQ(v.rec_Code(1), "");
    expectSubscriptError([&] { v.rec_Code(2); });
    EXPECT_EQ(v.SelectTB("Where ZaikoTB.Code = 'none' ", "1"), 0);  // appending: count unchanged
}

TEST_F(VwQueryTest, ReceiptTotalsPerCodeNamePriceAndUnit) {
    VwIRInp& v = db->ViewIRInp();
    EXPECT_TRUE(
        VwIRInp::statement("", "").contains("from InpTB  GROUP BY Code, Name, NyuPrice, Unit"));
    // Four groups sorted by name: Bolt at 7, Widget at 50, Widget at 100 and Widget old name at
    // 100, the last kept apart because Name is a grouping column.
    ASSERT_EQ(v.SelectTB("", " ORDER BY Name, Code, NyuPrice"), 4);
    auto row = [&](int i) {
        return QStringList{v.rec_Code(i),      v.rec_Name(i),       v.rec_NyuPrice(i),
                           v.rec_Unit(i),      v.rec_KaneGoukei(i), v.rec_NNebikiGoukei(i),
                           v.rec_HenGoukei(i), v.rec_SuuGoukei(i)};
    };
    // Bolt: 3 + 2.5 received at 7.
    EXPECT_EQ(row(1), QStringList({"P2", "Bolt", "0000007", "box", "38.5", "0", "0", "5.5"}));
    // Receipt 3 alone: 50 * 2 = 100.
    EXPECT_EQ(row(2), QStringList({"P1", "Widget", "0000050", "pc", "100", "0", "0", "2"}));
    // 100 * (10 - 0) - 0 + 100 * (5 - 1) - 20
    EXPECT_EQ(row(3), QStringList({"P1", "Widget", "0000100", "pc", "1380", "20", "1", "15"}));
    EXPECT_EQ(row(4),
              QStringList({"P1", "Widget old name", "0000100", "pc", "100", "0", "0", "1"}));

    // Only receipts 2 and 3 fall on 20240106, and 'p1' still matches code P1, so there are two
    // groups; row 2 is receipt 2 alone: 100 * (5 - 1) - 20 = 380.
    ASSERT_EQ(v.SelectTB("WHERE NyuDate >= '20240106' AND NyuDate <= '20240106' AND Code = 'p1'",
                         " ORDER BY Name, Code, NyuPrice"),
              2);
    EXPECT_EQ(row(2), QStringList({"P1", "Widget", "0000100", "pc", "380", "20", "1", "5"}));
    // The injected OR stays inside the quoted literal, so nothing matches.
    EXPECT_EQ(v.SelectTB("WHERE Code = '" + SqlText::quote("P1' OR ''='") + "'", ""), 0);
}

TEST_F(VwQueryTest, ShipmentTotalsSubtractBothKindsOfReturnsAndTheDiscount) {
    VwIROut& v = db->ViewIROut();
    // Both Widget shipments share code, name and price, so they form one group, and Bolt sorts
    // first.
    ASSERT_EQ(v.SelectTB("", " ORDER BY Name, Code"), 2);
    auto row = [&](int i) {
        return QStringList{v.rec_Code(i),       v.rec_Name(i),          v.rec_SyuPrice(i),
                           v.rec_Unit(i),       v.rec_SNebikiGoukei(i), v.rec_RHenGoukei(i),
                           v.rec_FHenGoukei(i), v.rec_KaneGoukei(i),    v.rec_SuuGoukei(i)};
    };
    // Ten boxes at 9 with nothing returned: 9 * 10 = 90.
    EXPECT_EQ(row(1), QStringList({"P2", "Bolt", "0000009", "box", "0", "0", "0", "90", "10"}));
    // 150 * (4 - 1 - 0) - 10 + 150 * (3 - 0 - 1) - 0
    EXPECT_EQ(row(2), QStringList({"P1", "Widget", "0000150", "pc", "10", "1", "1", "740", "7"}));
    // The 20240106 shipments 2 and 3 are appended after the two rows already loaded, Bolt as row 3
    // and Widget as row 4, for a total of 4.
    ASSERT_EQ(v.SelectTB("WHERE SyuDate >= '20240106' AND SyuDate <= '20240106'",
                         " ORDER BY Name, Code", "1"),
              4);
    // Shipment 2 alone: 150 * (3 - 0 - 1) - 0 = 300.
    EXPECT_EQ(row(4), QStringList({"P1", "Widget", "0000150", "pc", "0", "0", "1", "300", "3"}));
}

TEST_F(VwQueryTest, DetailOfOneProductComesInPriceOrderAndAlwaysReplaces) {
    VwZaiInp& in = db->ViewZaiInp();
    ASSERT_EQ(in.SelectTB(" WHERE Code='P1' ", " ORDER BY Code DESC"), 2);  // order words ignored
    // Grouped by Code and price only, so price 100 folds in receipts 1, 2 and 4 whatever their
    // names: 10 + 5 + 1 = 16 received, 1 returned, 20 discount; price 50, receipt 3 alone, sorts
    // first.
    EXPECT_EQ(in.rec_NyuPrice(1) + "|" + in.rec_SuuGoukei(1) + "|" + in.rec_HenGoukei(1) + "|" +
                  in.rec_NebikiGoukei(1) + "|" + in.rec_Unit(1),
              "0000050|2|0|0|pc");
    EXPECT_EQ(in.rec_NyuPrice(2) + "|" + in.rec_SuuGoukei(2) + "|" + in.rec_HenGoukei(2) + "|" +
                  in.rec_NebikiGoukei(2) + "|" + in.rec_Code(2),
              "0000100|16|1|20|P1");
    EXPECT_EQ(in.SelectTB(" WHERE Code='P3' ", ""), 0);  // a product with no movements
    // With no rows the first slot reads empty instead of throwing.
    EXPECT_EQ(in.rec_NyuPrice(1), "");

    VwZaiOutp& out = db->ViewZaiOutp();
    ASSERT_EQ(out.SelectTB(" WHERE Code='P1' ", ""), 1);
    // Shipments 1 and 2 share price 150: 4 + 3 = 7 shipped, discount 10.
    EXPECT_EQ(out.rec_SyuPrice(1) + "|" + out.rec_SuuGoukei(1) + "|" + out.rec_NebikiGoukei(1) +
                  "|" + out.rec_Unit(1),
              "0000150|7|10|pc");
    EXPECT_EQ(out.SelectTB(" WHERE Code='" + SqlText::quote("x' OR 'a'='a") + "' ", ""), 0);
    ASSERT_EQ(out.SelectTB(" WHERE Code='P2' ", ""), 1);
    // The new search dropped the P1 row, so Kensu counts only P2's one group.
    EXPECT_EQ(out.Kensu(), 1);
}

TEST_F(VwQueryTest, RefusedStatementsLeaveTheBufferAlone) {
    VwIRInp& v = db->ViewIRInp();
    ASSERT_EQ(v.SelectTB("", " ORDER BY Name, Code, NyuPrice"), 4);
    db->setDBErrorMsgFlg(false);
    // The engine refuses the unknown column, and the four rows from before stay loaded.
    EXPECT_EQ(v.SelectTB("WHERE NoSuchColumn = 1", ""), -102);
    EXPECT_EQ(v.Kensu(), 4);
    EXPECT_EQ(v.rec_Code(1), "P2");
    // A DBCtl never given a database file answers -2 instead of running the query.
    DBCtl closed;
    EXPECT_EQ(closed.ViewZaiko().SelectTB(""), -2);
    // A value CDbl cannot read is the engine's error.
    db->SQLData(" UPDATE InpTB SET  NyuSuu =  'ten' WHERE  InpDate = '20240105090001'");
    EXPECT_EQ(db->ViewZaiInp().SelectTB(" WHERE Code='P1' ", ""), -102);
    EXPECT_EQ(db->DBErrorNo(), "3464");
}

TEST_F(VwQueryTest, DoEventFlgPumpsOncePerRowLoaded) {
    int argc = 1;
    char name[] = "storekeep_tests";
    char* argv[] = {name, nullptr};
    // The application object gives the queued calls an event loop to be processed by.
    QCoreApplication app(argc, argv);
    // Each pump runs the call posted before it, which posts the next one.
    int pumps = 0;
    // tick captures itself by reference, so each run posts the same function again and one call is
    // always waiting.
    std::function<void()> tick = [&] {
        ++pumps;
        QMetaObject::invokeMethod(&app, tick, Qt::QueuedConnection);
    };
    VwZaiko& v = db->ViewZaiko();
    // Posted before any select; with the flag off nothing processes it, so the count stays 0.
    QMetaObject::invokeMethod(&app, tick, Qt::QueuedConnection);
    ASSERT_EQ(v.SelectTB("ORDER BY ZaikoTB.Code"), 3);
    EXPECT_EQ(pumps, 0);  // off at creation
    v.setDoEventFlg(true);
    ASSERT_EQ(v.SelectTB("ORDER BY ZaikoTB.Code"), 3);
    // One pump per loaded row: three rows, three runs of tick.
    EXPECT_EQ(pumps, 3);
    ASSERT_EQ(v.SelectTB("Where ZaikoTB.Code = 'P2'"), 1);
    EXPECT_EQ(pumps, 4);  // also for a single row
}

// Each view's text is fixed, with the caller's where text after the table name and the tail after
// GROUP BY; an empty argument still leaves the spaces around it, as in "InpTB  GROUP BY".
TEST(VwStatementTest, StatementsAreTheFixedTextsWithTheCallersTails) {
    EXPECT_EQ(
        VwZaiko::statement("Where ZaikoTB.Code = 'A' "),
        QString(
            "SELECT ZaikoTB.Code, Master.Name, Master.NyuPrice, ZaikoTB.KuriSuu,Master.SyuPrice, "
            "Master.Unit, Master.Stock, ZaikoTB.ZaikoSuu from ZaikoTB INNER JOIN Master ON "
            "ZaikoTB.Code = Master.Code Where ZaikoTB.Code = 'A' "));
    // The amount per group is price times (quantity minus returns) minus discount, summed row by
    // row; CDbl turns the stored text into numbers.
    EXPECT_EQ(
        VwIRInp::statement("", ""),
        QString("SELECT  DISTINCTROW(Name), Code, NyuPrice, Unit, Sum(CDbl(NyuNebiki)) as "
                "NNebikiGoukei, Sum(CDbl(Henkyaku)) as HenGoukei, Sum(CDbl(NyuSuu)) as SuuGoukei, "
                "Sum((CDbl(NyuPrice) * (CDbl(NyuSuu) - CDbl(Henkyaku))) - CDbl(NyuNebiki)) as "
                "KaneGoukei from InpTB  GROUP BY Code, Name, NyuPrice, Unit"));
    EXPECT_EQ(
        VwIROut::statement("W", " ORDER BY Name, Code"),
        QString("SELECT  DISTINCTROW(Name), Code, SyuPrice, Unit, Sum(CDbl(SyuNebiki)) as "
                "SNebikiGoukei, Sum(CDbl(RHenkyaku)) as RHenGoukei, Sum(CDbl(FHenkyaku)) as "
                "FHenGoukei, Sum(CDbl(SyuSuu)) as SuuGoukei, Sum((CDbl(SyuPrice) * (CDbl(SyuSuu) - "
                "CDbl(RHenkyaku) - CDbl(FHenkyaku))) - CDbl(SyuNebiki)) as KaneGoukei from OutTB W "
                "GROUP BY Code, Name, SyuPrice, Unit ORDER BY Name, Code"));
    // The detail views end with their own ORDER BY, which is why ORDER BY Code DESC passed to
    // SelectTB had no effect.
    EXPECT_EQ(VwZaiInp::statement(" WHERE Code='A' "),
              QString("SELECT  DISTINCTROW(NyuPrice), Code, Unit, Sum(CDbl(NyuSuu)) as SuuGoukei, "
                      "Sum(CDbl(Henkyaku)) as HenGoukei, Sum(CDbl(NyuNebiki)) as NebikiGoukei from "
                      "InpTB  WHERE Code='A'  GROUP BY Code, NyuPrice, Unit ORDER BY NyuPrice"));
    EXPECT_EQ(VwZaiOutp::statement(""),
              QString("SELECT  DISTINCTROW(SyuPrice), Code, Unit, Sum(CDbl(SyuSuu)) as SuuGoukei, "
                      "Sum(CDbl(SyuNebiki)) as NebikiGoukei from OutTB  GROUP BY Code, SyuPrice, "
                      "Unit ORDER BY SyuPrice"));
}

}  // namespace
