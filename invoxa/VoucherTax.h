#pragma once

#include <QList>
#include <QString>
#include <optional>

// The voucher's tax rule, in whole numbers: tax per unit from a whole-percent rate, rounded
// by one of three rules, amounts (price + tax) x quantity, and the grand total. Every sum is
// exact: one line can reach about 2 x 10^18 and a grid holds any number of lines, so amounts
// and totals are kept in 128 bits and only shown when the amount cell can hold them.
class VoucherTax {
public:
    enum Rounding { Truncate = 0, RoundUp = 1, HalfUp = 2 };
    using Wide = __int128;

    // Range of the price, quantity and discount cells.
    static constexpr long long kItemLimit = 999999999LL;
    // Range of the amount cells; a line amount or total beyond it reads "（桁落ち）".
    static constexpr long long kAmountLimit = 99999999999999LL;
    static QString overflowText() { return QStringLiteral("（桁落ち）"); }
    static bool fits(Wide v) { return v >= -kAmountLimit && v <= kAmountLimit; }

    // price x rate / 100, rounded: Truncate toward zero; RoundUp away from zero whenever a
    // fraction remains; HalfUp away from zero from a half on.
    static long long taxPerUnit(long long price, int ratePercent, Rounding rule);

    // The whole number a number cell stands for (its value rounded as it is shown), or
    // nothing for an empty cell or text that is no number.
    static std::optional<long long> cellNumber(const QString& value);
    // A stored or typed value within `limit` either way once rounded; no number is within.
    static bool withinLimit(const QString& value, long long limit);

    // The rate of the rate box: empty or no number counts as 0.
    static int rateOf(const QString& box);
    // A rate the rate box can hold: one or two digits.
    static bool isRate(const QString& text);

    struct Line {
        QString price, quantity, discount;  // cell values of columns 3, 4 and 6
    };
    struct LineAmount {
        bool empty = false;  // neither price nor quantity: the amount cell is emptied
        Wide amount = 0;
        bool red() const { return amount < 0; }
        // What the amount cell gets: empty, the plain number or "（桁落ち）".
        QString cellText() const;
    };
    // A grand total. One made with an amount the cell cannot show is not shown either, so a
    // printed voucher never holds a total its lines do not add up to.
    struct Total {
        Wide value = 0;
        bool overflow = false;  // an amount of the sum reads "（桁落ち）"
        bool red() const { return value < 0; }
        // "（桁落ち）" beyond the amount range, else "##,###,###,###,##0".
        QString caption() const;
    };
    struct Result {
        QList<LineAmount> amounts;  // one per line, the discount row's included
        Wide discountSum = 0;       // of column 6; 0 without a discount row
        Total total;                // running total minus the discount sum
    };

    // Amounts and total of the grid rows 1.. (`lines[0]` is row 1). `discountRow` is the
    // 1-based discount row or 0; its price and quantity count as empty and its amount is
    // the negated discount sum.
    static Result compute(const QList<Line>& lines, int ratePercent, Rounding rule,
                          int discountRow);

    // One amount cell as it stands: its value and its red mark (a negative amount).
    struct AmountCell {
        QString value;
        bool red = false;
    };
    // The sum of the amount cells that hold a number. A cell reading "（桁落ち）" stands for
    // an amount just beyond the range on its side, so the total reads "（桁落ち）" too.
    static Total sum(const QList<AmountCell>& cells);

    static QString groupDigits(Wide value);
};
