// The voucher grid shows its item codes whole: a JAN code and a code of wide letters and "-",
// in the shown font, with room for 13 digits whatever the codes listed.
#include <gtest/gtest.h>

#include "invoxa/frmVoucher.h"
#include "platform/SpreadGrid.h"
#include "tests/invoxa/VoucherFormTest.h"
#include "tests/platform/SpreadGridWholeWidth.h"

namespace {

using SpreadGridWholeWidth::kJan;
using SpreadGridWholeWidth::kWide;
using SpreadGridWholeWidth::showsCodesWhole;

using GridCodeWidthTest = VoucherFormTest;

TEST_F(GridCodeWidthTest, VoucherGridShowsItsCodesWhole) {
    writeHandoff({kTitles,
                  {kJan, "ボルト", "100", "3", "個", "0", "0", ""},
                  {kWide, "ナット", "100", "3", "個", "0", "0", ""}});
    ASSERT_TRUE(load());
    form->show();
    QApplication::processEvents();
    SpreadGrid& g = *form->Spr_Print;
    ASSERT_EQ(g.GetText(1, 1), kJan);
    ASSERT_EQ(g.GetText(1, 2), kWide);
    g.SetActiveCell(2, 1);
    EXPECT_TRUE(showsCodesWhole(g, 1, {1, 2}));
}

}  // namespace
