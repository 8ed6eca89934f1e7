/*
 * Drives the store from product registration to the stock views through the table and view
 * objects. registerProduct adds a master row and a zero stock row. receive and ship change stock
 * through post and add a movement row. The test then reopens the file and reads the totals back.
 * registerProduct and receive end in a commit, and ship in a commit or a rollback, while post
 * leaves its change in the caller's transaction, so the expected totals follow from the order of
 * calls.
 */
#include "StoreFixture.h"

namespace {

// The whole data store from registration to the stock view: products with a bill of
// materials, receipts and shipments with their stock postings, commit, reopen, read back.
class ScenarioTest : public StoreFixture {
protected:
    // Inserts the master row, then the matching stock row at zero, and commits both together; a
    // failed assertion returns before the commit.
    static void registerProduct(DBCtl& db, const QString& code, const QString& name,
                                const QString& nyuSuu, const QString& nyuPrice,
                                const QString& syuSuu, const QString& syuPrice) {
        const QString stamp = "20240401080000";
        TBMaster& m = db.TblMaster();
        const int no = m.AddRecode();
        // Values follow the setter order below: code, name, an empty kana name, receipt quantity
        // and price, shipment quantity and price, unit, a stock of 0, and the same stamp for input
        // and update.
        const QStringList values = {code,     name, "",  nyuSuu, nyuPrice, syuSuu,
                                    syuPrice, "pc", "0", stamp,  stamp};
        m.setRec_Code(no, values[0]);
        m.setRec_Name(no, values[1]);
        m.setRec_NameKN(no, values[2]);
        m.setRec_NyuSuu(no, values[3]);
        m.setRec_NyuPrice(no, values[4]);
        m.setRec_SyuSuu(no, values[5]);
        m.setRec_SyuPrice(no, values[6]);
        m.setRec_Unit(no, values[7]);
        m.setRec_Stock(no, values[8]);
        m.setRec_InpDate(no, values[9]);
        m.setRec_UpdDate(no, values[10]);
        ASSERT_EQ(m.RecodeInsert(no), 0);
        TBZaiko& z = db.TblZaiko();
        z.AddRecode(1);
        z.setRec_Code(1, code);
        z.setRec_ZaikoSuu(1, "0");
        z.setRec_KuriSuu(1, "0");
        z.setRec_InpDate(1, stamp);
        z.setRec_UpdDate(1, stamp);
        ASSERT_EQ(z.DataUpdate(), 0);
        z.DataClear();
        db.DBCommite();
    }

    // Adds `delta` to the product's stock row, as the posting rule does.
    static void post(DBCtl& db, const QString& code, double delta, const QString& stamp) {
        TBZaiko& z = db.TblZaiko_w();
        // Exactly one stock row must match, so a product registered without its stock row fails
        // here.
        ASSERT_EQ(z.SelectTB("WHERE Code='" + SqlText::quote(code) + "'"), 1);
        // Stock is kept as text, so it is parsed, added to and written back: "0" with a delta of
        // -6 becomes "-6".
        z.setRec_ZaikoSuu(1, QString::number(z.rec_ZaikoSuu(1).toDouble() + delta));
        z.setRec_UpdDate(1, stamp);
        ASSERT_EQ(z.DataUpdate(), 0);
        z.DataClear();
    }

    static void receive(DBCtl& db, const QString& code, const QString& stamp) {
        TBMaster& m = db.TblMaster();
        ASSERT_EQ(m.SelectTB("Where Code = '" + SqlText::quote(code) + "'"), 1);
        // Each receipt moves the master's receipt quantity, and each bill-of-materials link draws
        // quantity times Suuryou from the part: SET1 with 2 and a link of 3 takes 6 from PART.
        const double qty = m.rec_NyuSuu(1).toDouble();
        TBHSeihin& bom = db.TblHSeihin_w();
        const int links = bom.SelectTB("WHERE Code='" + SqlText::quote(code) + "'");
        for (int i = 1; i <= links; ++i)
            post(db, bom.rec_HSeihinCD(i), -qty * bom.rec_Suuryou(i).toDouble(), stamp);
        bom.DataClear();
        post(db, code, qty, stamp);
        TBInput& in = db.TblInp();
        const int no = in.AddRecode();
        in.setRec_Code(no, code);
        in.setRec_Name(no, m.rec_Name(1));
        // Quantity and price are stored zero-padded to seven digits: 2 becomes "0000002" and 500
        // becomes "0000500".
        in.setRec_NyuSuu(no, QString("%1").arg(static_cast<int>(qty), 7, 10, QChar('0')));
        in.setRec_NyuPrice(no, QString("%1").arg(m.rec_NyuPrice(1).toInt(), 7, 10, QChar('0')));
        // The 14-digit stamp splits into an 8-digit date and a 6-digit time: 20240402090000 gives
        // 20240402 and 090000.
        in.setRec_NyuDate(no, stamp.left(8));
        in.setRec_NyuTime(no, stamp.mid(8));
        in.setRec_Unit(no, m.rec_Unit(1));
        in.setRec_NyuNebiki(no, "0000000");
        in.setRec_Henkyaku(no, "0000000");
        in.setRec_InpDate(no, stamp);
        in.setRec_UpdDate(no, stamp);
        ASSERT_EQ(in.RecodeInsert(no), 0);
        db.DBCommite();
    }

