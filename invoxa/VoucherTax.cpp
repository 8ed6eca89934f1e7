#include "invoxa/VoucherTax.h"

#include "common/DecimalQty.h"

namespace {

std::optional<DecimalQty> wholeNumber(const QString& value) {
    QString text = value.trimmed();
    text.remove(u',');
    if (text.isEmpty()) return std::nullopt;
    const auto number = DecimalQty::parse(text);
    if (!number) return std::nullopt;
    return number->rounded();
}

}  // namespace

long long VoucherTax::taxPerUnit(long long price, int ratePercent, Rounding rule) {
    const Wide product = static_cast<Wide>(price) * ratePercent;
    const long long whole = static_cast<long long>(product / 100);  // toward zero
    const long long rest = static_cast<long long>(product % 100);   // same sign as product
    if (rest == 0) return whole;
    const long long away = product < 0 ? -1 : 1;
    switch (rule) {
        case RoundUp:
            return whole + away;
        case HalfUp:
            return (rest < 0 ? -rest : rest) >= 50 ? whole + away : whole;
        case Truncate:
        default:
            return whole;
    }
}

std::optional<long long> VoucherTax::cellNumber(const QString& value) {
    const auto number = wholeNumber(value);
    if (!number) return std::nullopt;
    bool ok = false;
    const long long whole = number->toText().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return whole;
}

bool VoucherTax::withinLimit(const QString& value, long long limit) {
    const auto number = wholeNumber(value);
    if (!number) return true;
    return *number <= DecimalQty::fromInt(limit) && *number >= DecimalQty::fromInt(-limit);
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
    return QString::number(static_cast<long long>(amount));
}

QString VoucherTax::Total::caption() const {
    if (overflow || !fits(value)) return overflowText();
    return groupDigits(value);
}

VoucherTax::Result VoucherTax::compute(const QList<Line>& lines, int ratePercent, Rounding rule,
                                       int discountRow) {
    Result result;
    Wide discounts = 0, running = 0;
    bool overflow = false;
    for (int r = 1; r <= lines.size(); ++r) {
        const Line& line = lines[r - 1];
        if (const auto d = cellNumber(line.discount)) discounts += *d;
        const bool isDiscount = r == discountRow;
        const auto price = isDiscount ? std::nullopt : cellNumber(line.price);
        const auto quantity = isDiscount ? std::nullopt : cellNumber(line.quantity);
        LineAmount amount;
        if (price && quantity) {
            const long long tax = *quantity != 0 ? taxPerUnit(*price, ratePercent, rule) : 0;
            amount.amount = (static_cast<Wide>(*price) + tax) * *quantity;
            running += amount.amount;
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
    Total total;
    for (const AmountCell& cell : cells) {
        if (cell.value == overflowText()) {
            total.overflow = true;
            total.value += cell.red ? -(Wide(kAmountLimit) + 1) : Wide(kAmountLimit) + 1;
        } else if (const auto n = cellNumber(cell.value)) {
            total.value += *n;
        }
    }
    return total;
}

QString VoucherTax::groupDigits(Wide value) {
    const bool negative = value < 0;
    QString digits;
    do {
        const int digit = static_cast<int>(value % 10);
        digits.prepend(QChar(u'0' + (digit < 0 ? -digit : digit)));
        value /= 10;
    } while (value != 0);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
    return negative ? QStringLiteral("-") + digits : digits;
}
