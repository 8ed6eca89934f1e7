/*
 * Checks the exact decimal type used for stock figures: how stored and typed texts parse into one
 * canonical text, which texts are refused, exact arithmetic, ordering by value, and the two fixed
 * display formats. Every test goes through the two helpers below, which parse and then unwrap the
 * result, so they are only given texts that must parse.
 */
#include <gtest/gtest.h>

#include "common/DecimalQty.h"

namespace {

// Parses and renders back in canonical form; value() is called without a check, so a refused text
// here would break the test rather than fail an expectation.
QString text(const char* s) { return DecimalQty::parse(QString::fromUtf8(s)).value().toText(); }

DecimalQty num(const char* s) { return DecimalQty::parse(QString::fromUtf8(s)).value(); }

}  // namespace

TEST(DecimalQty, ParsesStoredAndTypedNumberTexts) {
    // Leading zeros, a plus sign, spaces and trailing fraction zeros are dropped, minus zero
    // becomes "0", and an exponent is expanded: "2.5e-2" moves the point two places left to give
    // "0.025".
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},          {"00", "0"},
        {"-0", "0"},         {"0000120", "120"},
        {" 12 ", "12"},      {"+7", "7"},
        {"-0000005", "-5"},  {"1.50", "1.5"},
        {".5", "0.5"},       {"5.", "5"},
        {"-0.050", "-0.05"}, {"1E3", "1000"},
        {"2.5e-2", "0.025"}, {"99999999999999", "99999999999999"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(text(in), QString::fromUtf8(out)) << in;
}

TEST(DecimalQty, RefusesTextsThatAreNoNumber) {
    // Blank texts, a lone sign or point, grouping commas, full-width digits, hex, a dangling
    // exponent and an exponent as large as "1E999" must all give no value.
    for (const char* bad : {"", " ", "-", ".", "1.2.3", "12a", "a12", "1,234", "1E", "1E+", "１２",
                            "--1", "1E999", "0x10"})
        EXPECT_FALSE(DecimalQty::parse(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(DecimalQty, ArithmeticIsExactWhereDoublesAreNot) {
    // 0.1 has no exact binary double, so this product done in doubles would not print as 0.3.
    EXPECT_EQ((num("3") * num("0.1")).toText(), "0.3");
    EXPECT_EQ((num("0.1") + num("0.2")).toText(), "0.3");
    EXPECT_EQ((num("120") + num("-5")).toText(), "115");
    EXPECT_EQ((num("5") - num("7.25")).toText(), "-2.25");
    EXPECT_EQ((-(num("3") * num("2"))).toText(), "-6");
    EXPECT_EQ((num("-1.5") * num("-4")).toText(), "6");
    EXPECT_EQ((num("0") * num("-4")).toText(), "0");  // never "-0"
    EXPECT_EQ((num("99999999999990") + num("9")).toText(), "99999999999999");
    // The sum has seventeen digits, so the type itself sets no fourteen-digit limit; ZaikoUpdate
    // refuses such stocks on its own.
    EXPECT_EQ((num("9999999999999999") + num("1")).toText(), "10000000000000000");
    EXPECT_EQ(DecimalQty::fromInt(-42).toText(), "-42");
    // The smallest long long has no positive counterpart, so its full magnitude must come out
    // without overflowing.
    EXPECT_EQ(DecimalQty::fromInt(std::numeric_limits<long long>::min()).toText(),
              "-9223372036854775808");
}

TEST(DecimalQty, ReceiptAndCancellationCancelOut) {
    // A receipt of q takes q x s from a component; its cancellation gives s x q back.
    for (const char* q : {"3", "7", "0.3", "12.5"})
        for (const char* s : {"2", "0.1", "0.333", "1.75", "-2"}) {
            const DecimalQty stock = num("10.01");
            // Traced for q = 0.3, s = 0.333: taken is -0.0999, cancelD is -0.3, givenBack is
            // -(0.333 × -0.3) = 0.0999, so the stock returns to exactly 10.01; s = -2 covers a
            // negative component amount.
            const DecimalQty taken = -(num(q) * num(s));
            const DecimalQty cancelD = -(num(q) - num("0"));
            const DecimalQty givenBack = -(num(s) * cancelD);
            EXPECT_EQ(stock + taken + givenBack, stock) << q << " x " << s;
        }
}

TEST(DecimalQty, ComparesByValue) {
    EXPECT_TRUE(num("5") > num("4.99"));
    EXPECT_TRUE(num("-1") < num("0"));
    EXPECT_TRUE(num("-2") < num("-1.5"));
    // Equality is by value, not by text.
    EXPECT_TRUE(num("010") == num("10.0"));
    EXPECT_TRUE(num("99999999999999") < num("100000000000000"));
    EXPECT_FALSE(num("0").isNegative());
    EXPECT_TRUE(num("-0.001").isNegative());
}

// toSevenDigits pads the integer part to seven digits after the sign, keeps any fraction and shows
// longer integers whole; toAmount rounds half away from zero ("1.5" to "2", "-2.5" to "-3"),
// groups by threes, and rounds "-0.4" to "0", not "-0".
TEST(DecimalQty, FormatsSevenDigitAndAmountTexts) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        // value, "0000000", "##,###,###,###,##0"
        {"0", "0000000", "0"},
        {"3", "0000003", "3"},
        {"-5", "-0000005", "-5"},
        {"1234567", "1234567", "1,234,567"},
        {"12345678", "12345678", "12,345,678"},
        {"1.5", "0000001.5", "2"},
        {"-2.5", "-0000002.5", "-3"},
        {"0.4", "0000000.4", "0"},
        {"-0.4", "-0000000.4", "0"},
        {"99999999999999", "99999999999999", "99,999,999,999,999"},
        {"1000", "0001000", "1,000"},
        {"100000", "0100000", "100,000"},
    };
    for (const auto& [in, seven, amount] : cases) {
        EXPECT_EQ(num(in).toSevenDigits(), QString::fromUtf8(seven)) << in;
        EXPECT_EQ(num(in).toAmount(), QString::fromUtf8(amount)) << in;
    }
}
