#include "invoxa/VoucherHandoff.h"

#include "common/HandoffCsv.h"
#include "invoxa/VoucherTax.h"

namespace {

// The number fields of an item line with the range of the cell each fills. The amount is
// replaced by the voucher's own at once, so only its form is checked: an amount beyond the
// cell is shown as such once computed.
struct NumberField {
    int field;
    long long limit;  // 0: no range
};
constexpr NumberField kNumberFields[] = {
    {3, VoucherTax::kItemLimit}, {4, VoucherTax::kItemLimit}, {6, VoucherTax::kItemLimit}, {7, 0}};

bool within(const DecimalQty& value, long long limit) {
    if (limit == 0) return true;
    const DecimalQty shown = value.rounded();
    return shown <= DecimalQty::fromInt(limit) && shown >= DecimalQty::fromInt(-limit);
}

bool isDigits(const QString& text, qsizetype from, qsizetype to) {
    if (from >= to) return false;
    for (qsizetype i = from; i < to; ++i)
        if (text[i] < u'0' || text[i] > u'9') return false;
    return true;
}

}  // namespace

bool VoucherHandoff::isPlainDecimal(const QString& text) {
    const qsizetype start = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    const qsizetype point = text.indexOf(u'.', start);
    const qsizetype end = point < 0 ? text.size() : point;
    return isDigits(text, start, end) && (point < 0 || isDigits(text, point + 1, text.size()));
}

std::optional<DecimalQty> VoucherHandoff::plainDecimal(const QString& text) {
    if (!isPlainDecimal(text)) return std::nullopt;
    return DecimalQty::parse(text);
}

std::optional<VoucherHandoff> VoucherHandoff::read(const QString& path) {
    const auto lines = HandoffCsv::readLines(path);
    if (!lines) return std::nullopt;
    return fromLines(*lines);
}

VoucherHandoff VoucherHandoff::fromLines(const QStringList& lines) {
    VoucherHandoff h;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        QStringList fields;
        CsvSplit(line, fields);
        if (fields.value(0).isEmpty()) {
            if (const auto c = HandoffCustomer::fromFields(fields)) h.customer = c;
            continue;
        }
        const int lineNo = static_cast<int>(n + 1);
        if (!h.hasTitles) {
            // A title that reads as a number counts toward the discounts, within the cell.
            h.hasTitles = true;
            h.titles = fields;
            const QString discount = fields.value(5);
            if (isPlainDecimal(discount)) {
                const auto d = plainDecimal(discount);
                if (d) h.discountSum = h.discountSum + *d;
                if (!d || !within(*d, VoucherTax::kItemLimit))
                    h.badNumber = BadNumber{lineNo, 6, discount, true};
            }
            continue;
        }
        h.rows << fields;
        for (const NumberField& f : kNumberFields) {
            const QString value = fields.value(f.field - 1);
            if (value.isEmpty()) continue;
            const auto number = plainDecimal(value);
            if (number && f.field == 6) h.discountSum = h.discountSum + *number;
            if (h.badNumber) continue;
            if (!isPlainDecimal(value))
                h.badNumber = BadNumber{lineNo, f.field, value, false};
            else if (!number || !within(*number, f.limit))  // too long to take is beyond too
                h.badNumber = BadNumber{lineNo, f.field, value, true};
        }
    }
    return h;
}
