// Every grid of Main shows its product codes whole: a JAN code and a code of wide letters and
// "-", in the shown font, with room for 13 digits whatever the codes listed.
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "common/FormStyle.h"
#include "main/ListPage.h"
#include "main/MovementPage.h"
#include "main/PeriodBoxes.h"
#include "main/StockPage.h"
#include "platform/SpreadGrid.h"
#include "tests/main/MainWindowFixture.h"
#include "tests/platform/SpreadGridCodeWidth.h"

namespace {

using SpreadGridCodeWidth::kJan;
using SpreadGridCodeWidth::kWide;
using SpreadGridCodeWidth::showsCodesWhole;

// Seeds two products, kJan and kWide, in the master, stock, receiving and shipping tables, each
// dated 2005/03/31 with a stock of 1, so that every page's search lists both codes.
class GridCodeWidthTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
        // n gives each product its own stamp: with n at 0 and then 1, the InpDate reads
        // "20050331100000" for the first product and "20050331100001" for the second.
        int n = 0;
        for (const QString& code : {kJan, kWide}) {
            const QString stamp = QStringLiteral("2005033110000%1").arg(n++);
            insert("Master", {"Code", "Name", "NyuPrice", "SyuPrice", "Unit", "Stock"},
                   {code, "品", "0000100", "0000150", "個", "0"});
            insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {code, "1", "0"});
            insert("InpTB",
                   {"Code", "Name", "NyuSuu", "NyuPrice", "NyuNebiki", "Henkyaku", "NyuDate",
                    "NyuTime", "Unit", "Bikou", "InpDate", "UpdDate"},
                   {code, "品", "0000001", "0000100", "0000000", "0000000", "20050331", "100000",
                    "個", "", stamp, ""});
            insert("OutTB",
                   {"Code", "Name", "SyuSuu", "SyuPrice", "SyuNebiki", "RHenkyaku", "FHenkyaku",
                    "SyuDate", "SyuTime", "Unit", "Bikou", "InpDate", "UpdDate"},
                   {code, "品", "0000001", "0000150", "0000000", "0000000", "0000000", "20050331",
                    "100000", "個", "", stamp, ""});
        }
    }

    // Sets both ends of the period to 2005/03/31, the only day the seeded rows carry, then presses
    // the search button the way the user does.
    static void searchDay(PeriodBoxes& p, QPushButton* search) {
        for (QLineEdit* y : {p.yyyy_F, p.yyyy_T}) y->setText("2005");
        for (QLineEdit* m : {p.mm_F, p.mm_T}) m->setText("03");
        for (QLineEdit* d : {p.dd_F, p.dd_T}) d->setText("31");
        FormStyle::Press(search);
    }

    // Scans rows from 1 to MaxRows and returns the first row whose column `col` reads `text`, or 0
    // when none does; the ASSERT_GT checks below rely on 0 meaning the code is absent.
    static int rowOf(const SpreadGrid& g, int col, const QString& text) {
        for (int row = 1; row <= g.MaxRows(); ++row)
            if (g.GetText(col, row) == text) return row;
        return 0;
    }
};

TEST_F(GridCodeWidthTest, EveryGridShowsItsCodesWhole) {
    struct Case {
        const char* what;
        int page, col;
    };
    // The code sits in column 1 of the receiving, shipping and stock grids and in column 8 of the
    // two list grids.
    const Case cases[] = {
        {"receiving", 0, 1},      {"shipping", 1, 1},      {"stock", 2, 1},
        {"receiving list", 3, 8}, {"shipping list", 4, 8},
    };
    frmMain& f = loadForm();
    showForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.SSTab->setCurrentIndex(c.page);
        QApplication::processEvents();
        // Pages 0 and 1 search by period, page 2 by its code box and pages 3 and 4 by period; the
        // tab is selected and its events handled before the search, so the page being searched is
        // the one shown.
        if (c.page <= 1) {
            MovementPage& m = c.page == 0 ? *f.Nyu : *f.Syu;
            searchDay(*m.period, m.cmdKensaku);
        } else if (c.page == 2) {
            f.Zai->txtZBarCode->setText("*");
            // The "*" code with key 13 (Enter) in code box 2 lists every stock row. The key is
            // passed by reference as a short.
            short key = 13;
            f.CodeBoxKeyPress(2, key);
        } else {
            ListPage& l = c.page == 3 ? *f.NL : *f.SL;
            searchDay(*l.period, l.cmdKensaku);
        }
        SpreadGrid& g = *f.Page(c.page)->Grid();
        const int jan = rowOf(g, c.col, kJan), wide = rowOf(g, c.col, kWide);
        ASSERT_GT(jan, 0);
        ASSERT_GT(wide, 0);
        // The active cell goes off the code column, to column 2 on the pages with codes in column
        // 1 and to column 1 on the lists, so no focus frame is drawn over the cells being
        // measured.
        g.SetActiveCell(c.col == 1 ? 2 : 1, jan);
        EXPECT_TRUE(showsCodesWhole(g, c.col, {jan, wide}));
    }
}

}  // namespace
