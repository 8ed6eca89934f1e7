/*
 * Builds Code 128 symbols as element widths in modules. values maps each character to its symbol
 * value in one set. checkValue computes the weighted check value modulo 103. elements joins the
 * start, data, check and stop patterns into one list. elements indexes the pattern table without
 * checking, so its input should come from values for the same set.
 */
#include "labeljet/Code128.h"

namespace {

// Bar, space, bar, space, bar, space widths of the symbol values 0 to 102.
constexpr std::array<std::array<int, 6>, 103> kPatterns{{
    {2, 1, 2, 2, 2, 2}, {2, 2, 2, 1, 2, 2}, {2, 2, 2, 2, 2, 1}, {1, 2, 1, 2, 2, 3},
    {1, 2, 1, 3, 2, 2}, {1, 3, 1, 2, 2, 2}, {1, 2, 2, 2, 1, 3}, {1, 2, 2, 3, 1, 2},
    {1, 3, 2, 2, 1, 2}, {2, 2, 1, 2, 1, 3}, {2, 2, 1, 3, 1, 2}, {2, 3, 1, 2, 1, 2},
    {1, 1, 2, 2, 3, 2}, {1, 2, 2, 1, 3, 2}, {1, 2, 2, 2, 3, 1}, {1, 1, 3, 2, 2, 2},
    {1, 2, 3, 1, 2, 2}, {1, 2, 3, 2, 2, 1}, {2, 2, 3, 2, 1, 1}, {2, 2, 1, 1, 3, 2},
    {2, 2, 1, 2, 3, 1}, {2, 1, 3, 2, 1, 2}, {2, 2, 3, 1, 1, 2}, {3, 1, 2, 1, 3, 1},
    {3, 1, 1, 2, 2, 2}, {3, 2, 1, 1, 2, 2}, {3, 2, 1, 2, 2, 1}, {3, 1, 2, 2, 1, 2},
    {3, 2, 2, 1, 1, 2}, {3, 2, 2, 2, 1, 1}, {2, 1, 2, 1, 2, 3}, {2, 1, 2, 3, 2, 1},
    {2, 3, 2, 1, 2, 1}, {1, 1, 1, 3, 2, 3}, {1, 3, 1, 1, 2, 3}, {1, 3, 1, 3, 2, 1},
    {1, 1, 2, 3, 1, 3}, {1, 3, 2, 1, 1, 3}, {1, 3, 2, 3, 1, 1}, {2, 1, 1, 3, 1, 3},
    {2, 3, 1, 1, 1, 3}, {2, 3, 1, 3, 1, 1}, {1, 1, 2, 1, 3, 3}, {1, 1, 2, 3, 3, 1},
    {1, 3, 2, 1, 3, 1}, {1, 1, 3, 1, 2, 3}, {1, 1, 3, 3, 2, 1}, {1, 3, 3, 1, 2, 1},
    {3, 1, 3, 1, 2, 1}, {2, 1, 1, 3, 3, 1}, {2, 3, 1, 1, 3, 1}, {2, 1, 3, 1, 1, 3},
    {2, 1, 3, 3, 1, 1}, {2, 1, 3, 1, 3, 1}, {3, 1, 1, 1, 2, 3}, {3, 1, 1, 3, 2, 1},
    {3, 3, 1, 1, 2, 1}, {3, 1, 2, 1, 1, 3}, {3, 1, 2, 3, 1, 1}, {3, 3, 2, 1, 1, 1},
    {3, 1, 4, 1, 1, 1}, {2, 2, 1, 4, 1, 1}, {4, 3, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 4},
    {1, 1, 1, 4, 2, 2}, {1, 2, 1, 1, 2, 4}, {1, 2, 1, 4, 2, 1}, {1, 4, 1, 1, 2, 2},
    {1, 4, 1, 2, 2, 1}, {1, 1, 2, 2, 1, 4}, {1, 1, 2, 4, 1, 2}, {1, 2, 2, 1, 1, 4},
    {1, 2, 2, 4, 1, 1}, {1, 4, 2, 1, 1, 2}, {1, 4, 2, 2, 1, 1}, {2, 4, 1, 2, 1, 1},
    {2, 2, 1, 1, 1, 4}, {4, 1, 3, 1, 1, 1}, {2, 4, 1, 1, 1, 2}, {1, 3, 4, 1, 1, 1},
    {1, 1, 1, 2, 4, 2}, {1, 2, 1, 1, 4, 2}, {1, 2, 1, 2, 4, 1}, {1, 1, 4, 2, 1, 2},
    {1, 2, 4, 1, 1, 2}, {1, 2, 4, 2, 1, 1}, {4, 1, 1, 2, 1, 2}, {4, 2, 1, 1, 1, 2},
    {4, 2, 1, 2, 1, 1}, {2, 1, 2, 1, 4, 1}, {2, 1, 4, 1, 2, 1}, {4, 1, 2, 1, 2, 1},
    {1, 1, 1, 1, 4, 3}, {1, 1, 1, 3, 4, 1}, {1, 3, 1, 1, 4, 1}, {1, 1, 4, 1, 1, 3},
    {1, 1, 4, 3, 1, 1}, {4, 1, 1, 1, 1, 3}, {4, 1, 1, 3, 1, 1}, {1, 1, 3, 1, 4, 1},
    {1, 1, 4, 1, 3, 1}, {3, 1, 1, 1, 4, 1}, {4, 1, 1, 1, 3, 1},
}};

// The start patterns are kept outside the table, whose 103 entries end before the start values 103
// and 104. The stop pattern has seven elements and ends on a bar, so a whole symbol has an odd
// element count.
constexpr std::array<int, 6> kStartAPattern{2, 1, 1, 4, 1, 2};
constexpr std::array<int, 6> kStartBPattern{2, 1, 1, 2, 1, 4};
constexpr std::array<int, 7> kStopPattern{2, 3, 3, 1, 1, 1, 2};

// In set B, 0x20 to 0x7E map to 0 to 94, so 'A' (0x41) gives 33. Any other set is treated as set
// A. There, 0x20 to 0x5F map to 0 to 63 and the control characters 0x00 to 0x1F map to 64 to 95,
// so a tab (0x09) gives 73. Lower case has no value in set A.
int valueOf(char16_t c, int set) {
    if (set == Code128::SetB) return c >= 0x20 && c <= 0x7E ? c - 0x20 : -1;
    if (c >= 0x20 && c <= 0x5F) return c - 0x20;
    return c < 0x20 ? c + 64 : -1;
}

}  // namespace

