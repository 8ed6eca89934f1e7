// A stored number wider than its column in the product list is shown whole.
#include "tests/master/MasterFixture.h"
#include "tests/platform/SpreadGridDesignFit.h"
#include "tests/platform/SpreadGridShownText.h"

namespace {

using SpreadGridShownText::fitsItsColumn;

class GridNumberWidthTest : public MasterFixture {};

TEST_F(GridNumberWidthTest, ProductListShowsWideNumbersWhole) {
    insert("Master", {"Code", "Name", "NyuSuu", "NyuPrice", "SyuSuu", "SyuPrice", "Unit", "Stock"},
           {"P1", "一", "1", "12345678901234", "1", "150", "個", "-1234567890"});
    insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {"P1", "0", "0"});
    showForm();
    enter(0, QStringLiteral("*"));
    SpreadGrid& g = *list(frmMaster::Products).Sprd;
    ASSERT_EQ(g.GetText(1, 1), "P1");
    g.SetActiveCell(1, 1);
    EXPECT_TRUE(fitsItsColumn(g, 3, 1, "12345678901234"));
    EXPECT_TRUE(fitsItsColumn(g, 7, 1, "-1234567890"));
}

}  // namespace

namespace {

using SpreadGridDesignFit::designWidth;
using SpreadGridDesignFit::fillDesignValues;
using SpreadGridDesignFit::showsAllColumns;

// At the window's own size, each grid whose design fits its place shows every column with
// values as wide as designed, a vertical scroll bar and no horizontal one. The partners' list
// was drawn wider than the window and scrolls.
TEST_F(GridNumberWidthTest, EachListShowsAllItsColumnsAtTheWindowSize) {
    struct Case {
        const char* what;
        int page;
        bool designFits;
    };
    const QList<Case> cases = {
        {"products", frmMaster::Products, true},
        {"bill of materials", frmMaster::Han, true},
        {"staff users", frmMaster::Staff, true},
        {"partners", frmMaster::Partners, false},
    };
    frmMaster& f = showForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.SSTab_mas->setCurrentIndex(c.page);
        QApplication::processEvents();
        auto* g = qobject_cast<SpreadGrid*>(f.page(c.page)->Grid());
        ASSERT_NE(g, nullptr);
        fillDesignValues(*g, 60);
        EXPECT_EQ(designWidth(*g) <= g->viewport()->width(), c.designFits)
            << designWidth(*g) << " px of design in " << g->viewport()->width();
        if (c.designFits) {
            EXPECT_TRUE(showsAllColumns(*g));
        }
    }
}

}  // namespace
