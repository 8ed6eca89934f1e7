// The voucher grid shows numbers wider than its columns whole: a unit price of 2,345,678, its
// amount with tax, and the negative discount line.
#include <gtest/gtest.h>

#include "invoxa/frmVoucher.h"
#include "platform/SpreadGrid.h"
#include "tests/common/CommonTestSupport.h"
#include "tests/invoxa/VoucherFormTest.h"
#include "tests/platform/SpreadGridDesignFit.h"
#include "tests/platform/SpreadGridShownText.h"

namespace {

using SpreadGridShownText::fitsItsColumn;

using GridNumberWidthTest = VoucherFormTest;

TEST_F(GridNumberWidthTest, VoucherGridShowsWideNumbersWhole) {
    writeHandoff({kTitles, {"A001", "ボルト", "2345678", "3", "個", "1234567", "0", ""}});
    ASSERT_TRUE(load());
    form->show();
    QApplication::processEvents();
    SpreadGrid& g = *form->Spr_Print;
    ASSERT_EQ(g.MaxRows(), 2);  // the item and its discount line
    g.SetActiveCell(1, 1);
    EXPECT_TRUE(fitsItsColumn(g, 3, 1, "2,345,678"));
    EXPECT_TRUE(fitsItsColumn(g, 7, 1)) << "the amount with tax";
    EXPECT_TRUE(g.GetText(7, 2).startsWith('-')) << g.GetText(7, 2).toStdString();
    EXPECT_TRUE(fitsItsColumn(g, 7, 2)) << "the discount line";
}

// At the window's own size the voucher grid shows every column, with a vertical scroll bar.
TEST_F(GridNumberWidthTest, VoucherGridShowsAllItsColumnsAtTheWindowSize) {
    writeHandoff({kTitles, {"A001", "ボルト", "1", "3", "個", "0", "0", ""}});
    ASSERT_TRUE(load());
    form->show();
    QApplication::processEvents();
    SpreadGrid& g = *form->Spr_Print;
    SpreadGridDesignFit::fillDesignValues(g, 40);
    EXPECT_LE(SpreadGridDesignFit::designWidth(g), g.viewport()->width());
    EXPECT_TRUE(SpreadGridDesignFit::showsAllColumns(g));
}

// Lines enough for the vertical scroll bar, each with an amount of ten digits: 備考 stays whole.
TEST_F(GridNumberWidthTest, RemarksStayWholeBesideTheScrollBarWithTenDigitAmounts) {
    QList<QStringList> lines{kTitles};
    for (int i = 1; i <= 8; ++i)
        lines << QStringList{
            QStringLiteral("A%1").arg(i), "ボルト", "999999999", "10", "個", "0", "0", "備考"};
    writeHandoff(lines);
    ASSERT_TRUE(load());
    form->show();
    QApplication::processEvents();
    SpreadGrid& g = *form->Spr_Print;
    ASSERT_GE(g.MaxRows(), 8);
    EXPECT_TRUE(g.GetText(7, 1).remove(',').length() >= 10) << g.GetText(7, 1).toStdString();
    EXPECT_TRUE(SpreadGridDesignFit::showsAllColumns(g));
}

}  // namespace
