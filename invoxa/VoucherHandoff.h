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

    // The first price, quantity or discount of an item line that its cell cannot hold. The
    // amount (field 7) is not taken: the voucher computes its own at once.
    struct OutOfRange {
        int line = 0;   // 1-based line of the file
        int field = 0;  // 1-based field, the grid column it would fill
        QString value;
    };
    std::optional<OutOfRange> outOfRange;

    // nullopt when the file is missing or cannot be read.
    static std::optional<VoucherHandoff> read(const QString& path);
    static VoucherHandoff fromLines(const QStringList& lines);
};
