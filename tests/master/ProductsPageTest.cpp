// The products page on the list-page engine: registration with its stock row, the duplicate
// and empty-cell refusals, edits held until the update, delete with its questions, sort.
#include "tests/master/MasterFixture.h"

#include <QLineEdit>

namespace {

class ProductsPageTest : public MasterFixture {
protected:
    ListPage& page() { return list(frmMaster::Products); }
    SpreadGrid& grid() { return *page().Sprd; }
    int rows() { return grid().MaxRows(); }

    // Types a whole product into the entry row and ticks its print box, as the user does.
    void typeEntry(const QStringList& cells) {
        const int row = rows();
        for (int c = 0; c < cells.size(); ++c) grid().SetText(c + 1, row, cells[c]);
        grid().SetText(9, row, QStringLiteral("0"));
        page().Sprd_Change(9, row);
    }
};

TEST_F(ProductsPageTest, RegistersProductAndStockRowInOneCommit) {
    showForm();
    enter(0, QStringLiteral("NEW1"));
    EXPECT_EQ(grid().GetText(1, rows()), QStringLiteral("NEW1"));
    EXPECT_EQ(grid().ActiveCol(), 2);
    EXPECT_EQ(count("Master"), 0);  // nothing stored before the print box changes

    typeEntry({"NEW1", "りんご", "100", "2", "150", "3", "5", "個"});
    EXPECT_EQ(boxTitles(), QStringList());
    EXPECT_EQ(value("SELECT Name||'|'||NyuPrice||'|'||NyuSuu||'|'||SyuPrice||'|'||SyuSuu||'|'||"
                    "Stock||'|'||Unit FROM Master WHERE Code='NEW1'"),
              QStringLiteral("りんご|100|2|150|3|5|個"));
    EXPECT_EQ(value("SELECT ZaikoSuu||'|'||KuriSuu FROM ZaikoTB WHERE Code='NEW1'"),
              QStringLiteral("0|0"));
    EXPECT_EQ(
        value("SELECT Master.InpDate = ZaikoTB.InpDate FROM Master JOIN ZaikoTB USING (Code)"),
        QStringLiteral("1"));
    // The registered row keeps its place with its buffer number and a fresh entry row follows.
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(grid().GetText(10, 1), QStringLiteral("1"));
    EXPECT_TRUE(grid().isCellLocked(1, 1));
    EXPECT_FALSE(grid().isCellLocked(1, 2));
    EXPECT_EQ(g_DBCtl->TblMaster().Kensu(), 1);
}
}  // namespace
