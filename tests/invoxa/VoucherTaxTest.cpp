#include <gtest/gtest.h>

#include "invoxa/VoucherTax.h"

namespace {

using R = VoucherTax::Rounding;

TEST(VoucherTaxTest, TaxPerUnitByRule) {
    const struct {
        long long price;
        int rate;
        long long truncate, up, halfUp;
    } cases[] = {
        {1005, 5, 50, 51, 50},  // 50.25
        {1001, 5, 50, 51, 50},  // 50.05: any fraction rounds up
        {1000, 8, 80, 80, 80},  // exact
        {100, 7, 7, 7, 7},      // 7 exactly, not 7.000000000000001
        {1250, 1, 12, 13, 13},  // 12.5
        {1249, 1, 12, 13, 12},  // 12.49
        {-10, 5, 0, -1, -1},    // -0.5 goes away from zero
        {-1001, 5, -50, -51, -50},
        {0, 10, 0, 0, 0},
        {999999999, 99, 989999999, 990000000, 989999999},  // 989,999,999.01
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VoucherTax::taxPerUnit(c.price, c.rate, R::Truncate), c.truncate) << c.price;
        EXPECT_EQ(VoucherTax::taxPerUnit(c.price, c.rate, R::RoundUp), c.up) << c.price;
        EXPECT_EQ(VoucherTax::taxPerUnit(c.price, c.rate, R::HalfUp), c.halfUp) << c.price;
    }
}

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
        QList<long long> amounts;
        long long total;
    } cases[] = {
        {R::Truncate, {2110, -10, 0, 0, 3144}, 5244},
        {R::RoundUp, {2112, -11, 0, 0, 3147}, 5248},
        {R::HalfUp, {2110, -11, 0, 0, 3147}, 5246},
    };
    for (const auto& c : cases) {
        const auto noDiscount = VoucherTax::compute(lines, 5, c.rule, 0);
        ASSERT_EQ(noDiscount.amounts.size(), 5);
        for (int i = 0; i < 5; ++i)
            if (i != 3) {
                EXPECT_EQ(noDiscount.amounts[i].amount, c.amounts[i]) << i;
            }
        EXPECT_TRUE(noDiscount.amounts[3].empty);
        EXPECT_FALSE(noDiscount.amounts[2].empty);
        EXPECT_TRUE(noDiscount.amounts[1].red());
        EXPECT_EQ(noDiscount.total, c.total) << "discounts count only with a discount row";

        // With row 4 as the discount row: its amount is minus the discounts of column 6.
        const auto withDiscount = VoucherTax::compute(lines, 5, c.rule, 4);
        EXPECT_EQ(withDiscount.discountSum, 50);
        EXPECT_EQ(withDiscount.amounts[3].amount, -50);
        EXPECT_EQ(withDiscount.total, c.total - 50);
    }
}

TEST(VoucherTaxTest, DiscountRowPriceAndQuantityDoNotCount) {
    const auto r = VoucherTax::compute({{"100", "1", "5"}, {"999", "9", ""}}, 0, R::Truncate, 2);
    EXPECT_EQ(r.amounts[0].amount, 100);
    EXPECT_EQ(r.amounts[1].amount, -5);
    EXPECT_EQ(r.total, 95);
}

TEST(VoucherTaxTest, TotalCaption) {
    EXPECT_EQ(VoucherTax::totalCaption(VoucherTax::kTotalLimit), "（桁落ち）");
    EXPECT_EQ(VoucherTax::totalCaption(VoucherTax::kTotalLimit + 5), "（桁落ち）");
    EXPECT_EQ(VoucherTax::totalCaption(VoucherTax::kTotalLimit - 1), "99,999,999,999,999");
    EXPECT_EQ(VoucherTax::totalCaption(0), "0");
    EXPECT_EQ(VoucherTax::totalCaption(-1234567), "-1,234,567");
    EXPECT_EQ(VoucherTax::totalCaption(999), "999");
    EXPECT_EQ(VoucherTax::totalCaption(-999), "-999");
}

TEST(VoucherTaxTest, CellsAndRates) {
    EXPECT_EQ(VoucherTax::cellNumber("1,234"), 1234);
    EXPECT_EQ(VoucherTax::cellNumber("-3500"), -3500);
    EXPECT_EQ(VoucherTax::cellNumber("2.5"), 3);
    EXPECT_FALSE(VoucherTax::cellNumber(""));
    EXPECT_FALSE(VoucherTax::cellNumber("abc"));
    EXPECT_EQ(VoucherTax::rateOf("8"), 8);
    EXPECT_EQ(VoucherTax::rateOf(""), 0);
    EXPECT_EQ(VoucherTax::rateOf("x"), 0);
    EXPECT_EQ(VoucherTax::sum({"100", "", "-30", "x"}), 70);
}

}  // namespace
