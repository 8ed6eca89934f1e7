#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "common/DecimalQty.h"

// The voucher's tax rule: tax per unit from a whole-percent rate, rounded by one of three
// rules, amounts (price + tax) x quantity, and the grand total. Every figure is the exact
// decimal handed over or typed: 2.5 x 150 is 375, never 3 x 150, and a sum of any number of
// lines keeps every digit. A figure is only shown when its cell can hold it.
class VoucherTax {
public:
    enum Rounding { Truncate = 0, RoundUp = 1, HalfUp = 2 };

    // Range of the price, quantity and discount cells.
    static constexpr long long kItemLimit = 999999999LL;
    // Range of the amount cells; a line amount or total beyond it reads "（桁落ち）".
    static constexpr long long kAmountLimit = 99999999999999LL;
    // Most decimals a number cell shows; a figure with more stands as read-only text.
    static constexpr int kCellDecimals = 9;
    static QString overflowText() { return QStringLiteral("（桁落ち）"); }
    static bool fits(const DecimalQty& v) { return withinLimit(v, kAmountLimit); }
    static bool withinLimit(const DecimalQty& v, long long limit);

    // price x rate / 100, made whole by its first decimal digit D (the whole part W taken
    // toward zero): Truncate W; RoundUp W when D is 0, else W moved away from zero; HalfUp W
    // when D is below 5, else away from zero. Later digits are not looked at: 50.05 rounded up
    // is 50, 50.25 is 51.
    static DecimalQty taxPerUnit(const DecimalQty& price, int ratePercent, Rounding rule);

    // The exact number a number cell holds ("1,234.5" is 1234.5), or nothing for an empty
    // cell or text that is no number.
    static std::optional<DecimalQty> cellNumber(const QString& value);

    // The rate of the rate box: empty or no number counts as 0.
    static int rateOf(const QString& box);
    // A rate the rate box can hold: one or two digits.
    static bool isRate(const QString& text);

    struct Line {
        QString price, quantity, discount;  // cell values of columns 3, 4 and 6
    };
    struct LineAmount {
        bool empty = false;  // neither price nor quantity: the amount cell is emptied
        DecimalQty amount;
        bool red() const { return amount.isNegative(); }
        // What the amount cell gets: empty, the plain exact number or "（桁落ち）".
        QString cellText() const;
    };
    // A grand total. One made with an amount the cell cannot show is not shown either, so a
    // printed voucher never holds a total its lines do not add up to.
    struct Total {
        DecimalQty value;
        bool overflow = false;  // an amount of the sum reads "（桁落ち）"
        bool red() const { return value.isNegative(); }
        // "（桁落ち）" beyond the amount range, else the exact value with grouped thousands.
        QString caption() const;
    };
    struct Result {
        QList<LineAmount> amounts;  // one per line, the discount row's included
        DecimalQty discountSum;     // of column 6; 0 without a discount row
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
};
