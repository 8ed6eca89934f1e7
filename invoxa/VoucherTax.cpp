/*
 * Works out the voucher's money figures in exact decimals. taxPerUnit multiplies price by rate and
 * by 0.01, then rounds by reading the product's decimal text: the part before the point is the
 * whole, and the first digit after it decides the rule. compute walks the grid lines in order and
 * adds (price + tax) x quantity for each line holding both numbers. It also totals column 6 of
 * every line and, when the discount row is in range, puts that total negated into the discount
 * row's amount and subtracts it from the total. sum re-totals the amount cells as shown, counting
 * an overflow cell as one past the limit.
 */
#include "invoxa/VoucherTax.h"

namespace {

// Moves the truncated whole one unit further from zero: 99 becomes 100, and -99 becomes -100.
DecimalQty awayFromZero(const DecimalQty& whole, bool negative) {
    return whole + DecimalQty::fromInt(negative ? -1 : 1);
}

}  // namespace

// Both ends are inclusive: with kAmountLimit, 99999999999999 fits and one more does not.
bool VoucherTax::withinLimit(const DecimalQty& v, long long limit) {
    return v <= DecimalQty::fromInt(limit) && v >= DecimalQty::fromInt(-limit);
}

DecimalQty VoucherTax::taxPerUnit(const DecimalQty& price, int ratePercent, Rounding rule) {
    static const DecimalQty hundredth = *DecimalQty::parse(QStringLiteral("0.01"));
    const DecimalQty tax = price * DecimalQty::fromInt(ratePercent) * hundredth;
    const QString text = tax.toText();
    const qsizetype point = text.indexOf(u'.');
    if (point < 0) return tax;
    // Worked: price 999 at 10% gives 99.9, so the whole is 99 and the first digit is 9: Truncate
    // gives 99, while RoundUp and HalfUp give 100. For -999 the text before the point is "-99",
    // and the negative sign sends rounding to -100.
    const DecimalQty whole = *DecimalQty::parse(text.left(point));
    const int first = text[point + 1].unicode() - u'0';
    switch (rule) {
        case RoundUp:
            return first == 0 ? whole : awayFromZero(whole, tax.isNegative());
        case HalfUp:
            return first < 5 ? whole : awayFromZero(whole, tax.isNegative());
        case Truncate:
        default:
            return whole;
    }
}

std::optional<DecimalQty> VoucherTax::cellNumber(const QString& value) {
    QString text = value.trimmed();
    text.remove(u',');
    if (text.isEmpty()) return std::nullopt;
    return DecimalQty::parse(text);
}

int VoucherTax::rateOf(const QString& box) {
    bool ok = false;
    const int rate = box.trimmed().toInt(&ok);
    return ok ? rate : 0;
}

bool VoucherTax::isRate(const QString& text) {
    if (text.isEmpty() || text.size() > 2) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString VoucherTax::LineAmount::cellText() const {
    if (empty) return QString();
    if (!fits(amount)) return overflowText();
    return amount.toText();
}

QString VoucherTax::Total::caption() const {
    if (overflow || !fits(value)) return overflowText();
    return value.toGrouped();
}

VoucherTax::Result VoucherTax::compute(const QList<Line>& lines, int ratePercent, Rounding rule,
                                       int discountRow) {
    Result result;
    DecimalQty discounts, running;
    bool overflow = false;
    for (int r = 1; r <= lines.size(); ++r) {
        const Line& line = lines[r - 1];
        // Column 6 is summed from every line, not only the discount row, but the sum is used only
        // when discountRow is in range.
        if (const auto d = cellNumber(line.discount)) discounts = discounts + *d;
        const bool isDiscount = r == discountRow;
        const auto price = isDiscount ? std::nullopt : cellNumber(line.price);
        const auto quantity = isDiscount ? std::nullopt : cellNumber(line.quantity);
        LineAmount amount;
        if (price && quantity) {
            const DecimalQty tax =
                quantity->isZero() ? DecimalQty() : taxPerUnit(*price, ratePercent, rule);
            amount.amount = (*price + tax) * *quantity;
            running = running + amount.amount;
            overflow = overflow || !fits(amount.amount);
        } else if (!price && !quantity) {
            amount.empty = true;
        }
        result.amounts << amount;
    }
    if (discountRow >= 1 && discountRow <= lines.size()) {
        result.discountSum = discounts;
        result.amounts[discountRow - 1] = LineAmount{false, -discounts};
        overflow = overflow || !fits(-discounts);
    }
    result.total = Total{running - result.discountSum, overflow};
    return result;
}

VoucherTax::Total VoucherTax::sum(const QList<AmountCell>& cells) {
    static const DecimalQty beyond = DecimalQty::fromInt(kAmountLimit + 1);
    Total total;
    for (const AmountCell& cell : cells) {
        if (cell.value == overflowText()) {
            total.overflow = true;
            total.value = total.value + (cell.red ? -beyond : beyond);
        } else if (const auto n = cellNumber(cell.value)) {
            total.value = total.value + *n;
        }
    }
    return total;
}
