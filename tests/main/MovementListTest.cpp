/*
 * Tests MovementList, which turns receiving (false) or shipping (true) movements into grid rows. A
 * filter becomes a query tail. loadDetail or loadSummary fills the database buffers, detailRows or
 * summaryRows reads them into rows, and clearBuffers empties them, in that order. Detail rows come
 * in groups by date, each closed by a subtotal row, and end with one total row; sortDetail
 * regroups them by another column and rebuilds the sums. The tests also check red ink below zero,
 * exact decimal sums, summary sorting and which rows each part of a filter selects.
 */
#include "main/MovementList.h"

#include "tests/main/ListTestSupport.h"

namespace {

// Titles for the receiving and shipping grids. Shipping has two return columns where receiving has
// one, so unit, note and the trailing untitled column sit one place further right (14 instead of
// 13).
const QStringList kInTitles{"",     "入荷日", "商品名", "入荷先", "単価", "数量", "値引き",
                            "合計", "コード", "担当者", "返却数", "単位", "備考", ""};
const QStringList kOutTitles{"",         "出荷日",   "商品名", "出荷先", "単価",
                             "数量",     "値引き",   "合計",   "コード", "担当者",
                             "良品返品", "不良返品", "単位",   "備考",   ""};

// A filter over the whole of 2024 by default, with the label that takes every product and no
// further limit.
MovementList::Filter all(const QString& from = "20240101", const QString& to = "20241231") {
    return {from, to, QStringLiteral("（すべて）"), QString(), std::nullopt, std::nullopt};
}

class MovementListTest : public listtest::ListDb {
protected:
    // Loads the detail buffers for the filter and reads them into rows under the titles for the
    // list's direction. The rows are taken before clearBuffers runs, so they outlive the buffers.
    // A negative load count fails the test.
    std::vector<GridRowData> detail(const MovementList& list, const MovementList::Filter& f) {
        EXPECT_GE(list.loadDetail(db(), list.tail(f)), 0);
        auto rows = list.detailRows(db(), list.shipping() ? kOutTitles : kInTitles);
        list.clearBuffers(db());
        return rows;
    }

    // Column 1, 2 and the amount of each row.
    static QStringList shape(const std::vector<GridRowData>& rows) {
        QStringList out;
        // Data rows give "date|name|amount" and sum rows give "label|group label|amount", so one
        // list checks order, grouping and sums together.
        for (const auto& r : rows) out << r.text(1) + "|" + r.text(2) + "|" + r.text(7);
        return out;
    }
};

TEST_F(MovementListTest, DetailHasASubtotalPerDateAndATotal) {
    const MovementList list(false);
    // Fields are code, name, date, quantity, price, discount and returns. The returns come off the
    // quantity and the discount off the result: 200 x (10 - 3) - 100 = 1300.
    receipt({"P1", "ボルト", "20240401", "10", "200", "100", "3"});  // 200 x 7 - 100 = 1300
    receipt({"P2", "ナット", "20240401", "1", "50"});
    receipt({"P1", "ボルト", "20240402", "10", "200", "1500", "3"});  // -100
    const auto rows = detail(list, all());
    // The date group of 2024/04/01 sums 50 + 1300 = 1350, and the total is 1350 - 100 = 1250.
    EXPECT_EQ(shape(rows), (QStringList{
                               "2024/04/01|ナット|50",
                               "2024/04/01|ボルト|1,300",
                               "　　小計|　　（入荷日 計）|1,350",
                               "2024/04/02|ボルト|-100",
                               "　　小計|　　（入荷日 計）|-100",
                               "　　合計||1,250",
                           }));
    // Amount ink follows the sign on data rows and subtotal rows alike.
    EXPECT_EQ(rows[1].ink(7), GridRowData::Ink::Black);
    EXPECT_EQ(rows[3].ink(7), GridRowData::Ink::Red);
    EXPECT_EQ(rows[4].ink(7), GridRowData::Ink::Red);
    EXPECT_EQ(rows[2].back, MovementList::SubtotalBack());
    EXPECT_EQ(rows[5].back, MovementList::TotalBack());
    // The total also sums quantity (10 + 1 + 10 = 21) and returns (3 + 3 = 6). The last, untitled
    // column numbers data rows from 1 and stays empty on sum rows.
    EXPECT_EQ(rows[5].text(5), "21");
    EXPECT_EQ(rows[5].text(10), "6");
    EXPECT_EQ(rows[0].text(13), "1");
    EXPECT_TRUE(rows[2].text(13).isEmpty());
}

TEST_F(MovementListTest, ShippingAmountIsNetOfBothReturns) {
    const MovementList list(true);
    // Shipping adds good and bad returns after the discount, and both come off the quantity: 100 x
    // (5 - 1 - 2) - 0 = 200. The three rows are the data row, its subtotal and the total.
    shipment({"P1", "ボルト", "20240401", "5", "100", "0", "1", "2"});
    const auto rows = detail(list, all());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text(7), "200");
    EXPECT_EQ(rows[1].text(10), "1");
    EXPECT_EQ(rows[1].text(11), "2");
    EXPECT_EQ(rows[0].text(14), "1");
}

