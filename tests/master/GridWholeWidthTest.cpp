// Every list of Master shows its codes and units whole: a JAN code and a code of wide letters
// and "-", units of six characters, in the shown font, with room for 13 digits and for six
// full-width characters whatever the codes and units listed.
#include "master/HanPage.h"
#include "tests/master/MasterFixture.h"
#include "tests/platform/SpreadGridKeys.h"
#include "tests/platform/SpreadGridWholeWidth.h"

namespace {

using namespace SpreadGridWholeWidth;

class GridWholeWidthTest : public MasterFixture {
protected:
    // The JAN-coded and the wide-coded product, with the units another program stored.
    void addUnitProducts(const QString& janUnit, const QString& wideUnit) {
        for (const auto& [code, unit] : {std::pair{kJan, janUnit}, {kWide, wideUnit}}) {
            addProduct(code, "品");
            exec(QStringLiteral("UPDATE Master SET Unit = '%1' WHERE Code = '%2'").arg(unit, code));
        }
    }
};

int rowOf(const SpreadGrid& g, int col, const QString& text) {
    for (int row = 1; row <= g.MaxRows(); ++row)
        if (g.GetText(col, row) == text) return row;
    return 0;
}

TEST_F(GridWholeWidthTest, EveryListShowsItsCodesWhole) {
    addProduct("SET", "組品");
    for (const QString& code : {kJan, kWide}) {
        addProduct(code, "品");
        insert("KokyakuTB", {"Code", "Name"}, {code, "得意先"});
        insert("UsrTB", {"Code", "Name"}, {code, "担当"});
    }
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
        g.SetActiveCell(c.col + 1, jan);
        EXPECT_TRUE(showsCodesWhole(g, c.col, {jan, wide}));
    }
}

// The products list and the bill of materials; a unit of six full-width characters typed into
// the entry row shows whole there too.
TEST_F(GridWholeWidthTest, ProductListsShowTheirUnitsWhole) {
    addProduct("SET", "組品");
    addUnitProducts(kUnitWide, kUnitMixed);
    insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"SET", "00001", kJan, "1"});
    insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"SET", "00002", kWide, "1"});
    frmMaster& f = showForm();
    enter(frmMaster::Products, QStringLiteral("*"));
    auto& products = *qobject_cast<SpreadGrid*>(f.page(frmMaster::Products)->Grid());
    const int wide = rowOf(products, 8, kUnitWide), mixed = rowOf(products, 8, kUnitMixed);
    ASSERT_GT(wide, 0);
    ASSERT_GT(mixed, 0);
    const int entry = products.MaxRows();
    products.SetText(8, entry, QStringLiteral("箱箱箱箱箱箱"));
    products.SetActiveCell(2, wide);
    EXPECT_TRUE(showsUnitsWhole(products, 8, {wide, mixed, entry}));

    f.SSTab_mas->setCurrentIndex(frmMaster::Han);
    QApplication::processEvents();
    auto& han = *static_cast<HanPage*>(f.page(frmMaster::Han));
    han.txtbarhan->setText("SET");
    short key = 13;
    han.CodeBoxKeyPress(key);
    auto& links = *qobject_cast<SpreadGrid*>(han.Grid());
    const int linkWide = rowOf(links, 5, kUnitWide), linkMixed = rowOf(links, 5, kUnitMixed);
    ASSERT_GT(linkWide, 0);
    ASSERT_GT(linkMixed, 0);
    links.SetActiveCell(2, linkWide);
    EXPECT_TRUE(showsUnitsWhole(links, 5, {linkWide, linkMixed}));
}

// A unit of eight characters stored by another program shows whole, the column widening to
// it, and a restore of the cell after it was emptied brings it back whole; what the user types
// into a unit cell still stops at six characters.
TEST_F(GridWholeWidthTest, AUnitStoredLongerShowsWholeAndTypingKeepsSixCharacters) {
    const QString wide = QStringLiteral("ケース入り大箱箱"), mixed = QStringLiteral("ｹｰｽ入り𠮷箱ﾎ");
    addUnitProducts(wide, mixed);
    frmMaster& f = showForm();
    enter(frmMaster::Products, QStringLiteral("*"));
    auto& products = *qobject_cast<SpreadGrid*>(f.page(frmMaster::Products)->Grid());
    const int first = rowOf(products, 1, kJan), second = rowOf(products, 1, kWide);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(products.GetText(8, first), wide);
    EXPECT_EQ(products.GetText(8, second), mixed);
    products.SetActiveCell(2, products.MaxRows());
    EXPECT_TRUE(showsUnitsWhole(products, 8, {first, second}));

    edit(frmMaster::Products, 8, first, QString());  // emptied: the stored unit comes back
    EXPECT_EQ(products.GetText(8, first), wide);
    EXPECT_FALSE(list(frmMaster::Products).Changed());

    products.setFocus();
    products.SetActiveCell(8, products.MaxRows());
    QApplication::processEvents();
    SpreadGridKeys::type(QStringLiteral("ダンボール箱箱"));
    SpreadGridKeys::enter();
    EXPECT_EQ(products.GetText(8, products.MaxRows()), QStringLiteral("ダンボール箱"));
}

}  // namespace
