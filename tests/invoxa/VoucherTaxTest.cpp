/*
 * Checks VoucherTax's exact decimal arithmetic on DecimalQty. It covers per-unit tax under three
 * rounding rules; line amounts, discounts and totals computed from price, quantity and discount
 * text; the limit of fourteen whole digits past which a cell or total reads （桁落ち） while its exact
 * value is kept; summing amount-cell texts; and the small readers for cell numbers, rates and
 * handed-over limits. Every case is a table of text in and text out, compared through toText,
 * cellText, caption, red and the grouped digits of exact values.
 */
#include <gtest/gtest.h>

#include "invoxa/VoucherTax.h"

namespace {

using R = VoucherTax::Rounding;

// The number helper turns table text into a DecimalQty and expects it to parse. The digits helper
// shows an exact value grouped with commas, the way the expected figures are written.
DecimalQty number(const char* text) { return DecimalQty::parse(QString::fromUtf8(text)).value(); }
QString digits(const DecimalQty& v) { return v.toGrouped(); }

// The rules look at the first decimal digit of the tax only: 50.05 rounded up is 50.
TEST(VoucherTaxTest, TaxPerUnitByRule) {
    // Tax per unit is price times rate over 100. For example, 1005 at 5 % is 50.25: truncate gives
    // 50, round up gives 51 because the first decimal is 2, and half-up gives 50 because 2 is
    // below 5. For 99.99 at 5 % the tax is 4.9995, whose first decimal 9 gives 5 under both round
    // up and half-up.
    const struct {
        const char* price;
        int rate;
        const char *truncate, *up, *halfUp;
    } cases[] = {
        {"1005", 5, "50", "51", "50"},  // 50.25
        {"1001", 5, "50", "50", "50"},  // 50.05: the first decimal digit is 0
        {"1000", 8, "80", "80", "80"},  // exact
        {"100", 7, "7", "7", "7"},      // 7 exactly, not 7.000000000000001
        {"1250", 1, "12", "13", "13"},  // 12.5
        {"1249", 1, "12", "13", "12"},  // 12.49
        {"1205", 1, "12", "12", "12"},  // 12.05
        {"-10", 5, "0", "-1", "-1"},    // -0.5 goes away from zero
        {"-1001", 5, "-50", "-50", "-50"},
        {"-1005", 5, "-50", "-51", "-50"},
        {"0", 10, "0", "0", "0"},
        {"999999999", 99, "989999999", "989999999", "989999999"},  // 989,999,999.01
        {"-999999999", 99, "-989999999", "-989999999", "-989999999"},
        {"150.5", 10, "15", "15", "15"},     // 15.05: a price with decimals
        {"151.5", 10, "15", "16", "15"},     // 15.15
        {"0.4", 50, "0", "1", "0"},          // 0.2
        {"99.99", 5, "4", "5", "5"},         // 4.9995
        {"0.000000001", 99, "0", "0", "0"},  // 0.00000000099
    };
    // Each price is tried under all three rules, and toText shows no grouping, as in 989999999.
    for (const auto& c : cases) {
        const DecimalQty price = number(c.price);
        EXPECT_EQ(VoucherTax::taxPerUnit(price, c.rate, R::Truncate).toText(), c.truncate)
            << c.price;
        EXPECT_EQ(VoucherTax::taxPerUnit(price, c.rate, R::RoundUp).toText(), c.up) << c.price;
        EXPECT_EQ(VoucherTax::taxPerUnit(price, c.rate, R::HalfUp).toText(), c.halfUp) << c.price;
    }
}

// Figures handed over with decimals are billed exactly: no line, discount or total is
// rounded to a whole number on the way.
TEST(VoucherTaxTest, DecimalFiguresAreCarriedExactly) {
    // A discountRow of 0 means no discount row; otherwise rows count from 1. In the tax case, 150
    // x 2.5 is 375 and the per-unit tax 15 times 2.5 adds 37.5, giving 412.5. In the discount
    // case, the two 0.5 discounts show as -1 on row 3 and the total is 199.
    const struct {
        const char* name;
        QList<VoucherTax::Line> lines;
        int rate;
        int discountRow;
        QStringList amounts;
        const char* total;
    } cases[] = {
        {"2.5 x 150", {{"150", "2.5", ""}}, 0, 0, {"375"}, "375"},
        {"0.4 of a unit", {{"150", "0.4", ""}}, 0, 0, {"60"}, "60"},
        {"a price with decimals", {{"0.25", "3", ""}}, 0, 0, {"0.75"}, "0.75"},
        {"two discounts of 0.5",
         {{"100", "1", "0.5"}, {"100", "1", "0.5"}, {"", "", ""}},
         0,
         3,
         {"100", "100", "-1"},
         "199"},
        {"tax on a fractional quantity",
         {{"150", "2.5", ""}, {"", "", ""}},
         10,
         0,
         {"412.5", ""},
         "412.5"},
        {"a fraction in the total",
         {{"1234.5", "1000", ""}, {"0.01", "1", ""}},
         0,
         0,
         {"1234500", "0.01"},
         "1,234,500.01"},
        {"eighteen decimals",
         {{"0.123456789", "0.123456789", ""}},
         0,
         0,
         {"0.015241578750190521"},
         "0.015241578750190521"},
        {"negative decimals", {{"-0.5", "3", ""}}, 0, 0, {"-1.5"}, "-1.5"},
    };
    for (const auto& c : cases) {
        const auto r = VoucherTax::compute(c.lines, c.rate, R::HalfUp, c.discountRow);
        ASSERT_EQ(r.amounts.size(), c.amounts.size()) << c.name;
        for (int i = 0; i < c.amounts.size(); ++i)
            EXPECT_EQ(r.amounts[i].cellText(), c.amounts[i]) << c.name << " line " << i + 1;
        EXPECT_EQ(r.total.caption(), c.total) << c.name;
    }
}

// The first line is 1005 x 2 = 2010 plus a per-unit tax of 50, 51 or 50 taken twice. Under
// truncate the total is 2110 - 10 + 0 + 3144 = 5244.
TEST(VoucherTaxTest, LineAmountsAndTotal) {
    const QList<VoucherTax::Line> lines = {
        {"1005", "2", ""},   // 2110 / 2112 / 2110
        {"-10", "1", ""},    // -10 / -11 / -11
        {"500", "", ""},     // price alone: 0
        {"", "", "30"},      // nothing: empty amount; its discount counts
        {"999", "3", "20"},  // 49.95: 3144 / 3147 / 3147
    };
    const struct {
        R rule;
        QStringList amounts;
        const char* total;
    } cases[] = {
        {R::Truncate, {"2110", "-10", "0", "", "3144"}, "5,244"},
        {R::RoundUp, {"2112", "-11", "0", "", "3147"}, "5,248"},
        {R::HalfUp, {"2110", "-11", "0", "", "3147"}, "5,246"},
    };
    for (const auto& c : cases) {
        const auto noDiscount = VoucherTax::compute(lines, 5, c.rule, 0);
        ASSERT_EQ(noDiscount.amounts.size(), 5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(noDiscount.amounts[i].cellText(), c.amounts[i]) << i;
        // A line with no figures has an empty amount, a price alone gives a shown 0, and a
        // negative amount is red.
        EXPECT_TRUE(noDiscount.amounts[3].empty);
        EXPECT_FALSE(noDiscount.amounts[2].empty);
        EXPECT_TRUE(noDiscount.amounts[1].red());
        EXPECT_EQ(noDiscount.total.caption(), c.total)
            << "discounts count only with a discount row";

        // With row 4 as the discount row: its amount is minus the discounts of column 6.
        const auto withDiscount = VoucherTax::compute(lines, 5, c.rule, 4);
        // The discount sum is 30 + 20, and only the discount row's amount and the total change
        // with it.
        EXPECT_EQ(digits(withDiscount.discountSum), "50");
        EXPECT_EQ(withDiscount.amounts[3].cellText(), "-50");
        EXPECT_EQ(withDiscount.total.value, noDiscount.total.value - DecimalQty::fromInt(50));
    }
}

// Row 2 is the discount row, so its own 999 x 9 is ignored and it shows minus row 1's discount:
// the total is 100 - 5 = 95.
TEST(VoucherTaxTest, DiscountRowPriceAndQuantityDoNotCount) {
    const auto r = VoucherTax::compute({{"100", "1", "5"}, {"999", "9", ""}}, 0, R::Truncate, 2);
    EXPECT_EQ(r.amounts[0].cellText(), "100");
    EXPECT_EQ(r.amounts[1].cellText(), "-5");
    EXPECT_EQ(r.total.caption(), "95");
}

// Amounts and totals are exact however large; what the amount cell cannot hold reads
// "（桁落ち）", and so does a total made with it.
TEST(VoucherTaxTest, AmountsAndTotalsAtAndBeyondTheLimits) {
    // A cell holds up to 99,999,999,999,999. For example, 999999999 x 999999999 is
    // 999,999,998,000,000,001 and adding 99 % tax nearly doubles it, yet the total's exact value
    // is kept while its caption reads （桁落ち）. Five such lines pass the signed 64-bit range and
    // still add up exactly.
    const QString kOver = "（桁落ち）";
    const VoucherTax::Line top{"999999999", "999999999", ""};
    const struct {
        const char* name;
        QList<VoucherTax::Line> lines;
        int rate;
        R rule;
        QStringList amounts;
        const char* exact;  // the total's exact value
        QString caption;
        bool red;
    } cases[] = {
        {"largest line at 99 %, truncated",
         {top},
         99,
         R::Truncate,
         {kOver},
         "1,989,999,996,010,000,002",
         kOver,
         false},
        {"largest line at 99 %, rounded up",
         {top},
         99,
         R::RoundUp,
         {kOver},
         "1,989,999,996,010,000,002",
         kOver,
         false},
        {"five largest lines go beyond 64 bits",
         {top, top, top, top, top},
         99,
         R::HalfUp,
         {kOver, kOver, kOver, kOver, kOver},
         "9,949,999,980,050,000,010",
         kOver,
         false},
        {"a line at the limit",
         {{"9999999", "10000001", ""}},
         0,
         R::Truncate,
         {"99999999999999"},
         "99,999,999,999,999",
         "99,999,999,999,999",
         false},
        {"a line one beyond",
         {{"10000000", "10000000", ""}},
         0,
         R::Truncate,
         {kOver},
         "100,000,000,000,000",
         kOver,
         false},
        {"a negative line at the limit",
         {{"-9999999", "10000001", ""}},
         0,
         R::RoundUp,
         {"-99999999999999"},
         "-99,999,999,999,999",
         "-99,999,999,999,999",
         true},
        {"a negative line one beyond",
         {{"10000000", "-10000000", ""}},
         0,
         R::HalfUp,
         {kOver},
         "-100,000,000,000,000",
         kOver,
         true},
        {"lines that fit, a total that does not",
         {{"9999999", "10000001", ""}, {"1", "1", ""}},
         0,
         R::Truncate,
         {"99999999999999", "1"},
         "100,000,000,000,000",
         kOver,
         false},
        {"a total just within",
         {{"9999999", "10000001", ""}, {"1", "-1", ""}},
         0,
         R::Truncate,
         {"99999999999999", "-1"},
         "99,999,999,999,998",
         "99,999,999,999,998",
         false},
        {"a beyond line cancelled out still reads （桁落ち）",
         {{"10000000", "10000000", ""}, {"-10000000", "10000000", ""}},
         0,
         R::Truncate,
         {kOver, kOver},
         "0",
         kOver,
         false},
    };
    // For each case the test checks the amount cells, the exact grouped total, the caption, and
    // whether the total is red.
    for (const auto& c : cases) {
        const auto r = VoucherTax::compute(c.lines, c.rate, c.rule, 0);
        ASSERT_EQ(r.amounts.size(), c.amounts.size()) << c.name;
        for (int i = 0; i < c.amounts.size(); ++i)
            EXPECT_EQ(r.amounts[i].cellText(), c.amounts[i]) << c.name << " line " << i + 1;
        EXPECT_EQ(digits(r.total.value), c.exact) << c.name;
        EXPECT_EQ(r.total.caption(), c.caption) << c.name;
        EXPECT_EQ(r.total.red(), c.red) << c.name;
    }
}

// Each line is 1 at 10 % rounded up, so the tax of 0.1 becomes 1 and every amount is 2. The
// discount sum of 100,001 x 999,999,999 passes the cell limit, and as a negative value its cell
// and the total are both red.
TEST(VoucherTaxTest, ManyDiscountsBeyondTheAmountRange) {
    // 100,001 lines of the largest discount: the discount row's amount cannot be shown.
    QList<VoucherTax::Line> lines(100001, VoucherTax::Line{"1", "1", "999999999"});
    lines << VoucherTax::Line{};
    const auto r = VoucherTax::compute(lines, 10, R::RoundUp, static_cast<int>(lines.size()));
    EXPECT_EQ(digits(r.discountSum), "100,000,999,899,999");
    EXPECT_EQ(r.amounts.last().cellText(), "（桁落ち）");
    EXPECT_TRUE(r.amounts.last().red());
    EXPECT_EQ(digits(r.total.value), "-100,000,999,699,997");  // 100,001 x 2 less the discounts
    EXPECT_EQ(r.total.caption(), "（桁落ち）");
    EXPECT_TRUE(r.total.red());
}

// Only cell texts that read as numbers count toward the sum. One （桁落ち） cell makes the total read
// the same, and a red flag on such a cell keeps the total red even though its value is unknown.
// 200,000 cells at the limit pass 64 bits and still read （桁落ち）.
TEST(VoucherTaxTest, SumOfTheAmountCells) {
    const QString kOver = "（桁落ち）";
    const struct {
        const char* name;
        QList<VoucherTax::AmountCell> cells;
        QString caption;
        bool red;
    } cases[] = {
        {"numbers only; the rest is no number", {{"100"}, {""}, {"-30", true}, {"x"}}, "70", false},
        {"up to the limit", {{"99999999999998"}, {"1"}}, "99,999,999,999,999", false},
        {"beyond the limit", {{"99999999999999"}, {"1"}}, kOver, false},
        {"below the negative limit", {{"-99999999999999", true}, {"-1", true}}, kOver, true},
        {"an amount read as （桁落ち）", {{"5"}, {kOver}}, kOver, false},
        {"a negative one keeps the total red", {{"5"}, {kOver, true}}, kOver, true},
        {"every cell at the limit, many of them",
         QList<VoucherTax::AmountCell>(200000, {"99999999999999"}), kOver, false},
    };
    for (const auto& c : cases) {
        const auto total = VoucherTax::sum(c.cells);
        EXPECT_EQ(total.caption(), c.caption) << c.name;
        EXPECT_EQ(total.red(), c.red) << c.name;
    }
}

// A caption groups digits and keeps decimals, and any value past fourteen whole digits, even by
// .5, reads （桁落ち）. cellNumber reads grouped, negative and decimal text and gives nothing for empty
// or junk, and rateOf falls back to 0. isRate accepts one or two ASCII digits, leading zero
// included, and rejects decimals, 100, signs, blanks and full-width digits.
TEST(VoucherTaxTest, CaptionsCellsAndRates) {
    const struct {
        const char* value;
        const char* caption;
    } captions[] = {
        {"0", "0"},
        {"999", "999"},
        {"-999", "-999"},
        {"-1234567", "-1,234,567"},
        {"-1234567.25", "-1,234,567.25"},
        {"99999999999999", "99,999,999,999,999"},
        {"99999999999999.5", "（桁落ち）"},
        {"100000000000000", "（桁落ち）"},
        {"-99999999999999", "-99,999,999,999,999"},
        {"-100000000000000", "（桁落ち）"},
    };
    for (const auto& c : captions)
        EXPECT_EQ(VoucherTax::Total{number(c.value)}.caption(), QString::fromUtf8(c.caption))
            << c.value;

    EXPECT_EQ(VoucherTax::cellNumber("1,234").value(), DecimalQty::fromInt(1234));
    EXPECT_EQ(VoucherTax::cellNumber("-3500").value(), DecimalQty::fromInt(-3500));
    EXPECT_EQ(VoucherTax::cellNumber("2.5").value().toText(), "2.5");
    EXPECT_EQ(VoucherTax::cellNumber("0.4").value().toText(), "0.4");
    EXPECT_FALSE(VoucherTax::cellNumber(""));
    EXPECT_FALSE(VoucherTax::cellNumber("abc"));
    EXPECT_EQ(VoucherTax::rateOf("8"), 8);
    EXPECT_EQ(VoucherTax::rateOf(""), 0);
    EXPECT_EQ(VoucherTax::rateOf("x"), 0);

    for (const char* rate : {"0", "5", "08", "99"}) EXPECT_TRUE(VoucherTax::isRate(rate)) << rate;
    for (const char* rate : {"", "8.5", "100", "-5", "+5", " 5", "５", "abc"})
        EXPECT_FALSE(VoucherTax::isRate(QString::fromUtf8(rate))) << rate;
}

// The limit is inclusive at ±999,999,999, and any fraction beyond it fails, whether 999999999.4 or
// -999999999.000000001.
TEST(VoucherTaxTest, HandedOverNumbersWithinTheCellRange) {
    const long long limit = VoucherTax::kItemLimit;
    for (const char* v : {"999999999", "-999999999", "0", "0.000000001"})
        EXPECT_TRUE(VoucherTax::withinLimit(number(v), limit)) << v;
    for (const char* v : {"1000000000", "-1000000000", "999999999.4", "-999999999.000000001",
                          "9000000000000000000", "1E20"})
        EXPECT_FALSE(VoucherTax::withinLimit(number(v), limit)) << v;
}

}  // namespace
