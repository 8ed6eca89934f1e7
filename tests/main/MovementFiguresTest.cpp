// Stored figures the grids cannot show as plain whole numbers (decimals, values beyond a
// cell's range, text that is no number), through the real pages: each shows as what it is,
// and saving a row whose quantity the user never touched leaves the stock where it was.
#include <QTabWidget>

#include "MainWindowFixture.h"
#include "main/MovementUpdate.h"
#include "platform/SpreadGrid.h"
#include "storekeep/TBTable.h"
#include "tests/BoxWatch.h"
#include "tests/common/KeyTestSupport.h"

namespace {

constexpr const char* kOver = "（桁落ち）";

struct Stored {
    const char* name;
    bool shipping;
    const char* price;
    const char* suu;
    // What the grid shows: price, quantity, amount; and whether the price cell takes edits.
    const char* shownPrice;
    const char* shownSuu;
    const char* shownAmount;
    bool priceEditable;
};

const Stored kStored[] = {
    {"half a unit", false, "0000100", "0000000.5", "100", "0.5", "50", true},
    {"two decimals", false, "0000100", "0000001.49", "100", "1.49", "149", true},
    {"a shipment of 2.5", true, "0000100", "0000002.5", "100", "2.5", "250", true},
    {"the smallest 64-bit price", false, "-9223372036854775808", "0000005", kOver, "5", kOver,
     false},
    {"a quantity beyond the cell", false, "0000100", "99999999999999999999", "100", kOver, kOver,
     true},
    {"a quantity that is no number", true, "0000100", "abc", "100", "abc", "", true},
    {"ten decimals", false, "0000001", "0000000.0000000001", "1", "0.0000000001", "0", true},
};

class MovementFiguresTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
    }

    // One product per case, stock 10, with one stored movement of the case's figures.
    void addCases() {
        int k = 0;
        for (const Stored& s : kStored) {
            const QString code = codeOf(k);
            const QString stamp = QStringLiteral("200503311000%1").arg(k++, 2, 10, QChar(u'0'));
            insert("Master", {"Code", "Name", "NyuSuu", "SyuSuu", "Stock"},
                   {code, s.name, "1", "1", "0"});
            insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {code, "10", "0"});
            if (s.shipping)
                insert("OutTB",
                       {"Code", "Name", "SyuSuu", "SyuPrice", "SyuNebiki", "RHenkyaku", "FHenkyaku",
                        "SyuDate", "SyuTime", "InpDate", "UpdDate"},
                       {code, s.name, s.suu, s.price, "0000000", "0000000", "0000000",
                        stamp.left(8), stamp.mid(8), stamp, stamp});
            else
                insert("InpTB",
                       {"Code", "Name", "NyuSuu", "NyuPrice", "NyuNebiki", "Henkyaku", "NyuDate",
                        "NyuTime", "InpDate", "UpdDate"},
                       {code, s.name, s.suu, s.price, "0000000", "0000000", stamp.left(8),
                        stamp.mid(8), stamp, stamp});
        }
        g_DBCtl->DBCommite();
    }
    static QString codeOf(int k) { return QStringLiteral("F%1").arg(k); }

    MovementPage& page(bool shipping) { return shipping ? *m_form->Syu : *m_form->Nyu; }
    int rowOf(MovementPage& p, const QString& code) {
        for (int r = 1; r <= p.Sprd->MaxRows(); ++r)
            if (p.Sprd->GetText(1, r) == code) return r;
        return 0;
    }
    void userEdit(MovementPage& p, int col, int row, const QString& text) {
        p.Sprd->SetText(col, row, text);
        p.Sprd_Change(col, row);
    }
    void answers(const char* list) {
        qputenv("ORV_MSGBOX_ANSWERS", list);
        MsgBoxResetAnswers();
    }
    QString committed(const QString& sql) {
        TBZaiko& z = g_DBCtl->TblZaiko();
        z.SelectTB(sql);
        return z.Kensu() ? z.rec_ZaikoSuu(1) : QStringLiteral("<none>");
    }
    QString stockOf(const QString& code) { return committed("WHERE Code='" + code + "'"); }
};

TEST_F(MovementFiguresTest, EachStoredFigureShowsAsWhatItIs) {
    addCases();
    loadForm();
    showForm();
    m_form->SSTab->setCurrentIndex(1);  // the first visit searches
    for (int k = 0; k < static_cast<int>(std::size(kStored)); ++k) {
        const Stored& s = kStored[k];
        SpreadGrid& g = *page(s.shipping).Sprd;
        const int r = rowOf(page(s.shipping), codeOf(k));
        ASSERT_GT(r, 0) << s.name;
        EXPECT_EQ(g.GetText(3, r), s.shownPrice) << s.name;
        EXPECT_EQ(g.GetText(4, r), s.shownSuu) << s.name;
        EXPECT_EQ(g.GetText(6, r), s.shownAmount) << s.name;
        EXPECT_EQ(!g.isCellLocked(3, r), s.priceEditable) << s.name;
        // A quantity the cell cannot hold is not offered for editing either.
        const bool plainSuu = QString(s.shownSuu) != kOver && QString(s.shownSuu) != "abc" &&
                              QString(s.shownSuu) != "0.0000000001";
        EXPECT_EQ(!g.isCellLocked(4, r), plainSuu) << s.name;
    }
}

