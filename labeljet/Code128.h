#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

// Code 128 in one character set, A or B, over characters (not bytes): set B takes U+0020 to
// U+007E, set A U+0000 to U+005F. The set never changes inside a symbol, and the function
// and code-set characters are never produced from data.
class Code128 {
public:
    enum Set { SetA = 0, SetB = 1 };
    static constexpr int kStartA = 103;
    static constexpr int kStartB = 104;

    // The symbol values of the data characters; nothing when a character has no value in
    // the set (the symbol would scan as another text).
    static std::optional<QList<int>> values(const QString& data, int set);
    static int checkValue(const QList<int>& values, int set);
    // Element widths in modules, bar first, of the whole symbol: start, data, check, stop.
    static QList<int> elements(const QList<int>& values, int set);
    static int moduleCount(int dataCount) { return 11 * (dataCount + 3) + 2; }
    static const std::array<std::array<int, 6>, 103>& patterns();
};
