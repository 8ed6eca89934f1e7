/*
 * Checks how StockRows turns the stock view into grid lines. loadAll() fills the ViewZaiko buffer
 * with a filter built by tail(). productRow, breakdown, productBlock and allRows then read that
 * buffer by record index, so every test loads it first. The breakdown tests check the arithmetic
 * of receipts, carried stock, shipments and derived consumption. The remaining tests cover colour
 * inks, the filters, and the header sort done by sortNormal.
 */
#include "main/StockRows.h"

#include "tests/main/ListTestSupport.h"

namespace {

using Ink = GridRowData::Ink;

// Three labels given to the row builders. The lines show them as "① 入荷", "③ 出荷" and "④ 部品消費".
const StockRows::Labels kLabels{QStringLiteral("入荷"), QStringLiteral("出荷"),
                                QStringLiteral("部品")};

class StockRowsTest : public listtest::ListDb {
protected:
    // Loads the stock buffer with every product (stock "0" included).
    int loadAll() {
        // The arguments to tail() mean "not only below the minimum" and "include stock 0", so
        // every product is loaded.
        return db().ViewZaiko().SelectTB(StockRows::tail(QStringLiteral("*"), false, true));
    }

    // Column texts 2, 3, 6, 7 of each line, joined for a readable comparison.
    static QStringList shown(const std::vector<GridRowData>& rows) {
        // Joins columns 2 through 7 with '|', so an empty cell shows as nothing between two bars.
        QStringList out;
        for (const GridRowData& r : rows)
            out << QStringList{r.text(2), r.text(3), r.text(4), r.text(5), r.text(6), r.text(7)}
                       .join('|');
        return out;
    }
};

TEST_F(StockRowsTest, BreakdownAddsUpToTheStock) {
    product("P1", "ボルト", "100", "150", "7", "5");
    // Receipt of 10 at price 100, with 2 returned, so ① shows 8. The 50 is taken off the amount: 8
    // × 100 − 50 = 750.
    receipt({"P1", "ボルト", "20240401", "10", "100", "50", "2"});
    shipment({"P1", "ボルト", "20240402", "4", "150"});
    ASSERT_EQ(loadAll(), 1);
    const auto rows = StockRows::productBlock(db(), 1, true, kLabels);
    // Consumption is derived: 13 in (8 received plus 5 carried) minus 4 shipped minus 7 in stock
    // gives 2, priced at the purchase price 100, which is 200.
    EXPECT_EQ(shown(rows), (QStringList{
                               "ボルト|7|100|150||",
                               "　① 入荷|8|100||50|750",
                               "　② 履歴繰越|5|100|||500",
                               "　合計 （ ①＋② ）|13|||50|1,250",
                               "　③ 出荷|4||150|0|600",
                               "　④ 部品消費|2|100|||200",
                               "　合計 （ ③＋④ ）|6|||0|800",
                           }));
    EXPECT_EQ(rows[0].back, QColor(255, 255, 0));
    // Only the product line carries the key, which is its record index in the buffer.
    EXPECT_EQ(rows[0].text(StockRows::KeyCol), "1");
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_TRUE(rows[i].text(1).isEmpty());
        EXPECT_TRUE(rows[i].text(StockRows::KeyCol).isEmpty());
    }
}

TEST_F(StockRowsTest, ProductWithoutMovementsShowsZeroLinesAtItsOwnPrices) {
    product("P1", "ナット", "80", "120", "3", "10");
    ASSERT_EQ(loadAll(), 1);
    const auto rows = StockRows::breakdown(db(), 1, kLabels);
    // With no movements, consumption is 10 carried minus 3 in stock, which is 7. At the product's
    // own purchase price 80 that gives 560.
    EXPECT_EQ(shown(rows), (QStringList{
                               "　① 入荷|0|80||0|0",
                               "　② 履歴繰越|10|80|||800",
                               "　合計 （ ①＋② ）|10|||0|800",
                               "　③ 出荷|0||120|0|0",
                               "　④ 部品消費|7|80|||560",
                               "　合計 （ ③＋④ ）|7|||0|560",
                           }));
}

TEST_F(StockRowsTest, OneLinePerPriceInStoredPriceOrder) {
    product("P1", "座金", "100", "150", "14", "0");
    receipt({"P1", "座金", "20240401", "5", "100"});
    receipt({"P1", "座金", "20240402", "9", "90"});
    ASSERT_EQ(loadAll(), 1);
    const auto rows = StockRows::breakdown(db(), 1, kLabels);
    ASSERT_GE(rows.size(), 2u);
    // The price-90 line comes first even though it was received later.
    EXPECT_EQ(rows[0].text(4), "90");
    EXPECT_EQ(rows[0].text(3), "9");
    EXPECT_EQ(rows[1].text(4), "100");
    EXPECT_EQ(rows[1].text(3), "5");
}

