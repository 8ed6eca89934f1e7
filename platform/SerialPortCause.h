#pragma once

#include <QString>

// Why a reader's port cannot be opened, as one line of the port box naming the device: missing,
// not a serial device, no permission, held by another program through its lock file in any of
// the usual forms (named with its owner, and with its holder's program and process number where
// they can be read), a lock left by a holder that has ended where this user may not remove it,
// or held in the system's exclusive mode by a program that left no lock file (no holder named).
class SerialPortCause {
public:
    // What is wrong before anything opens the device: "" when it may be opened. A path that
    // is no device (a file, a named pipe) is refused here, so no open waits on it, and so is a
    // lock file whose holder runs.
    static QString beforeOpen(const QString& device);
    // Why the open failed; `qtError` is QSerialPort's own text, used when nothing better is
    // known.
    static QString afterFailure(const QString& device, const QString& qtError);
    // The same for an open that failed with the system's error `error`.
    static QString afterFailure(const QString& device, int error);
    // Why opening the device by its own descriptor failed with the system's error `error`.
    static QString afterDirectFailure(const QString& device, int error);
    // Another program of the suite holds the device (its flock), named where it can be told;
    // "" when none does.
    static QString heldByAnother(const QString& device);
    // What the user is to do when this user may not use the device, port `portNo`'s in the
    // system ini `systemIni`: join the group the device gives read and write (or have root give
    // the right), or name a device of their own in CommDevice<portNo>. The port number Master
    // offers cannot mend it. "" when the cause is another.
    static QString remedy(const QString& device, int portNo, const QString& systemIni);

    // The device a name leads to, links followed: the port's lock is named after it, so a link
    // to a device and the device itself share one lock. The name itself when it leads nowhere.
    static QString realDevice(const QString& device);
    // The lock file QSerialPort takes for `device` while it holds it: LCK.. and the real
    // device's name (without /dev/, '/' as '_') in the first lock folder that can be used.
    static QString lockFilePath(const QString& device);

private:
    static QString afterFailure(const QString& device, int error, const QString& qtError);
};