TEST_F(MovementListTest, SumsAreExactWithFractionsAndNegativesAlsoAfterASort) {
    const MovementList list(true);
    // Quantities 0.1, 0.2 and 1.5 must add to exactly 1.8, and amounts 1, 2 and -5 to exactly -2;
    // a binary floating-point sum would not reliably give these.
    shipment({"P1", "b", "20240401", "0.1", "10", "0", "0", "0", "C1", "客1"});
    shipment({"P2", "a", "20240402", "0.2", "10", "0", "0", "0", "C2", "客2"});
    shipment({"P3", "c", "20240402", "1.5", "-3", "2", "0.5", "0", "C1", "客1"});
    auto rows = detail(list, all());
    const GridRowData total = rows.back();
    EXPECT_EQ(total.number(5)->toText(), "1.8");
    EXPECT_EQ(total.number(7)->toText(), "-2");  // 1 + 2 + (-3 x (1.5 - 0.5) - 2)
    EXPECT_EQ(total.ink(7), GridRowData::Ink::Red);
    // Each sort column rebuilds the groups. Whatever the order, the last row stays the total, and
    // every summed column keeps the sums taken before any sort.
    for (int col : {1, 2, 3, 8, 9}) {
        ASSERT_TRUE(list.sortDetail(rows, col, kOutTitles)) << col;
        const GridRowData& t = rows.back();
        EXPECT_EQ(t.text(1), MovementList::TotalLabel());
        for (int c : list.summedCols())
            EXPECT_EQ(t.number(c), total.number(c)) << "sort " << col << " column " << c;
    }
}

TEST_F(MovementListTest, SortRegroupsByTheSortColumn) {
    const MovementList list(false);
    // The extra fields are partner code and name, then staff code and name. S1 holds the two P1
    // receipts and S2 the one P2 receipt.
    receipt({"P1", "b", "20240401", "1", "10", "0", "0", "0", "S1", "乙", "T1", "二郎"});
    receipt({"P2", "a", "20240402", "2", "10", "0", "0", "0", "S2", "甲", "T1", "二郎"});
    receipt({"P1", "b", "20240403", "4", "10", "0", "0", "0", "S1", "乙", "T2", "一郎"});
    auto rows = detail(list, all());
    // Sorting by the partner column regroups by partner: S1 gives 10 + 40 = 50, S2 gives 20, and
    // the total is 70.
    ASSERT_TRUE(list.sortDetail(rows, 3, kInTitles));
    EXPECT_EQ(shape(rows),
              (QStringList{"2024/04/01|b|10", "2024/04/03|b|40", "　　小計|　　（入荷先 計）|50",
                           "2024/04/02|a|20", "　　小計|　　（入荷先 計）|20", "　　合計||70"}));
    // By code, P1's subtotal sums quantities 1 + 4 = 5 under the product group label. Data rows
    // stay white after the regrouping.
    ASSERT_TRUE(list.sortDetail(rows, 8, kInTitles));
    EXPECT_EQ(rows[2].text(2), "　　（商品 計）");
    EXPECT_EQ(rows[2].text(5), "5");
    for (const auto& r : rows)
        if (!MovementList::isSumRow(r)) {
            EXPECT_EQ(r.back, QColor(255, 255, 255));
        }
    // Staff: by staff, then name, code and date.
    ASSERT_TRUE(list.sortDetail(rows, 9, kInTitles));
    // The row of 一郎 comes first, though that row's staff code, T2, follows T1.
    EXPECT_EQ(rows[0].text(9), "一郎");
    // Columns that do not sort leave the rows alone.
    const QStringList before = shape(rows);
    // Here the unit column and the quantity column are tried.
    EXPECT_FALSE(list.sortDetail(rows, 11, kInTitles));
    EXPECT_FALSE(list.sortDetail(rows, 5, kInTitles));
    EXPECT_EQ(shape(rows), before);
}

