#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <optional>

// The numbers of number cells, worked on as decimal digits: a double keeps only about 16
// digits, and a cell must show every digit it holds. Rounding to a cell's decimal places is
// done on the digits too, halves away from zero, so 1.005 rounds to 1.01 as it reads.
class SpreadGridDecimal {
public:
    // The plain value of `text` (blanks around, an optional sign, digits with optional ","
    // between them and one decimal point) rounded to `places`: no separators, no leading
    // zeros, no trailing zeros after the point, "0" for zero. Nothing when it is no number.
    static std::optional<QString> valueOf(QStringView text, int places);

    // `value` as a cell shows it: exactly `places` decimals, digit groups divided by ","
    // when `sep`; empty when `value` is no number.
    static QString textOf(QStringView value, int places, bool sep);

    // What decides how wide a plain value is shown: its sign and its count of whole digits.
    struct Shape {
        bool negative = false;
        int wholeDigits = 0;
    };
    // Inline and for either kind of view: a fill takes the shape of every number it writes.
    template <typename View>
    static Shape shapeOf(View plain) {
        const qsizetype n = plain.size();
        const bool negative = n > 0 && QChar(plain[0]) == u'-';
        qsizetype point = negative ? 1 : 0;
        while (point < n && QChar(plain[point]) != u'.') ++point;
        return Shape{negative, static_cast<int>(point - (negative ? 1 : 0))};
    }
};
