#include "invoxa/VoucherHandoff.h"

#include "common/HandoffCsv.h"

std::optional<VoucherHandoff> VoucherHandoff::read(const QString& path) {
    const auto lines = HandoffCsv::readLines(path);
    if (!lines) return std::nullopt;
    return fromLines(*lines);
}

VoucherHandoff VoucherHandoff::fromLines(const QStringList& lines) {
    VoucherHandoff h;
    for (const QString& text : lines) {
        QString line = text;
        QStringList fields;
        CsvSplit(line, fields);
        if (fields.value(0).isEmpty()) continue;
        if (fields.size() >= 6) {
            if (const auto d = DecimalQty::parse(fields[5])) h.discountSum = h.discountSum + *d;
        }
        if (!h.hasTitles) {
            h.hasTitles = true;
            h.titles = fields;
        } else {
            h.rows << fields;
        }
    }
    return h;
}
