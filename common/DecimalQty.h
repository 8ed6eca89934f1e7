#pragma once

#include <QString>
#include <compare>
#include <optional>
#include <string>

// An exact signed decimal number for the quantities, prices and stock figures that the
// tables keep as text. Every stock change computes with it: a receipt, its update and its
// cancellation (quantity x bill-of-materials quantity, differences of stored values) give
// the same digits, so a posting and its reversal cancel out exactly, fractions included.
// Binary doubles would not: 3 x 0.1 is not 0.3 in them.
class DecimalQty {
public:
    DecimalQty() = default;  // zero
    static DecimalQty fromInt(long long value);

    // Number text as stored or typed: blanks around it, an optional sign, digits with an
    // optional decimal point, an optional exponent ("1E3"). Anything else is no number.
    static std::optional<DecimalQty> parse(const QString& text);
    // A stored figure: as parse, but an empty column counts 0.
    static std::optional<DecimalQty> parseStored(const QString& text);

    bool isZero() const { return m_digits == "0"; }
    bool isNegative() const { return m_negative; }
    // Digits after the decimal point, trailing zeros left out: 0 for "2.0", 1 for "2.5".
    int decimals() const { return m_scale; }

    DecimalQty operator-() const;
    friend DecimalQty operator+(const DecimalQty& a, const DecimalQty& b);
    friend DecimalQty operator-(const DecimalQty& a, const DecimalQty& b);
    friend DecimalQty operator*(const DecimalQty& a, const DecimalQty& b);
    friend std::strong_ordering operator<=>(const DecimalQty& a, const DecimalQty& b);
    friend bool operator==(const DecimalQty& a, const DecimalQty& b) = default;

    // Whole number nearest to the value, a half going away from zero (as the number
    // formats of the grids and the movement texts round).
    DecimalQty rounded() const;

    // Plain decimal text: "-6", "115", "1.5", "0"; no blanks, no grouping, no exponent.
    QString toText() const;
    // The movement tables' number text "0000000": the whole part zero-padded to seven
    // digits, a minus sign in front when negative, a fraction kept after a point.
    QString toSevenDigits() const;
    // Amount as the grids show it, "##,###,###,###,##0": rounded to a whole number,
    // thousands grouped, a minus sign when negative.
    QString toAmount() const;
    // The exact value with thousands grouped: "-1,234.5", "375", "0.25".
    QString toGrouped() const;

private:
    DecimalQty(bool negative, std::string digits, int scale);
    void normalise();
    std::string wholePart() const;
    std::string fractionPart() const;

    bool m_negative = false;
    std::string m_digits = "0";  // magnitude, most significant digit first
    int m_scale = 0;             // how many of m_digits stand after the decimal point
};
