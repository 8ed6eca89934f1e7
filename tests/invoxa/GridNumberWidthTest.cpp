// The voucher grid shows numbers wider than its columns whole: a unit price of 2,345,678, its
// amount with tax, and the negative discount line.
#include <gtest/gtest.h>

#include <QDir>

#include "common/HandoffCsv.h"
#include "invoxa/PrintMain.h"
#include "invoxa/frmVoucher.h"
#include "platform/SpreadGrid.h"
#include "settings/IniFile.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "tests/common/CommonTestSupport.h"
#include "tests/platform/SpreadGridShownText.h"

namespace {

using SpreadGridShownText::fitsItsColumn;

class GridNumberWidthTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReleaseSettings();
        orv = QDir(env.path()).filePath("orv");
        QDir().mkpath(orv + "/exe");
        QDir().mkpath(orv + "/Ini");
        env.writeSystemIni("[FileName]\r\nORVPATH=" + orv + "\r\n");
        IniFile ini(orv + "/Ini/OrvPrint.ini");
        ini.putIniString("Rpt_Tax", "ParTax", "5");
        ini.putIniString("Rpt_Tax", "MathTax", "0");
        g_RptIniFileIO().setPath(orv + "/Ini");
    }
    void TearDown() override {
        form.reset();
        ReleaseSettings();
    }

    TestEnvironment env;
    QString orv;
    std::unique_ptr<frmVoucher> form;
};

TEST_F(GridNumberWidthTest, VoucherGridShowsWideNumbersWhole) {
    ASSERT_TRUE(HandoffCsv::write(
                    orv + "/exe/FileCsv.csv",
                    {{"品番", "商品名", "出荷単価", "個数", "単位", "値引", "合計(税込)", "備考"},
                     {"A001", "ボルト", "2345678", "3", "個", "1234567", "0", ""}})
                    .ok());
    form = std::make_unique<frmVoucher>();
    ASSERT_TRUE(form->Form_Load());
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

}  // namespace