TEST_F(StockRowsTest, FractionsAreExactAndAZeroFigureIsNeverRed) {
    // 0.1 + 0.2 received, 0.3 in stock: the consumption is exactly 0, not a tiny negative.
    product("P1", "線材", "10", "20", "0.3", "0");
    receipt({"P1", "線材", "20240401", "0.1", "10"});
    receipt({"P1", "線材", "20240402", "0.2", "10"});
    // Returns above the receipts give a negative quantity.
    product("P2", "返品", "10", "20", "0", "0");
    receipt({"P2", "返品", "20240401", "1", "10", "0", "1.5"});
    ASSERT_EQ(loadAll(), 2);
    const auto rows = StockRows::breakdown(db(), 1, kLabels);
    // The second-to-last line is ④. The last line is the ③ + ④ total.
    const GridRowData& consumption = rows[rows.size() - 2];
    ASSERT_TRUE(consumption.number(3).has_value());
    // Decimal arithmetic gives 0.3 − 0.3 exactly 0, where binary floating point could leave a tiny
    // non-zero remainder.
    EXPECT_TRUE(consumption.number(3)->isZero());
    EXPECT_EQ(consumption.ink(3), Ink::Black);
    EXPECT_EQ(rows[2].number(3)->toText(), "0.3");  // total ① + ②

    const auto neg = StockRows::breakdown(db(), 2, kLabels);
    // 1 received minus 1.5 returned gives −0.5. Both the quantity and the amount in column 7 are
    // red.
    EXPECT_EQ(neg[0].number(3)->toText(), "-0.5");
    EXPECT_EQ(neg[0].ink(3), Ink::Red);
    EXPECT_EQ(neg[0].ink(7), Ink::Red);
}

TEST_F(StockRowsTest, StockColourFollowsTheMinimumStock) {
    const struct {
        const char *stock, *minimum;
        Ink ink;
    } cases[] = {{"5", "5", Ink::Black}, {"4", "5", Ink::Purple}, {"0.5", "1", Ink::Red},
                 {"-3", "0", Ink::Red},  {"10", "0", Ink::Black}, {"1", "1.5", Ink::Purple}};
    int i = 0;
    for (const auto& c : cases)
        product(QStringLiteral("C%1").arg(i++), "x", "1", "1", c.stock, "0", c.minimum);
    ASSERT_EQ(loadAll(), static_cast<int>(std::size(cases)));
    // Record i is taken to be product C(i−1), so the loop depends on the buffer holding C0 to C5
    // in order.
    i = 1;
    for (const auto& c : cases) {
        const GridRowData row = StockRows::productRow(db().ViewZaiko(), i++);
        EXPECT_EQ(row.ink(3), c.ink) << c.stock << " / " << c.minimum;
        EXPECT_EQ(row.number(3)->toText(), DecimalQty::parse(c.stock)->toText());
    }
}

TEST_F(StockRowsTest, FiltersAndAnyTextInTheCodeBox) {
    product("A1", "a", "1", "1", "0", "0");
    product("A2", "b", "1", "1", "3", "0", "5");
    product("A'3", "c", "1", "1", "8", "0", "5");
    product("A_4", "d", "1", "1", "8", "0", "5");
    VwZaiko& v = db().ViewZaiko();
    // A1 has stock 0 and drops out. A2's stock of 3 is the only one under its minimum of 5.
    EXPECT_EQ(v.SelectTB(StockRows::tail("A*", false, false)), 3);  // stock "0" hidden
    EXPECT_EQ(v.SelectTB(StockRows::tail("A*", false, true)), 4);
    EXPECT_EQ(v.SelectTB(StockRows::tail("A*", true, true)), 1);  // only below its minimum
    EXPECT_EQ(v.rec_Code(1), "A2");
    // Quotes and the engine's own wildcards are just characters of the code.
    EXPECT_EQ(v.SelectTB(StockRows::tail("A'3", false, true)), 1);
    EXPECT_EQ(v.SelectTB(StockRows::tail("A_4", false, true)), 1);
    EXPECT_EQ(v.rec_Code(1), "A_4");
    // The quote inside the text only forms a code to match, so nothing is found.
    EXPECT_EQ(v.SelectTB(StockRows::tail("x' OR '1'='1", false, true)), 0);
}

TEST_F(StockRowsTest, MinimumThatIsNoNumberFailsTheLowStockSearch) {
    product("A1", "a", "1", "1", "3", "0", "abc");
    VwZaiko& v = db().ViewZaiko();
    // Error boxes are off so the failing search reports only through its return value.
    db().setDBErrorMsgFlg(false);
    ASSERT_EQ(v.SelectTB(StockRows::tail("*", false, true)), 1);
    // The minimum "abc" makes the low-stock comparison fail, giving a negative result.
    EXPECT_LT(v.SelectTB(StockRows::tail("*", true, true)), 0);
    EXPECT_EQ(v.Kensu(), 1);  // the buffer keeps its rows
}

TEST_F(StockRowsTest, HeaderSortOrdersByColumnThenCodeThenName) {
    product("B", "y", "1", "1", "5", "0");
    product("A", "z", "1", "1", "5", "0");
    product("C", "x", "1", "1", "12", "0");
    product("D", "w", "1", "1", "1.5", "0");
    ASSERT_EQ(loadAll(), 4);
    auto rows = StockRows::allRows(db(), false, kLabels);
    auto codes = [&] {
        QString s;
        for (const auto& r : rows) s += r.text(1);
        return s;
    };
    ASSERT_TRUE(StockRows::sortNormal(rows, 3));
    // Column 3 sorts by stock, largest first: C has 12, A and B tie at 5 and fall back to code
    // order, and D has 1.5.
    EXPECT_EQ(codes(), "CABD");  // largest stock first, equal stocks by code
    ASSERT_TRUE(StockRows::sortNormal(rows, 3));
    EXPECT_EQ(codes(), "CABD");  // a second click does not toggle
    ASSERT_TRUE(StockRows::sortNormal(rows, 2));
    // Column 2 sorts names ascending: w, x, y, z belong to D, C, B, A.
    EXPECT_EQ(codes(), "DCBA");
    // Columns 6 and 7 do not sort. The call returns false and the order stays as it was.
    EXPECT_FALSE(StockRows::sortNormal(rows, 6));
    EXPECT_FALSE(StockRows::sortNormal(rows, 7));
    EXPECT_EQ(codes(), "DCBA");
}

}  // namespace
