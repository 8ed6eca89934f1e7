#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/DecimalQty.h"

// The shipping lines of the hand-off file as the voucher takes them: lines whose first field
// is empty are skipped; the first kept line gives the grid's titles, the others its rows;
// field 6 adds up to the discount wherever it is a number (the title line's too).
struct VoucherHandoff {
    bool hasTitles = false;
    QStringList titles;       // fields of the title line
    QList<QStringList> rows;  // fields of each item line
    DecimalQty discountSum;

    // nullopt when the file is missing or cannot be read.
    static std::optional<VoucherHandoff> read(const QString& path);
    static VoucherHandoff fromLines(const QStringList& lines);
};
