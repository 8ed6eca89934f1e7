#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/DecimalQty.h"
#include "common/HandoffCustomer.h"

// The shipping lines of the hand-off file as the voucher takes them: lines whose first field
// is empty are skipped; the first kept line gives the grid's titles, the others its rows;
// field 6 adds up to the discount wherever it is a number (the title line's too).
struct VoucherHandoff {
    bool hasTitles = false;
    QStringList titles;       // fields of the title line
    QList<QStringList> rows;  // fields of each item line
    DecimalQty discountSum;
    // The customer the hand-off carries when Main could not store it in the print ini.
    std::optional<HandoffCustomer> customer;

    // The first number field of an item line that is no plain decimal or that its cell
    // cannot hold. Such a file is refused whole: a line the grid would show as 0 would
    // print a total that leaves it out.
    struct BadNumber {
        int line = 0;   // 1-based line of the file
        int field = 0;  // 1-based field, the grid column it would fill
        QString value;
        bool beyondRange = false;  // a plain decimal beyond the cell, else no plain decimal
    };
    std::optional<BadNumber> badNumber;

    // A number as Main writes it: an optional sign, digits and optional decimals, nothing
    // else (no blanks, no grouping, no exponent).
    static bool isPlainDecimal(const QString& text);
    // Its value; nullopt for any other text, or one too long to take.
    static std::optional<DecimalQty> plainDecimal(const QString& text);

    // nullopt when the file is missing or cannot be read.
    static std::optional<VoucherHandoff> read(const QString& path);
    static VoucherHandoff fromLines(const QStringList& lines);
};
