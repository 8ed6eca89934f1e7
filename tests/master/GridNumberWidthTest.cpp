// A stored number wider than its column in the product list is shown whole.
#include "tests/master/MasterFixture.h"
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
