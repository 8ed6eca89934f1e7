#pragma once

#include <QString>

// Why a reader's port cannot be opened, as one line of the port box naming the device: missing,
// not a serial device, no permission, or held by another program through QSerialPort's lock
// file (named, with its holder's process number where it can be read).
class SerialPortCause {
public:
    // What is wrong before anything opens the device: "" when it may be opened. A path that
    // is no device (a file, a named pipe) or a lock file that is not a regular file is refused
    // here, so no open waits on it.
    static QString beforeOpen(const QString& device);
    // Why the open failed; `qtError` is QSerialPort's own text, used when nothing better is
    // known.
    static QString afterFailure(const QString& device, const QString& qtError);

    // The lock file QSerialPort takes for `device` while it holds it: LCK.. and the device's
    // name (without /dev/, '/' as '_') in the first lock folder that can be used.
    static QString lockFilePath(const QString& device);
    // The process number written in a lock file; 0 when it cannot be read. Only a regular
    // file is read, and never through a link.
    static qint64 lockHolder(const QString& lockFile);
};
