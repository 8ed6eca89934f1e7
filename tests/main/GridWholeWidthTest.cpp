// Every grid of Main shows its product codes and units whole: a JAN code and a code of wide
// letters and "-", units of six characters, in the shown font, with room for 13 digits and for
// six full-width characters whatever the codes and units listed.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "common/FormStyle.h"
#include "main/ListPage.h"
#include "main/MovementPage.h"
#include "main/PeriodBoxes.h"
#include "main/StockPage.h"
#include "platform/SpreadGrid.h"
#include "tests/main/MainWindowFixture.h"
#include "tests/platform/SpreadGridWholeWidth.h"

namespace {

using namespace SpreadGridWholeWidth;

// Seeds the JAN code with the full-width unit kUnitWide and the wide-letter code with the mixed
// unit kUnitMixed, so one search on each page lists both codes and both units.
class GridWholeWidthTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
        int n = 0;
        for (const auto& [code, unit] : {std::pair{kJan, kUnitWide}, {kWide, kUnitMixed}}) {
            // The stamp ends in 0 for the first pair and 1 for the second, so the two receiving
            // and shipping rows get different InpDate values.
            const QString stamp = QStringLiteral("2005033110000%1").arg(n++);
            insert("Master", {"Code", "Name", "NyuPrice", "SyuPrice", "Unit", "Stock"},
                   {code, "品", "0000100", "0000150", unit, "0"});
            insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {code, "1", "0"});
            insert("InpTB",
                   {"Code", "Name", "NyuSuu", "NyuPrice", "NyuNebiki", "Henkyaku", "NyuDate",
                    "NyuTime", "Unit", "Bikou", "InpDate", "UpdDate"},
                   {code, "品", "0000001", "0000100", "0000000", "0000000", "20050331", "100000",
                    unit, "", stamp, ""});
            insert("OutTB",
                   {"Code", "Name", "SyuSuu", "SyuPrice", "SyuNebiki", "RHenkyaku", "FHenkyaku",
                    "SyuDate", "SyuTime", "Unit", "Bikou", "InpDate", "UpdDate"},
                   {code, "品", "0000001", "0000150", "0000000", "0000000", "0000000", "20050331",
                    "100000", unit, "", stamp, ""});
        }
    }

    // Fills all six period boxes with 2005/03/31, the day of every seeded row, and presses the
    // search button as a user would.
    static void searchDay(PeriodBoxes& p, QPushButton* search) {
        for (QLineEdit* y : {p.yyyy_F, p.yyyy_T}) y->setText("2005");
        for (QLineEdit* m : {p.mm_F, p.mm_T}) m->setText("03");
        for (QLineEdit* d : {p.dd_F, p.dd_T}) d->setText("31");
        FormStyle::Press(search);
    }

    // Fills the grid of `page` as its search does; `other` picks the page's other view: the
    // stock breakdown, or the lists summed by product.
    void search(frmMain& f, int page, bool other) {
        // The tab is selected and its events handled first, so the search runs on the page that is
        // shown.
        f.SSTab->setCurrentIndex(page);
        QApplication::processEvents();
        if (page <= 1) {
            MovementPage& m = page == 0 ? *f.Nyu : *f.Syu;
            searchDay(*m.period, m.cmdKensaku);
        } else if (page == 2) {
            (other ? f.Zai->optZDetail : f.Zai->optZNormal)->setChecked(true);
            // The stock view option is checked before Enter is sent: `other` picks the breakdown,
            // otherwise the normal view, and the search then fills the view chosen. The "*" code
            // lists every product.
            f.Zai->txtZBarCode->setText("*");
            short key = 13;
            f.CodeBoxKeyPress(2, key);
        } else {
            ListPage& l = page == 3 ? *f.NL : *f.SL;
            // chkSum is set before the search is pressed, so `other` yields the list summed by
            // product and false yields the plain list.
            l.chkSum->setChecked(other);
            searchDay(*l.period, l.cmdKensaku);
        }
    }

    // Returns the first row, counted from 1, whose column `col` reads `text`, or 0 when no row
    // does; a 0 fails the ASSERT_GT checks that follow.
    static int rowOf(const SpreadGrid& g, int col, const QString& text) {
        for (int row = 1; row <= g.MaxRows(); ++row)
            if (g.GetText(col, row) == text) return row;
        return 0;
    }
};

// Runs the plain view of each page. The code column is 1 on the receiving, shipping and stock
// pages and 8 on both lists.
TEST_F(GridWholeWidthTest, EveryGridShowsItsCodesWhole) {
    struct Case {
        const char* what;
        int page, col;
    };
    const Case cases[] = {
        {"receiving", 0, 1},      {"shipping", 1, 1},      {"stock", 2, 1},
        {"receiving list", 3, 8}, {"shipping list", 4, 8},
    };
    frmMain& f = loadForm();
    showForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search(f, c.page, false);
        SpreadGrid& g = *f.Page(c.page)->Grid();
        // The rows are looked up by text because each page sorts its rows in its own way; a code
        // missing from a page stops that case.
        const int jan = rowOf(g, c.col, kJan), wide = rowOf(g, c.col, kWide);
        ASSERT_GT(jan, 0);
        ASSERT_GT(wide, 0);
        g.SetActiveCell(c.col == 1 ? 2 : 1, jan);
        EXPECT_TRUE(showsCodesWhole(g, c.col, {jan, wide}));
    }
}

// The unit column depends on the grid: 10 on receiving and shipping, 8 in both stock views, 11 on
// the receiving list and 12 on the shipping list, in their plain and summed views alike.
TEST_F(GridWholeWidthTest, EveryGridShowsItsUnitsWhole) {
    struct Case {
        const char* what;
        int page, col;
        bool other;
    };
    const Case cases[] = {
        {"receiving", 0, 10, false},
        {"shipping", 1, 10, false},
        {"stock", 2, 8, false},
        {"stock breakdown", 2, 8, true},
        {"receiving list", 3, 11, false},
        {"shipping list", 4, 12, false},
        {"receiving list summed", 3, 11, true},
        {"shipping list summed", 4, 12, true},
    };
    frmMain& f = loadForm();
    showForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search(f, c.page, c.other);
        SpreadGrid& g = *f.Page(c.page)->Grid();
        const int wide = rowOf(g, c.col, kUnitWide), mixed = rowOf(g, c.col, kUnitMixed);
        ASSERT_GT(wide, 0);
        ASSERT_GT(mixed, 0);
        // Column 2 keeps the active cell, and so its focus frame, off every unit column (8 to 12)
        // of these cases.
        g.SetActiveCell(2, wide);
        EXPECT_TRUE(showsUnitsWhole(g, c.col, {wide, mixed}));
    }
}

}  // namespace
