/*
 * Checks Code128's tables and encoder directly: the symbol patterns, the values a text maps to in
 * set A or B, the check value, and the element widths built from them. values returns an empty
 * optional for text its set cannot hold. elements wraps the data in a start symbol, a check symbol
 * and the stop pattern, and the tests compare both the total width and the element count against
 * moduleCount.
 */
#include "labeljet/Code128.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

TEST(Code128Test, EveryPatternIsElevenModulesWithAnEvenBarSum) {
    for (size_t v = 0; v < Code128::patterns().size(); ++v) {
        const auto& p = Code128::patterns()[v];
        // Each symbol spans 11 modules, and the widths of its bars, at the even positions, add up
        // to an even number.
        EXPECT_EQ(std::accumulate(p.begin(), p.end(), 0), 11) << v;
        EXPECT_EQ((p[0] + p[2] + p[4]) % 2, 0) << v;
    }
}

TEST(Code128Test, KnownSymbols) {
    struct Case {
        QString data;
        int set;
        QList<int> values;
        int check;
    };
    // Set B values are the character code minus 32 ('A' 65 → 33, '1' 49 → 17), and the check for
    // A1 is (104 + 33 + 2×17) % 103 = 171 % 103 = 68. In set A, controls map to their code plus 64
    // (tab 9 → 73, NUL → 64), and the start value is 103.
    const Case cases[] = {
        {QStringLiteral("A1"), Code128::SetB, {33, 17}, 68},
        {QStringLiteral("a^~"), Code128::SetB, {65, 62, 94}, (104 + 65 + 2 * 62 + 3 * 94) % 103},
        {QStringLiteral("PQRS."),
         Code128::SetB,
         {48, 49, 50, 51, 14},
         (104 + 48 + 2 * 49 + 3 * 50 + 4 * 51 + 5 * 14) % 103},
        {QStringLiteral("A\t\x1F_"),
         Code128::SetA,
         {33, 73, 95, 63},
         (103 + 33 + 2 * 73 + 3 * 95 + 4 * 63) % 103},
        {QString(QChar(0)), Code128::SetA, {64}, (103 + 64) % 103},
        {QStringLiteral("4901234567894"),
         Code128::SetB,
         {20, 25, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 20},
         -1},
    };
    for (const Case& c : cases) {
        const auto values = Code128::values(c.data, c.set);
        ASSERT_TRUE(values.has_value()) << c.data.toStdString();
        EXPECT_EQ(*values, c.values) << c.data.toStdString();
        // A check of -1 skips the check comparison for that case.
        if (c.check >= 0) {
            EXPECT_EQ(Code128::checkValue(*values, c.set), c.check);
        }
        const QList<int> elements = Code128::elements(*values, c.set);
        EXPECT_EQ(std::accumulate(elements.begin(), elements.end(), 0),
                  Code128::moduleCount(static_cast<int>(values->size())));
        // There are six elements per symbol for the start, data and check symbols, plus seven for
        // the stop: for A1 that is 6×4 + 7 = 31.
        EXPECT_EQ(elements.size(), 6 * (values->size() + 2) + 7);
    }
}

TEST(Code128Test, StartAndStopElements) {
    const QList<int> b = Code128::elements({33, 17}, Code128::SetB);
    EXPECT_EQ(b.mid(0, 6), (QList<int>{2, 1, 1, 2, 1, 4}));
    EXPECT_EQ(b.mid(b.size() - 7), (QList<int>{2, 3, 3, 1, 1, 1, 2}));
    // Offset 18 comes after the start symbol and two data symbols, 3 × 6 elements.
    EXPECT_EQ(b.mid(18, 6), (QList<int>{1, 4, 1, 2, 2, 1}));  // check value 68
    const QList<int> a = Code128::elements({}, Code128::SetA);
    EXPECT_EQ(a.mid(0, 6), (QList<int>{2, 1, 1, 4, 1, 2}));
    EXPECT_EQ(a.mid(6, 6), (QList<int>{2, 1, 2, 2, 2, 2}));  // check 103 % 103 = 0
}

// Set B refuses control characters, DEL, Latin-1 and anything beyond ASCII, while set A refuses
// 0x60 and above, such as a, ` and ~.
TEST(Code128Test, TextsWithoutASymbolAreRefused) {
    const struct {
        QString data;
        int set;
    } cases[] = {
        {QStringLiteral("ア1"), Code128::SetB}, {QStringLiteral("商品1"), Code128::SetB},
        {QStringLiteral("ｱ"), Code128::SetB},   {QStringLiteral("A\x7F"), Code128::SetB},
        {QStringLiteral("\t1"), Code128::SetB}, {QStringLiteral("é"), Code128::SetB},
        {QString(QChar(0x10)), Code128::SetB},  {QStringLiteral("😀"), Code128::SetB},
        {QStringLiteral("a"), Code128::SetA},   {QStringLiteral("AB`"), Code128::SetA},
        {QStringLiteral("~"), Code128::SetA},   {QStringLiteral("ア"), Code128::SetA},
        {QString(QChar(0xF1)), Code128::SetB},  {QString(QChar(0xFF)), Code128::SetB},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Code128::values(c.data, c.set).has_value()) << c.data.toStdString();
}

}  // namespace