const std::array<std::array<int, 6>, 103>& Code128::patterns() { return kPatterns; }

// Stops at the first character without a value. Empty data gives an empty list rather than
// nothing.
std::optional<QList<int>> Code128::values(const QString& data, int set) {
    QList<int> out;
    out.reserve(data.size());
    for (const QChar c : data) {
        const int v = valueOf(c.unicode(), set);
        if (v < 0) return std::nullopt;
        out.append(v);
    }
    return out;
}

// The start value has weight 1 and each data value is weighted by its position from 1. For set B
// and "AB": 104 + 1·33 + 2·34 = 205, and 205 % 103 = 102. The sum is a long long, so long data
// cannot overflow it.
int Code128::checkValue(const QList<int>& values, int set) {
    long long sum = set == SetA ? kStartA : kStartB;
    for (qsizetype i = 0; i < values.size(); ++i) sum += (i + 1) * values[i];
    return static_cast<int>(sum % 103);
}

// Any set other than SetA gets the B start, so the set must match the one given to values. If it
// does not, the start and check disagree with the data values. For n values the list has 6·(n + 2)
// + 7 widths.
QList<int> Code128::elements(const QList<int>& values, int set) {
    QList<int> out;
    const auto& start = set == SetA ? kStartAPattern : kStartBPattern;
    out.append(QList<int>(start.begin(), start.end()));
    for (const int v : values) out.append(QList<int>(kPatterns[v].begin(), kPatterns[v].end()));
    const auto& check = kPatterns[checkValue(values, set)];
    out.append(QList<int>(check.begin(), check.end()));
    out.append(QList<int>(kStopPattern.begin(), kStopPattern.end()));
    return out;
}
