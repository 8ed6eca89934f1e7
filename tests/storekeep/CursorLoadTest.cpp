#include <QCoreApplication>
#include <QTimer>
#include <cerrno>

#include "storekeep/EngineError.h"
#include "storekeep/WriteTurn.h"
#include "tests/FailingWrites.h"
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
    // Counts the event loop's turns in m_pumped from now on: a load with events pumps once a row.
    void countPumps() {
        m_tick = [this] {
            ++m_pumped;
            QTimer::singleShot(0, m_tick);
        };
        QTimer::singleShot(0, m_tick);
    }
    std::unique_ptr<DBCtl> db;
    int m_pumped = 0;
    std::function<void()> m_tick;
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
    countPumps();
    for (const QString tuika : {"", "1"}) {
        SCOPED_TRACE(tuika.toStdString());
        m_pumped = 0;
        EXPECT_EQ(in.SelectTB("WHERE CDbl(NyuSuu) >= 0", tuika), -102);
        EXPECT_GE(m_pumped, 2) << "rows were read before the error";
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

// A read of the write turn that must spill the unit's pages to a failing disk after its first
// rows: the engine rolls the unit back and leaves its transaction. The load says so, the
// connection notes the disk's error as its last failure and is back in a transaction (the unit
// told as lost at its commit), and once the disk heals the next unit is stored. A later step
// that fails for no file names no system error of the earlier failure.
TEST_F(CursorLoadTest, AStepAFailingDiskRefusesLeavesTheConnectionInATransactionNamingTheDisk) {
    int argc = 1;
    char name[] = "storekeep_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    db->setDBErrorMsgFlg(false);
    receipt("20240101090000", "0000001", "20240101", "'a'");
    db->DBCommite();
    ASSERT_FALSE(WriteTurn::take(*db).isSet());
    db->SQLData("PRAGMA cache_size=2");
    for (int i = 1; i <= 200; ++i)
        receipt(QStringLiteral("20240102%1").arg(i, 6, 10, QChar(u'0')), "0000001", "20240102",
                "'" + QString(300, QChar(u'x')) + "'");
    // The first rows' pages stay in the cache; the later ones must be read in.
    db->SQLData("UPDATE InpTB SET Bikou = 'b' WHERE InpDate = '20240101090000'");
    ASSERT_EQ(db->Status(), 0);
    ASSERT_TRUE(db->holdsWriteLock());

    FailingWrites faults(dbPath);
    faults.fail();
    TBInput& in = db->TblInp();
    in.setDoEventFlg(true);
    countPumps();
    EXPECT_EQ(in.SelectTB(""), -102);  // in row order, no sort before the first row
    in.setDoEventFlg(false);
    EXPECT_GE(m_pumped, 2) << "rows were read before the error";
    EXPECT_GT(faults.failed(), 0);
    EXPECT_EQ(db->DBErrorNo(), "3043");
    EXPECT_EQ(db->failedErrno(), EIO);
    EXPECT_TRUE(db->inTransaction());
    EXPECT_EQ(WriteTurn::commit(*db).number, EngineErr::DiskError);
    EXPECT_TRUE(db->inTransaction());

    faults.heal();
    ASSERT_FALSE(WriteTurn::take(*db).isSet());
    EXPECT_EQ(scalar(*db, "SELECT group_concat(Bikou) FROM InpTB"), "a");
    receipt("20240103090000", "ten", "20240103", "'c'");
    EXPECT_FALSE(WriteTurn::commit(*db).isSet());
    EXPECT_EQ(in.SelectTB("WHERE CDbl(NyuSuu) >= 0 ORDER BY InpDate"), -102);
    EXPECT_EQ(db->DBErrorNo(), "3464");
    EXPECT_EQ(db->failedErrno(), 0);
    EXPECT_TRUE(db->inTransaction());
}

}  // namespace
