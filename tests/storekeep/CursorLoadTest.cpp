#include <QCoreApplication>
#include <QTimer>

#include "tests/storekeep/StoreFixture.h"

namespace {

class CursorLoadTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        db = openDb();
    }
    void TearDown() override {
        db.reset();
        StoreFixture::TearDown();
    }
    // A receipt inserted straight into the table, in row order.
    void receipt(const QString& stamp, const QString& qty, const QString& date,
                 const QString& bikou) {
        db->SQLData(
            " INSERT INTO InpTB ( Code , NyuSuu , NyuDate , Bikou , InpDate  ) VALUES ( "
            "'P','" +
            qty + "','" + date + "'," + bikou + ",'" + stamp + "' ) ");
        ASSERT_EQ(db->Status(), 0);
    }
    std::unique_ptr<DBCtl> db;
};

TEST_F(CursorLoadTest, ALoadThatFailsMidwayIsReportedAndLeavesTheBufferAsItWas) {
    int argc = 1;
    char name[] = "storekeep_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    receipt("20240101090001", "0000001", "20240101", "'a'");
    receipt("20240101090002", "0000002", "20240101", "'b'");
    receipt("20240101090003", "ten", "20240101", "'c'");  // CDbl cannot read it
    receipt("20240101090004", "0000004", "20240101", "'d'");
    TBInput& in = db->TblInp();
    ASSERT_EQ(in.SelectTB("WHERE InpDate <= '20240101090002' ORDER BY InpDate"), 2);
    in.setRec_Bikou(1, "edited");

    // No ORDER BY: the engine meets the bad row only after handing out the first two.
    in.setDoEventFlg(true);
    int pumped = 0;
    std::function<void()> tick = [&] {
        ++pumped;
        QTimer::singleShot(0, tick);
    };
    QTimer::singleShot(0, tick);
    for (const QString tuika : {"", "1"}) {
        SCOPED_TRACE(tuika.toStdString());
        pumped = 0;
        EXPECT_EQ(in.SelectTB("WHERE CDbl(NyuSuu) >= 0", tuika), -102);
        EXPECT_GE(pumped, 2) << "rows were read before the error";
        EXPECT_EQ(db->Status(), -102);
        EXPECT_EQ(db->DBErrorNo(), "3464");
        EXPECT_EQ(db->DBCur(), nullptr) << "the cursor is closed";
        EXPECT_EQ(in.Kensu(), 2);
        EXPECT_EQ(in.rec_Bikou(1), "edited");
        EXPECT_EQ(in.rec_UpdFlg(1), "U");
        EXPECT_EQ(in.rec_Bikou(2), "b");
    }
    in.setDoEventFlg(false);
    const QList<QJsonObject> shown = boxes();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0]["text"].toString().startsWith("Error number: 3464\r"));
    EXPECT_EQ(shown[0]["icon"].toString(), "critical");

    db->setDBErrorMsgFlg(false);
    EXPECT_EQ(in.SelectTB("WHERE CDbl(NyuSuu) >= 0"), -102);
    EXPECT_EQ(boxes().size(), 2) << "no box while the flag is off";
    db->SQLData(" UPDATE InpTB SET  NyuSuu =  '0000003' WHERE  InpDate = '20240101090003'");
    EXPECT_EQ(in.SelectTB("WHERE CDbl(NyuSuu) >= 0"), 4);
    EXPECT_EQ(db->Status(), 0);
    EXPECT_EQ(in.rec_NyuSuu(3), "0000003");
}

TEST_F(CursorLoadTest, RepeatedTextsLoadRightAndShareTheirCharacters) {
    struct Row {
        const char *qty, *date, *bikou;  // bikou: an SQL literal
    };
    const Row rows[] = {
        {"0000001", "20240101", "'同じ'"}, {"0000001", "20240101", "'同じ'"},
        {"0000002", "20240101", "NULL"},   {"0000001", "20240102", "''"},
        {"0000001", "20240102", "'同じ'"}, {"000001", "20240102", "'同じ '"},
    };
    int n = 0;
    for (const Row& r : rows)
        receipt(QStringLiteral("202401010900%1").arg(++n, 2, 10, QChar('0')), r.qty, r.date,
                r.bikou);
    TBInput& in = db->TblInp();
    ASSERT_EQ(in.SelectTB("ORDER BY InpDate"), 6);
    const QStringList bikou = {"同じ", "同じ", "", "", "同じ", "同じ "};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(in.rec_NyuSuu(i), QString::fromUtf8(rows[i - 1].qty)) << i;
        EXPECT_EQ(in.rec_NyuDate(i), QString::fromUtf8(rows[i - 1].date)) << i;
        EXPECT_EQ(in.rec_Bikou(i), bikou[i - 1]) << i;
        EXPECT_EQ(in.rec_Code(i), "P");
    }
    EXPECT_EQ(in.rec_NyuDate(1).constData(), in.rec_NyuDate(2).constData());
    EXPECT_EQ(in.rec_Bikou(1).constData(), in.rec_Bikou(2).constData());
    // A shared text changed in one row leaves the other alone.
    in.setRec_NyuDate(1, "20240301");
    EXPECT_EQ(in.rec_NyuDate(2), "20240101");
}

}  // namespace
