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

bool isDigits(const QString& text, qsizetype from, qsizetype to) {
    if (from >= to) return false;
    for (qsizetype i = from; i < to; ++i)
        if (text[i] < u'0' || text[i] > u'9') return false;
    return true;
}

// What keeps a plain decimal out of its cell, if anything: too long to take counts as beyond.
std::optional<VoucherHandoff::Fault> cellFault(const std::optional<DecimalQty>& number,
                                               long long limit) {
    if (!number) return VoucherHandoff::Fault::BeyondRange;
    if (limit == 0) return std::nullopt;
    if (!VoucherTax::withinLimit(*number, limit)) return VoucherHandoff::Fault::BeyondRange;
    if (number->decimals() > VoucherTax::kCellDecimals)
        return VoucherHandoff::Fault::TooManyDecimals;
    return std::nullopt;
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

std::optional<VoucherHandoff> VoucherHandoff::read(const QString& path, int* readError) {
    const auto text = HandoffCsv::readText(path, readError);
    if (!text) return std::nullopt;
    return fromLines(text->lines, text->undecodableLine, text->lastLineEnded);
}

void VoucherHandoff::fail(Fault fault, int line, int field, const QString& value) {
    if (!bad) bad = Bad{fault, line, field, value};
}

VoucherHandoff VoucherHandoff::fromLines(const QStringList& lines, int undecodableLine,
                                         bool lastLineEnded) {
    VoucherHandoff h;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNo = static_cast<int>(n + 1);
        // A file caught while another program writes it ends inside a line: whatever else
        // that line shows (a cut character or quote) follows from the cut.
        if (n + 1 == lines.size() && !lastLineEnded) h.fail(Fault::Unended, lineNo);
        if (lineNo == undecodableLine) h.fail(Fault::Undecodable, lineNo);
        QString line = lines[n];
        QStringList fields;
        bool unclosed = false;
        CsvSplit(line, fields, &unclosed);
        if (unclosed) h.fail(Fault::UnclosedQuote, lineNo);
        if (fields.size() < HandoffCsv::wholeFieldCount(fields)) h.fail(Fault::ShortLine, lineNo);
        if (fields.value(0).isEmpty()) {
            if (const auto c = HandoffCustomer::fromFields(fields)) h.customer = c;
            continue;
        }
        if (!h.hasTitles)
            h.takeTitles(fields, lineNo);
        else
            h.takeRow(fields, lineNo);
    }
    return h;
}

// A title that reads as a number counts toward the discounts, within the cell.
void VoucherHandoff::takeTitles(const QStringList& fields, int lineNo) {
    hasTitles = true;
    titles = fields;
    const QString discount = fields.value(5);
    if (!isPlainDecimal(discount)) return;
    const auto d = plainDecimal(discount);
    if (d) discountSum = discountSum + *d;
    if (const auto f = cellFault(d, VoucherTax::kItemLimit)) fail(*f, lineNo, 6, discount);
}

void VoucherHandoff::takeRow(const QStringList& fields, int lineNo) {
    rows << fields;
    for (const NumberField& f : kNumberFields) {
        const QString value = fields.value(f.field - 1);
        if (value.isEmpty()) continue;
        const auto number = plainDecimal(value);
        if (number && f.field == 6) discountSum = discountSum + *number;
        if (!isPlainDecimal(value))
            fail(Fault::NoNumber, lineNo, f.field, value);
        else if (const auto fault = cellFault(number, f.limit))
            fail(*fault, lineNo, f.field, value);
    }
}
