/*
 * Tests LabelPlan and LabelLayout. LabelPlan takes rows (number, code, name, ticked flag, quantity
 * text) and sheet settings, and returns the label total, the page count, the places and rows of
 * each page's labels, and the rows fully printed by a page. LabelLayout turns millimetres into
 * device dots and cuts captions to length. Two helpers build settings with a wide line range and
 * ticked rows with codes C1, C2 and so on.
 */
#include "common/LabelPlan.h"

#include <gtest/gtest.h>

#include "common/LabelLayout.h"

namespace {

LabelPlan::Settings sheet(int across, int down, int start) {
    LabelPlan::Settings s;
    s.first = 1;
    s.last = 100000;
    s.across = across;
    s.down = down;
    s.start = start;
    return s;
}

QList<LabelPlan::Row> rowsWith(const QList<QString>& quantities, bool ticked = true) {
    QList<LabelPlan::Row> rows;
    for (int i = 0; i < quantities.size(); ++i)
        rows.append(
            {i + 1, QStringLiteral("C%1").arg(i + 1), QStringLiteral("N"), ticked, quantities[i]});
    return rows;
}

// The first sheet holds per - start + 1 labels. For 9 labels at 12 a sheet from place 5, 8 fit on
// sheet 1 and 1 goes on sheet 2, giving 2 pages. 0 labels give 0 pages.
TEST(LabelPlanTest, PagesOfTheSheetExamples) {
    const struct {
        int64_t labels;
        int per, start;
        int64_t pages;
    } cases[] = {
        {25, 12, 1, 3}, {24, 12, 1, 2}, {12, 12, 1, 1},     {3, 12, 5, 1}, {8, 12, 5, 1},
        {9, 12, 5, 2},  {32, 12, 5, 3}, {33, 12, 5, 4},     {7, 1, 1, 7},  {0, 12, 5, 0},
        {1, 44, 44, 1}, {2, 44, 44, 2}, {4400, 44, 1, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabelPlan::pagesFor(c.labels, c.per, c.start), c.pages)
            << c.labels << " labels, " << c.per << " a sheet from " << c.start;
}

TEST(LabelPlanTest, QuantitiesCountAsWholeLabelsAndNegativesAsNone) {
    auto s = sheet(2, 6, 1);
    s.perQuantity = true;
    // 20 and -15 once made one page of twenty labels; negatives now count as none.
    const LabelPlan plan(rowsWith({QStringLiteral("20"), QStringLiteral("-15")}), s);
    // 20 labels at 12 a sheet need 2 pages.
    EXPECT_EQ(plan.total(), 20);
    EXPECT_EQ(plan.pages(), 2);

    const struct {
        QString quantity;
        int64_t labels;
    } cases[] = {
        {QStringLiteral("1,200"), 1200}, {QStringLiteral(" 5 "), 5},     {QStringLiteral("2.5"), 2},
        {QStringLiteral("3.5"), 4},      {QStringLiteral("abc"), 0},     {QString(), 0},
        {QStringLiteral("0"), 0},        {QStringLiteral("-1"), 0},      {QStringLiteral("+7"), 7},
        {QStringLiteral("1e3"), 0},      {QStringLiteral("0000007"), 7},
    };
    // Commas and spaces are accepted, and halves round to even (2.5 gives 2, 3.5 gives 4). A plus
    // sign or leading zeros are allowed; text, empty, exponent form or negative quantities count
    // as 0.
    for (const auto& c : cases) {
        const LabelPlan one(rowsWith({c.quantity}), s);
        EXPECT_EQ(one.total(), c.labels) << c.quantity.toStdString();
    }
}

// Without perQuantity, each row with a code gives `copies` labels. The row whose code is only
// spaces is still taken, but it adds no labels. The unticked row is skipped only while tickedRows
// holds.
TEST(LabelPlanTest, BlankCodesAndUntickedRowsPrintNothing) {
    auto s = sheet(2, 6, 1);
    s.copies = 2;
    auto rows = rowsWith({{}, {}, {}, {}});
    rows[1].code = QStringLiteral("   ");
    rows[2].ticked = false;
    const LabelPlan ticked(rows, s);
    EXPECT_EQ(ticked.total(), 4);  // rows 1 and 4
    EXPECT_EQ(ticked.taken(), (QList<int>{0, 1, 3}));

    s.tickedRows = false;  // a line range takes every row in it, ticked or not
    s.first = 2;
    s.last = 3;
    const LabelPlan range(rows, s);
    // Of rows 2 and 3, only row 3 has a code, so 2 copies make 2 labels.
    EXPECT_EQ(range.total(), 2);
    EXPECT_EQ(range.taken(), (QList<int>{1, 2}));
}

// Two quantities of 2000000000 add up past the 32-bit range, so the total and the page count must
// be held in 64 bits: 4000000000 labels at 44 a sheet, rounded up.
TEST(LabelPlanTest, SumsDoNotOverflow) {
    auto s = sheet(4, 11, 1);
    s.perQuantity = true;
    const LabelPlan plan(rowsWith({QStringLiteral("2000000000"), QStringLiteral("2000000000")}), s);
    EXPECT_EQ(plan.total(), 4000000000LL);
    EXPECT_EQ(plan.pages(), (4000000000LL + 43) / 44);
}

// Starting at place 10 of 12, places 9 to 11 (0-based) are free. Quantities 5, 0 and 14 make 19
// labels: 3 on page 1, 12 on page 2 and 4 on page 3. Row 0 takes 3 places on page 1 and 2 on page
// 2, then row 2 continues at place 2.
TEST(LabelPlanTest, LabelsFollowTheStartAndRowsAreDoneOnlyWhenAllTheirLabelsAre) {
    auto s = sheet(2, 6, 10);  // three free places on the first sheet
    s.perQuantity = true;
    const LabelPlan plan(rowsWith({QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("14")}),
                         s);
    EXPECT_EQ(plan.pages(), 3);
    const auto first = plan.labelsOfPages(1, 1);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0].place, 9);
    EXPECT_EQ(first[2].place, 11);
    EXPECT_EQ(first[2].row, 0);
    const auto second = plan.labelsOfPages(2, 2);
    ASSERT_EQ(second.size(), 12);
    EXPECT_EQ(second[0].row, 0);  // the row goes on at the top of the next sheet
    EXPECT_EQ(second[0].place, 0);
    EXPECT_EQ(second[2].row, 2);
    EXPECT_EQ(plan.labelsOfPages(1, 3).size(), 19);
    EXPECT_EQ(plan.labelsOfPages(3, 3).size(), 4);

