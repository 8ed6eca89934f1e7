#pragma once

#include <QString>

// Which hand-off a voucher was read from: the hand-off file as it stands beside the print ini
// (Main puts a new file in place at every hand-off, so its device, inode, size and times tell one
// hand-off from the next) and the customer code stored with it. Taken under the Ini folder's lock.
struct HandoffIdentity {
    bool fileFound = false;
    quint64 device = 0, inode = 0;
    qint64 size = 0, modifiedNs = 0, changedNs = 0;
    QString youCode;

    // The hand-off now beside `printIni` (<OrvPath>/Ini/OrvPrint.ini).
    static HandoffIdentity of(const QString& printIni);

    friend bool operator==(const HandoffIdentity&, const HandoffIdentity&) = default;
};
