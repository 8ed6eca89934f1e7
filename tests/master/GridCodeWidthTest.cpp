// Every list of Master shows its codes whole: a JAN code and a code of wide letters and "-",
// in the shown font, with room for 13 digits whatever the codes listed.
#include "master/HanPage.h"
#include "tests/master/MasterFixture.h"
#include "tests/platform/SpreadGridCodeWidth.h"

namespace {

using SpreadGridCodeWidth::kJan;
using SpreadGridCodeWidth::kWide;
using SpreadGridCodeWidth::showsCodesWhole;

class GridCodeWidthTest : public MasterFixture {};

// Scans the data rows 1 to MaxRows for the first whose cell in `col` equals `text` exactly. It
// returns 0 when none matches, and the ASSERT_GT checks below turn that into a failure.
int rowOf(const SpreadGrid& g, int col, const QString& text) {
    for (int row = 1; row <= g.MaxRows(); ++row)
        if (g.GetText(col, row) == text) return row;
    return 0;
}

TEST_F(GridCodeWidthTest, EveryListShowsItsCodesWhole) {
    addProduct("SET", "組品");
    // Each code goes into the products, partners (KokyakuTB) and staff (UsrTB) tables, so three of
    // the four lists hold both codes.
    for (const QString& code : {kJan, kWide}) {
        addProduct(code, "品");
        insert("KokyakuTB", {"Code", "Name"}, {code, "得意先"});
        insert("UsrTB", {"Code", "Name"}, {code, "担当"});
    }
    // The bill of materials lists the components of SET, so both codes are linked under it as
    // 00001 and 00002. That is why its case looks in column 2, not 1.
    insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"SET", "00001", kJan, "1"});
    insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"SET", "00002", kWide, "1"});
    struct Case {
        const char* what;
        int page;
        int col;
    };
    const Case cases[] = {
        {"products", frmMaster::Products, 1},
        {"partners", frmMaster::Partners, 1},
        {"staff users", frmMaster::Staff, 1},
        {"bill of materials", frmMaster::Han, 2},
    };
    frmMaster& f = showForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.SSTab_mas->setCurrentIndex(c.page);
        QApplication::processEvents();
        // The Han page is filled by putting SET in its code box and passing key 13, a carriage
        // return, by reference. The other pages are searched with "*".
        if (c.page == frmMaster::Han) {
            auto& han = *static_cast<HanPage*>(f.page(c.page));
            han.txtbarhan->setText("SET");
            short key = 13;
            han.CodeBoxKeyPress(key);
        } else {
            enter(c.page, QStringLiteral("*"));
        }
        auto& g = *qobject_cast<SpreadGrid*>(f.page(c.page)->Grid());
        const int jan = rowOf(g, c.col, kJan), wide = rowOf(g, c.col, kWide);
        ASSERT_GT(jan, 0);
        ASSERT_GT(wide, 0);
        // Puts the cursor in the next column of the JAN row, beside the code cells being measured
        // rather than on them.
        g.SetActiveCell(c.col + 1, jan);
        EXPECT_TRUE(showsCodesWhole(g, c.col, {jan, wide}));
    }
}

}  // namespace