    EXPECT_TRUE(plan.rowsDoneBy(1).isEmpty());  // row 1 has two labels on page 2
    // The zero-quantity row 1 is reported done only from page 2, together with row 0.
    EXPECT_EQ(plan.rowsDoneBy(2), (QList<int>{0, 1}));
    EXPECT_EQ(plan.rowsDoneBy(3), (QList<int>{0, 1, 2}));
}

TEST(LabelLayoutTest, DotsOfTheA4TwelveSheet) {
    const LabelLayout layout(LabelLayout::Printer::of(1, 600, 600, 100, 100),
                             {30.0, 30.0, 88.0, 42.0, 2});
    const QPoint place3 = layout.labelAt(3);
    EXPECT_EQ(place3, QPoint(2688, 1601));
    // 12 mm is 283.5 dots; 13 mm adds 308 dots and -5 mm takes off 118.
    EXPECT_EQ(layout.barHeight(12.0), 284);
    EXPECT_EQ(layout.offset(place3, 0.0, 13.0), QPoint(2688, 1909));
    EXPECT_EQ(layout.offset(place3, 0.0, -5.0), QPoint(2688, 1483));
    // offset passes x through R too, so the whole number 2687 comes back as 2688.
    EXPECT_EQ(layout.offset(QPoint(2687, 0), 0, 0).x(), 2688);
    EXPECT_EQ(layout.labelAt(2), QPoint(LabelLayout::R(30 * 600 / 25.4 - 100), 1601));

    const auto strip1 = layout.strip(0, 5, 208, {"a", "b", "c", "d", "e"});
    EXPECT_EQ(strip1[1].x - strip1[0].x, 898);
    EXPECT_EQ(strip1[0].y - strip1[0].captions[0].y, 118);
    // With a two-line caption, its first line sits 165 dots above the bar and its second 82 dots
    // above.
    const auto strip2 = layout.strip(1, -6, 228, {"a", "b\nc", "d", "e", "f"});
    EXPECT_EQ(strip2[1].code, QStringLiteral("[B]"));
    EXPECT_EQ(strip2[1].y - strip2[1].captions[0].y, 165);
    EXPECT_EQ(strip2[1].y - strip2[1].captions[1].y, 82);
}

// Orientation 2 swaps the printer's offsets, so label 0 at the sheet's corner lands at -40 across
// and -100 down.
TEST(LabelLayoutTest, LandscapeExchangesTheOffsets) {
    const auto p = LabelLayout::Printer::of(2, 600, 600, 100, 40);
    EXPECT_EQ(p.offX, 40);
    EXPECT_EQ(p.offY, 100);
    const LabelLayout layout(p, {0, 0, 10, 10, 1});
    EXPECT_EQ(layout.labelAt(0), QPoint(LabelLayout::R(-40), LabelLayout::R(-100)));
}

TEST(LabelLayoutTest, RoundingAndCutting) {
    // The cases show how R works: it adds one half and then rounds halves to even. So 2.0 becomes
    // 2.5 and goes to 2, 3.0 becomes 3.5 and goes to 4, and 2.1 becomes 2.6 and goes to 3.
    EXPECT_EQ(LabelLayout::R(2.0), 2);  // 2.5 to the even 2
    EXPECT_EQ(LabelLayout::R(3.0), 4);
    EXPECT_EQ(LabelLayout::R(2.1), 3);
    EXPECT_EQ(LabelLayout::R(-118.11), -118);
    EXPECT_EQ(LabelLayout::R(1e12), 2147483647);
    const QString emoji = QStringLiteral("12345678901234😀X");
    // left counts a surrogate pair as one character, so the 15th character, the emoji, is kept
    // whole.
    EXPECT_EQ(LabelLayout::left(emoji, 15), QStringLiteral("12345678901234😀"));
    EXPECT_EQ(LabelLayout::left(QStringLiteral("商品名"), 15), QStringLiteral("商品名"));
    EXPECT_EQ(LabelLayout::left(QStringLiteral("abcdefghijklmnopqrst"), 15),
              QStringLiteral("abcdefghijklmno"));
}

}  // namespace
