#include "invoxa/VoucherHandoff.h"

#include "common/HandoffCsv.h"
#include "invoxa/VoucherTax.h"

namespace {

// The number fields of an item line and the grid columns they fill.
constexpr int kNumberFields[] = {3, 4, 6};

}  // namespace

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
        if (fields.value(0).isEmpty()) continue;
        if (fields.size() >= 6) {
            if (const auto d = DecimalQty::parse(fields[5])) h.discountSum = h.discountSum + *d;
        }
        if (!h.hasTitles) {
            h.hasTitles = true;
            h.titles = fields;
            continue;
        }
        h.rows << fields;
        for (int field : kNumberFields) {
            const QString value = fields.value(field - 1);
            if (!h.outOfRange && !VoucherTax::withinLimit(value, VoucherTax::kItemLimit))
                h.outOfRange = OutOfRange{static_cast<int>(n + 1), field, value};
        }
    }
    return h;
}