TEST_F(MovementFiguresTest, SavingRowsWhoseQuantityWasNotTouchedKeepsEveryStock) {
    addCases();
    loadForm();
    showForm();
    m_form->SSTab->setCurrentIndex(1);
    for (int round = 1; round <= 3; ++round) {
        for (int k = 0; k < static_cast<int>(std::size(kStored)); ++k) {
            const Stored& s = kStored[k];
            MovementPage& p = page(s.shipping);
            const int r = rowOf(p, codeOf(k));
            // Only the price (or, where it is read-only, the discount) is edited.
            userEdit(p, s.priceEditable ? 3 : 5, r, QString::number(100 + round));
        }
        answers("yes,ok,yes,ok");
        for (bool shipping : {false, true}) {
            const size_t before = boxes().size();
            EXPECT_TRUE(page(shipping).cmdKousin_Click()) << round;
            ASSERT_EQ(boxes().size(), before + 2) << round;
            EXPECT_EQ(boxes().back().title, "更新の完了") << round;
        }
        for (int k = 0; k < static_cast<int>(std::size(kStored)); ++k)
            EXPECT_EQ(stockOf(codeOf(k)), "10") << kStored[k].name << ", round " << round;
    }
    // The untouched figures were written back as stored.
    TBInput& t = g_DBCtl->TblInp_w();
    t.SelectTB(QStringLiteral("WHERE Code='F3'"), QString());
    ASSERT_EQ(t.Kensu(), 1);
    EXPECT_EQ(t.rec_NyuPrice(1), "-9223372036854775808");
    EXPECT_EQ(t.rec_NyuNebiki(1), "0000103");
    t.SelectTB(QStringLiteral("WHERE Code='F0'"), QString());
    EXPECT_EQ(t.rec_NyuSuu(1), "0000000.5");
    EXPECT_EQ(t.rec_NyuPrice(1), "0000103");
}

TEST_F(MovementFiguresTest, AChangedDecimalQuantityMovesTheStockByTheExactDifference) {
    addCases();
    loadForm();
    showForm();
    MovementPage& nyu = page(false);
    const int half = rowOf(nyu, "F0");
    userEdit(nyu, 4, half, "2");
    EXPECT_EQ(nyu.Sprd->GetText(6, half), "200");
    answers("yes");
    EXPECT_TRUE(nyu.cmdKousin_Click());
    EXPECT_EQ(stockOf("F0"), "11.5");
    // The new stored quantity is whole: the cell shows it so.
    EXPECT_EQ(nyu.Sprd->GetText(4, half), "2");
    EXPECT_EQ(nyu.Sprd->GetText(16, half), "2");
}

// A scanned product of decimal figures whose scan opens a stock warning: while the box is open
// the new row 1 already reads the figures stored, as it does after the box.
TEST_F(MovementFiguresTest, ANewRowShowsItsStoredFiguresWhileAWarningIsOpen) {
    const struct {
        const char* name;
        bool shipping;
        const char* stock;    // of the scanned product (shipping) or its component (receiving)
        const char* minimum;  // of the same
        const char* title;
    } cases[] = {
        {"shipping below zero", true, "0", "0", " 在庫不足"},
        {"shipping below the minimum", true, "3", "5", " 最低在庫数 未満"},
        {"a component below zero", false, "0", "0", " 在庫不足"},
    };
    insert("Master", {"Code", "Name", "NyuPrice", "NyuSuu", "SyuPrice", "SyuSuu", "Stock", "Unit"},
           {"D001", "小数品", "99.5", "1.5", "99.5", "1.5", "0", "個"});
    insert("Master", {"Code", "Name", "NyuSuu", "SyuSuu", "Stock"},
           {"B001", "部品", "1", "1", "0"});
    insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"D001", "00001", "B001", "1"});
    insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {"D001", "0", "0"});
    insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {"B001", "0", "0"});
    g_DBCtl->DBCommite();
    loadForm();
    showForm();
    Clock::setRunningFrom(Clock::parseStamp("20050331100000"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovementPage& p = page(c.shipping);
        m_form->SSTab->setCurrentIndex(c.shipping ? 1 : 0);
        QApplication::processEvents();
        const QString warned = c.shipping ? "D001" : "B001";
        g_DBCtl->SQLData("UPDATE ZaikoTB SET ZaikoSuu='" + QString(c.stock) + "' WHERE Code='" +
                         warned + "'");
        g_DBCtl->SQLData("UPDATE Master SET Stock='" + QString(c.minimum) + "' WHERE Code='" +
                         warned + "'");
        g_DBCtl->DBCommite();
        QStringList atBox;
        QStringList titles;
        BoxWatch watch(g_DBCtl->dbName(), [&](const QString& title) {
            titles << title;
            for (int col = 1; col <= 15; ++col) atBox << p.Sprd->GetText(col, 1);
        });
        // Each scan waits for the window to be let go after the one before.
        ASSERT_TRUE(keytest::pumpUntil([&] { return m_form->isEnabled(); }));
        p.txtBarCode->setText("D001");
        short enter = 13;
        p.txtBarCode_KeyPress(enter);
        ASSERT_EQ(titles, QStringList{c.title});
        QStringList after;
        for (int col = 1; col <= 15; ++col) after << p.Sprd->GetText(col, 1);
        EXPECT_EQ(atBox, after);
        EXPECT_EQ(after[0], "D001");
        EXPECT_EQ(after[2], "99.5");
        EXPECT_EQ(after[3], "1.5");
    }
}

}  // namespace