TEST_F(MovementListTest, OneGroupGivesOneSubtotal) {
    const MovementList list(false);
    receipt({"P1", "b", "20240401", "1", "10"});
    receipt({"P2", "a", "20240402", "2", "10"});
    auto rows = detail(list, all());
    ASSERT_TRUE(list.sortDetail(rows, 9, kInTitles));  // same staff on both
    // Two data rows, one subtotal and one total: a single group still gets its subtotal before the
    // total.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].text(1), MovementList::SubtotalLabel());
    EXPECT_EQ(rows[3].text(1), MovementList::TotalLabel());
}

TEST_F(MovementListTest, SummaryRowsAndTheirSort) {
    const MovementList list(true);
    shipment({"P1", "ボルト", "20240401", "5", "100", "10"});
    shipment({"P1", "ボルト", "20240402", "7", "100", "0", "1", "1"});
    shipment({"P2", "ナット", "20240402", "20", "10"});
    // The summary has one row per product, so three shipments of two products load 2.
    ASSERT_EQ(list.loadSummary(db(), list.tail(all())), 2);
    // An empty partner shows the all-partners label in column 3, and the staff text passed here
    // fills column 9.
    auto rows = list.summaryRows(db(), QString(), "担当一");
    list.clearBuffers(db());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text(2), "ナット");
    EXPECT_EQ(rows[0].text(3), MovementList::AllPartners());
    EXPECT_EQ(rows[0].text(9), "担当一");
    // P1 sums both shipments: quantity 5 + 7 = 12, amount (100 x 5 - 10) + 100 x (7 - 1 - 1) =
    // 990, and one good and one bad return.
    EXPECT_EQ(rows[1].text(5), "12");
    EXPECT_EQ(rows[1].text(7), "990");  // 100 x 5 - 10 + 100 x 5
    EXPECT_EQ(rows[1].text(10), "1");
    EXPECT_EQ(rows[1].text(11), "1");
    EXPECT_EQ(rows[1].text(14), "2");
    // Quantity sorts largest first (P2's 20 over P1's 12), and bad returns put P1 (1) before P2
    // (0). Partner is not a summary sort column, and neither is column 11 on receiving, where it
    // holds the unit.
    ASSERT_TRUE(list.sortSummary(rows, 5));
    EXPECT_EQ(rows[0].text(8), "P2");  // largest quantity first
    ASSERT_TRUE(list.sortSummary(rows, 2));
    EXPECT_EQ(rows[0].text(8), "P2");
    ASSERT_TRUE(list.sortSummary(rows, 11));
    EXPECT_EQ(rows[0].text(8), "P1");
    EXPECT_FALSE(list.sortSummary(rows, 3));
    EXPECT_FALSE(MovementList(false).sortSummary(rows, 11));
}

TEST_F(MovementListTest, TailSelectsByLabelPartnerAndStaffWithAnyText) {
    const MovementList list(false);
    // AB1's partner code holds a quote mark, AB2 has partner S2 and staff T2, and A_3 falls in
    // May.
    receipt({"AB1", "x", "20240401", "1", "1", "0", "0", "0", "S'1"});
    receipt({"AB2", "y", "20240402", "1", "1", "0", "0", "0", "S2", "n", "T2"});
    receipt({"A_3", "z", "20240501", "1", "1"});
    auto count = [&](const MovementList::Filter& f) {
        const int n = list.loadDetail(db(), list.tail(f));
        list.clearBuffers(db());
        return n;
    };
    EXPECT_EQ(count(all()), 3);
    EXPECT_EQ(count(all("20240402", "20240402")), 1);  // both bounds inclusive
    auto f = all();
    // A * in label and code acts as a wildcard, so AB* takes AB1 and AB2 but not A_3.
    f.label = f.code = "AB*";
    EXPECT_EQ(count(f), 2);
    f.label = "名前に*がある";  // a product whose name holds "*": still its code by Like
    f.code = "A_3";
    EXPECT_EQ(count(f), 1);
    f.label = "ナット";
    // With a label naming another product, the lowercase code ab1 still selects AB1: code matching
    // ignores case.
    f.code = "ab1";
    EXPECT_EQ(count(f), 1);  // one code, any case
    // A code holding quote marks and an OR clause matches no row, so the quoted text does not
    // widen the selection.
    f.code = "x' OR '1'='1";
    EXPECT_EQ(count(f), 0);
    f = all();
    // A partner code with a quote mark selects its one receipt, and a staff code selects only the
    // receipt that carries it.
    f.partner = "S'1";
    EXPECT_EQ(count(f), 1);
    f = all();
    f.staff = "T2";
    EXPECT_EQ(count(f), 1);
}

}  // namespace