    static void ship(DBCtl& db, const QString& code, const QString& stamp, bool commit) {
        TBMaster& m = db.TblMaster_w();
        ASSERT_EQ(m.SelectTB("Where Code = '" + SqlText::quote(code) + "'"), 1);
        // The stock posting shares the transaction with the output row, so the rollback below
        // undoes both.
        post(db, code, -m.rec_SyuSuu(1).toDouble(), stamp);
        TBOutput& out = db.TblOutp();
        const int no = out.AddRecode();
        const QStringList zeros = {"0000000", "0000000", "0000000"};
        out.setRec_Code(no, code);
        out.setRec_Name(no, m.rec_Name(1));
        out.setRec_SyuSuu(no, QString("%1").arg(m.rec_SyuSuu(1).toInt(), 7, 10, QChar('0')));
        out.setRec_SyuPrice(no, QString("%1").arg(m.rec_SyuPrice(1).toInt(), 7, 10, QChar('0')));
        out.setRec_SyuDate(no, stamp.left(8));
        out.setRec_SyuTime(no, stamp.mid(8));
        out.setRec_Unit(no, m.rec_Unit(1));
        out.setRec_SyuNebiki(no, zeros[0]);
        out.setRec_RHenkyaku(no, zeros[1]);
        out.setRec_FHenkyaku(no, zeros[2]);
        out.setRec_InpDate(no, stamp);
        out.setRec_UpdDate(no, stamp);
        ASSERT_EQ(out.RecodeInsert(no), 0);
        if (commit)
            db.DBCommite();
        else
            db.DBRollback();
    }
};

TEST_F(ScenarioTest, MovementsWrittenThroughTablesReadBackThroughQueriesAfterReopen) {
    {
        auto db = openDb();
        registerProduct(*db, "SET1", "Gift set", "2", "500", "1", "800");
        registerProduct(*db, "PART", "Part", "10", "20", "1", "30");
        // One link, so each SET1 received consumes 3 PART.
        TBHSeihin& bom = db->TblHSeihin();
        bom.AddRecode();
        bom.setRec_Code(1, "SET1");
        bom.setRec_Renban(1, "00001");
        bom.setRec_HSeihinCD(1, "PART");
        bom.setRec_Suuryou(1, "3");
        ASSERT_EQ(bom.RecodeInsert(1), 0);
        db->DBCommite();

        receive(*db, "SET1", "20240402090000");
        receive(*db, "set1", "20240402090001");  // codes compare without regard to case
        receive(*db, "PART", "20240402090002");
        ship(*db, "SET1", "20240403100000", true);
        ship(*db, "SET1", "20240403100001", false);  // rolled back: leaves no trace
        db->Class_Terminate();
    }

    // A fresh connection, so the checks below see only what reached the file.
    auto db = openDb();
    EXPECT_EQ(scalar(*db, "PRAGMA integrity_check"), "ok");
    VwZaiko& stock = db->ViewZaiko();
    ASSERT_EQ(stock.SelectTB("ORDER BY ZaikoTB.Code"), 2);
    // PART: +10 received, -2*3 twice for the sets; SET1: +2 twice, -1 shipped.
    EXPECT_EQ(stock.rec_Code(1) + "=" + stock.rec_ZaikoSuu(1), "PART=-2");
    EXPECT_EQ(stock.rec_Code(2) + "=" + stock.rec_ZaikoSuu(2), "SET1=3");

    VwIRInp& in = db->ViewIRInp();
    ASSERT_EQ(in.SelectTB("WHERE NyuDate >= '20240401' AND NyuDate <= '20240430'",
                          " ORDER BY Name, Code"),
              2);
    // Receipts are grouped by name: SET1 received twice at 2 gives 4, and 4 at 500 gives 2000,
    // which counts the receipt keyed "set1" too; PART gives 10 at 20, so 200.
    EXPECT_EQ(in.rec_Name(1) + ":" + in.rec_SuuGoukei(1) + ":" + in.rec_KaneGoukei(1),
              "Gift set:4:2000");
    EXPECT_EQ(in.rec_Name(2) + ":" + in.rec_SuuGoukei(2) + ":" + in.rec_KaneGoukei(2),
              "Part:10:200");

    VwIROut& out = db->ViewIROut();
    ASSERT_EQ(out.SelectTB("", ""), 1);
    // An empty filter reads every shipment, and only the committed one is left: 1 at 800.
    EXPECT_EQ(out.rec_SuuGoukei(1) + ":" + out.rec_KaneGoukei(1), "1:800");

    VwZaiInp& detail = db->ViewZaiInp();
    ASSERT_EQ(detail.SelectTB(" WHERE Code='SET1' ", ""), 1);
    EXPECT_EQ(detail.rec_SuuGoukei(1), "4");
    // One output row, because the rolled-back shipment left none.
    EXPECT_EQ(db->TblOutp_w().GetNum(), 1);
}

}  // namespace
