// The voucher grid shows its item codes and units whole: a JAN code and a code of wide letters
// and "-", with room for 13 digits whatever the codes listed; units with room for the six bytes
// the cell takes typed, and longer ones handed over, the column widening to them.
#include <gtest/gtest.h>

#include "invoxa/frmVoucher.h"
#include "platform/SpreadGrid.h"
#include "tests/invoxa/VoucherFormTest.h"
#include "tests/platform/SpreadGridWholeWidth.h"

namespace {

using SpreadGridWholeWidth::kJan;
using SpreadGridWholeWidth::kWide;
using SpreadGridWholeWidth::showsCodesWhole;
using SpreadGridWholeWidth::showsUnitsWhole;

using GridWholeWidthTest = VoucherFormTest;

TEST_F(GridWholeWidthTest, VoucherGridShowsItsCodesWhole) {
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

TEST_F(GridWholeWidthTest, VoucherGridShowsItsUnitsWhole) {
    const struct {
        const char* what;
        QStringList units;
    } cases[] = {
        {"one character", {"個", "m"}},
        {"longer than the six bytes typed", {"カートン", "ケース入り箱"}},
        {"six characters", {"ケース箱箱箱", "ｹｰｽ箱箱ﾎ"}},
        {"eight characters", {"ケース入り大箱箱", "ｹｰｽ入り大箱箱ﾎﾎ"}},
    };
    for (const char* size : {"大", "小"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(size) + " " + c.what);
            setIni({{"Rpt_Opt", "FontPich", size}});
            QList<QStringList> lines = {kTitles};
            for (const QString& unit : c.units)
                lines << QStringList{"P1", "品", "100", "1", unit, "0", "0", ""};
            writeHandoff(lines);
            ASSERT_TRUE(load());
            form->show();
            QApplication::processEvents();
            SpreadGrid& g = *form->Spr_Print;
            for (int row = 1; row <= c.units.size(); ++row)
                ASSERT_EQ(g.GetText(5, row), c.units[row - 1]);
            g.SetActiveCell(2, c.units.size() + 1);
            EXPECT_TRUE(showsUnitsWhole(g, 5, {1, 2}, 3)) << "room for the six bytes typed";
        }
}

}  // namespace
