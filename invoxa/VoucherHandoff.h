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

    // The first thing in the file that the voucher cannot take as it stands. Such a file is
    // refused whole: half a voucher, a line swallowed by a quote or a figure other than the
    // one handed over is worse than none.
    enum class Fault {
        NoNumber,         // a number field that is no plain decimal
        BeyondRange,      // a plain decimal beyond its cell
        TooManyDecimals,  // more decimals than a cell shows
        UnclosedQuote,    // a quote the line never closes
        Undecodable,      // bytes that are neither UTF-8 nor code page 932
        ShortLine,        // fewer fields than the line is written with
        Unended,          // a last line without its line end: the file is not whole
    };
    struct Bad {
        Fault fault = Fault::NoNumber;
        int line = 0;   // 1-based line of the file
        int field = 0;  // 1-based field, the grid column it would fill; 0 for a line fault
        QString value;
    };
    std::optional<Bad> bad;

    // A number as Main writes it: an optional sign, digits and optional decimals, nothing
    // else (no blanks, no grouping, no exponent).
    static bool isPlainDecimal(const QString& text);
    // Its value; nullopt for any other text, or one too long to take.
    static std::optional<DecimalQty> plainDecimal(const QString& text);

    // nullopt when the file is missing or cannot be read; `readError` gets the system's error
    // of a file that is there and whose read failed (0 otherwise).
    static std::optional<VoucherHandoff> read(const QString& path, int* readError = nullptr);
    // `undecodableLine`: the 1-based line whose bytes could not be read, 0 for none;
    // `lastLineEnded`: whether the file's last line had its line end.
    static VoucherHandoff fromLines(const QStringList& lines, int undecodableLine = 0,
                                    bool lastLineEnded = true);

private:
    void takeTitles(const QStringList& fields, int lineNo);
    void takeRow(const QStringList& fields, int lineNo);
    void fail(Fault fault, int line, int field = 0, const QString& value = QString());
};
