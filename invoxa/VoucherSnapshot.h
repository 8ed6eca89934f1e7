#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a voucher layout prints, taken from the voucher screen and the print dialog when the
// run starts, so the layouts need no widget.
struct VoucherSnapshot {
    // Issue date boxes, as they stand.
    QString yyyy, mm, dd;
    // Sender block.
    QString onesName, onesUsr, onesTel, onesFax, onesZip, onesAddress;
    QString account1, account2;                // bank lines
    QString accountCaption1, accountCaption2;  // their captions (" " for none)
    // Customer block.
    QString kykName, kykUsr, kykTitle, kykTel, kykFax, kykZip, kykAddress;
    QString remarks;
    QString total;  // the grand total as the screen shows it
    // Titles of the upper and lower copy of both sets (print dialog).
    QString seikyuTitle[2];
    QString nouhinTitle[2];
    // The customer code read with the hand-off, and the run's voucher number as stored.
    QString youCode;
    QString denpyouNum;
    // Item rows from grid row 1 on; each holds the shown texts of grid columns 1 to 9.
    QList<QStringList> rows;

    QString cell(int row, int col) const {
        if (row < 1 || row > rows.size()) return {};
        return rows[row - 1].value(col - 1);
    }
};
