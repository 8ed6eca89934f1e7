// Numbers wider than the columns the window gives them are shown whole: the stock page's
// breakdown with negative amounts in red bold, and a large unit price on the receiving page.
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "main/MovementPage.h"
#include "main/StockPage.h"
#include "platform/SpreadGrid.h"
#include "tests/main/MainWindowFixture.h"
#include "tests/platform/SpreadGridDesignFit.h"
#include "tests/platform/SpreadGridShownText.h"

namespace {

using SpreadGridShownText::fitsItsColumn;

class GridNumberWidthTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
    }

    // The first row whose column `col` reads `text`, or 0.
    static int rowWith(SpreadGrid& g, int col, const QString& text) {
        for (int r = 1; r <= g.MaxRows(); ++r)
            if (g.GetText(col, r) == text) return r;
        return 0;
    }
};

TEST_F(GridNumberWidthTest, StockBreakdownShowsItsNegativeAmountsWhole) {
    // Carried-over stock -1,234,567 at a receiving price of 5: line ② is worth -6,172,835.
    insert("Master", {"Code", "Name", "NyuPrice", "SyuPrice", "Unit", "Stock"},
           {"A1", "一", "0000005", "0000150", "個", "0"});
    insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {"A1", "1", "-1234567"});
    frmMain& f = loadForm();
    showForm();
    f.SSTab->setCurrentIndex(2);
    StockPage& z = *f.Zai;
    SpreadGrid& g = *z.Sprd_Zai;
    z.txtZBarCode->setText("A1");
    short key = 13;
    f.CodeBoxKeyPress(2, key);
    frmMain::Press(z.optZDetail);
    g.SetActiveCell(1, 1);  // away from the cells checked: no focus frame on them

    const int carried = rowWith(g, 7, "-6,172,835");
    ASSERT_GT(carried, 0);
    g.setRow(carried);
    g.setCol(7);
    EXPECT_TRUE(g.FontBold()) << "negative amounts are red and bold";
    EXPECT_TRUE(fitsItsColumn(g, 7, carried));
    EXPECT_TRUE(fitsItsColumn(g, 3, carried, "-1,234,567"));
    const int consumed = rowWith(g, 7, "-6,172,840");  // ④: -1,234,568 at 5
    ASSERT_GT(consumed, 0);
    EXPECT_TRUE(fitsItsColumn(g, 7, consumed));
}

TEST_F(GridNumberWidthTest, ReceivingPageShowsALargeUnitPriceWhole) {
    insert("InpTB",
           {"Code", "Name", "NyuSuu", "NyuPrice", "NyuNebiki", "Henkyaku", "NyuDate", "NyuTime",
            "Unit", "Bikou", "InpDate", "UpdDate"},
           {"P001", "商品一", "0000005", "1234567", "0000000", "0000000", "20050331", "100000",
            "個", "", "20050331100000", "20050331100000"});
    loadForm();
    showForm();  // the first visit of page 0 searches
    SpreadGrid& g = *m_form->Nyu->Sprd;
    ASSERT_EQ(g.MaxRows(), 1);
    g.SetActiveCell(1, 1);
    EXPECT_TRUE(fitsItsColumn(g, 3, 1, "1,234,567"));
    EXPECT_TRUE(fitsItsColumn(g, 6, 1, "6,172,835"));
    // The date and the time of the reading, whole in the font shown.
    EXPECT_TRUE(fitsItsColumn(g, 12, 1, "2005/03/31"));
    EXPECT_TRUE(fitsItsColumn(g, 13, 1, "10:00:00"));
}

}  // namespace

namespace {

using SpreadGridDesignFit::designWidth;
using SpreadGridDesignFit::fillDesignValues;
using SpreadGridDesignFit::showsAllColumns;

// At the window's own size each grid shows every column, with values as wide as designed and
// rows enough for a vertical scroll bar, and no horizontal one. The shipping grids' designs fit
// the room the window gives them, but their captions and dates shown whole (値引き, 良品返品,
// 不良返品, 出荷時刻, the shipping date) need a little more: those two grids scroll.
TEST_F(GridNumberWidthTest, EachGridShowsAllItsColumnsAtTheWindowSize) {
    struct Case {
        const char* what;
        int page, rows;
        bool fits = true;
    };
    const QList<Case> cases = {
        {"receiving", 0, 80},      {"shipping", 1, 80, false},      {"stock", 2, 80},
        {"receiving list", 3, 80}, {"shipping list", 4, 80, false},
    };
    frmMain& f = loadForm();
    showForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.SSTab->setCurrentIndex(c.page);
        QApplication::processEvents();
        SpreadGrid* g = f.Page(c.page)->Grid();
        ASSERT_NE(g, nullptr);
        fillDesignValues(*g, c.rows);
        EXPECT_LE(designWidth(*g), g->viewport()->width());
        if (c.fits) {
            EXPECT_TRUE(showsAllColumns(*g, c.rows > 10));
        }
    }
}

}  // namespace
