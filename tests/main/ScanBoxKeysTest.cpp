// A scan whose box the user closes with quick further presses of Enter: the presses go with the
// box, on every page, so the scan stores one movement and opens one box.
#include <QLineEdit>
#include <QTabWidget>

#include "MainWindowFixture.h"
#include "main/ScanInterpreter.h"
#include "platform/SpreadGrid.h"
#include "tests/TypedKeys.h"

class ScanBoxKeysTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        qunsetenv("ORV_MSGBOX_LOG");  // real boxes, closed by the keys
        // The clock moves to its next second as soon as something waits for it.
        Clock::setStepped(QDateTime(QDate(2005, 4, 1), QTime(9, 0, 0)));
        openDatabase();
        addBaseData();
        addProduct("Z001", "無在庫品");  // no stock row: a shipment goes below zero
        addProduct("L001", "少在庫品");
        g_DBCtl->SQLData("UPDATE Master SET Stock = '5' WHERE Code = 'L001'");
        g_DBCtl->DBCommite();
        insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {"L001", "3", "0"});
        addProduct("K001", "組立品");  // its component Z001 goes below zero on a receipt
        insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"},
               {"K001", "00001", "Z001", "1"});
        loadForm();
        showForm();
    }

    frmMain& f() { return *m_form; }

    void settle() { settleWindow(f()); }

    QStringList scanClosedByTriplePress(const QString& scan) {
        m_time += 100000;
        return closedByTriplePress(f(), m_time, [&] { f().Interpreter().BarCodeSyori(scan); });
    }

    QString count(const char* table) {
        g_DBCtl->CurOpen(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
        const QString n = g_DBCtl->DBCur()->Field(QStringLiteral("N"));
        g_DBCtl->CurClose();
        return n;
    }

    ulong m_time = 0;
};

TEST_F(ScanBoxKeysTest, QuickPressesAfterAScanBoxRecordNothingMore) {
    struct Case {
        int page;
        const char* scan;
        const char* box;          // the end of its title
        int receipts, shipments;  // stored by the scan
    };
    const Case cases[] = {
        {1, "Z001", " 在庫不足", 0, 1},           {1, "L001", " 最低在庫数 未満", 0, 1},
        {0, "K001", " 在庫不足", 1, 0},           {0, "NOSUCH", "商品 未登録エラー", 0, 0},
        {1, "NOSUCH", "商品 未登録エラー", 0, 0}, {2, "NOSUCH", "商品 未登録エラー", 0, 0},
        {3, "NOSUCH", "商品 未登録エラー", 0, 0}, {4, "NOSUCH", "商品 未登録エラー", 0, 0},
    };
    for (const Case& c : cases) {
        f().Interpreter().BarCodeSyori(QStringLiteral("[%1]").arg(c.page));
        settle();
        const QString inp = count("InpTB"), out = count("OutTB");
        const QStringList boxes = scanClosedByTriplePress(QString::fromUtf8(c.scan));
        const std::string what = std::string(c.scan) + " on page " + std::to_string(c.page);
        EXPECT_EQ(boxes.size(), 1) << what << ": " << boxes.join(" / ").toStdString();
        if (!boxes.isEmpty()) {
            EXPECT_TRUE(boxes[0].endsWith(QString::fromUtf8(c.box))) << what;
        }
        EXPECT_EQ(count("InpTB").toInt() - inp.toInt(), c.receipts) << what;
        EXPECT_EQ(count("OutTB").toInt() - out.toInt(), c.shipments) << what;
    }
}

TEST_F(ScanBoxKeysTest, QuickPressesAfterARefusedPeriodSearchNothingMore) {
    f().Interpreter().BarCodeSyori(QStringLiteral("[1]"));
    settle();
    f().Syu->period->yyyy_F->setText(QStringLiteral("2099"));
    const QStringList boxes = scanClosedByTriplePress(QStringLiteral("[E]"));
    EXPECT_EQ(boxes.size(), 1) << boxes.join(" / ").toStdString();
}
