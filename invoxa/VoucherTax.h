#pragma once

#include <QList>
#include <QString>
#include <optional>

// The voucher's tax rule, in whole numbers: tax per unit from a whole-percent rate, rounded
// by one of three rules, amounts (price + tax) x quantity, and the grand total.
class VoucherTax {
public:
    enum Rounding { Truncate = 0, RoundUp = 1, HalfUp = 2 };

    // The grand total at or beyond which the total is shown as "（桁落ち）".
    static constexpr long long kTotalLimit = 100000000000000LL;  // 10^14

    // price x rate / 100, rounded: Truncate toward zero; RoundUp away from zero whenever a
    // fraction remains; HalfUp away from zero from a half on.
    static long long taxPerUnit(long long price, int ratePercent, Rounding rule);

    // The whole number a number cell stands for (its value rounded as it is shown), or
    // nothing for an empty cell or text that is no number.
    static std::optional<long long> cellNumber(const QString& value);

    // The rate of the rate box: empty or no number counts as 0.
    static int rateOf(const QString& box);

    struct Line {
        QString price, quantity, discount;  // cell values of columns 3, 4 and 6
    };
    struct LineAmount {
        bool empty = false;  // neither price nor quantity: the amount cell is emptied
        long long amount = 0;
        bool red() const { return amount < 0; }
    };
    struct Result {
        QList<LineAmount> amounts;  // one per line, the discount row's included
        long long discountSum = 0;  // of column 6; 0 without a discount row
        long long total = 0;        // running total minus the discount sum
    };

    // Amounts and total of the grid rows 1.. (`lines[0]` is row 1). `discountRow` is the
    // 1-based discount row or 0; its price and quantity count as empty and its amount is
    // the negated discount sum.
    static Result compute(const QList<Line>& lines, int ratePercent, Rounding rule,
                          int discountRow);

    // The sum of the amount cells that hold a number.
    static long long sum(const QList<QString>& amountValues);

    // "（桁落ち）" from 10^14 on, else "##,###,###,###,##0".
    static QString totalCaption(long long total);
    static QString groupDigits(long long value);
};
