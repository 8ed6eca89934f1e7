#include "invoxa/VoucherTax.h"

#include "common/DecimalQty.h"

long long VoucherTax::taxPerUnit(long long price, int ratePercent, Rounding rule) {
    const __int128 product = static_cast<__int128>(price) * ratePercent;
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
    QString text = value.trimmed();
    text.remove(u',');
    if (text.isEmpty()) return std::nullopt;
    const auto number = DecimalQty::parse(text);
    if (!number) return std::nullopt;
    bool ok = false;
    const long long whole = number->rounded().toText().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return whole;
}

int VoucherTax::rateOf(const QString& box) {
    bool ok = false;
    const int rate = box.trimmed().toInt(&ok);
    return ok ? rate : 0;
}

VoucherTax::Result VoucherTax::compute(const QList<Line>& lines, int ratePercent, Rounding rule,
                                       int discountRow) {
    Result result;
    long long discounts = 0;
    __int128 running = 0;
    for (int r = 1; r <= lines.size(); ++r) {
        const Line& line = lines[r - 1];
        if (const auto d = cellNumber(line.discount)) discounts += *d;
        const bool isDiscount = r == discountRow;
        const auto price = isDiscount ? std::nullopt : cellNumber(line.price);
        const auto quantity = isDiscount ? std::nullopt : cellNumber(line.quantity);
        LineAmount amount;
        if (price && quantity) {
            const long long p = *price, q = *quantity;
            const long long tax = q != 0 ? taxPerUnit(p, ratePercent, rule) : 0;
            amount.amount = static_cast<long long>((static_cast<__int128>(p) + tax) * q);
            running += amount.amount;
        } else if (!price && !quantity) {
            amount.empty = true;
        }
        result.amounts << amount;
    }
    if (discountRow >= 1 && discountRow <= lines.size()) {
        result.discountSum = discounts;
        result.amounts[discountRow - 1] = LineAmount{false, -discounts};
    }
    result.total = static_cast<long long>(running - result.discountSum);
    return result;
}

long long VoucherTax::sum(const QList<QString>& amountValues) {
    long long total = 0;
    for (const QString& v : amountValues)
        if (const auto n = cellNumber(v)) total += *n;
    return total;
}

QString VoucherTax::groupDigits(long long value) {
    QString digits = QString::number(value);
    const bool negative = digits.startsWith(u'-');
    if (negative) digits.remove(0, 1);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
    return negative ? QStringLiteral("-") + digits : digits;
}

QString VoucherTax::totalCaption(long long total) {
    if (total >= kTotalLimit) return QStringLiteral("（桁落ち）");
    return groupDigits(total);
}
