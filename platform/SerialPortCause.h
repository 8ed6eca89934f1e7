#pragma once

#include <QString>

// Why a reader's port cannot be opened, as one line of the port box naming the device: missing,
// not a serial device, no permission, held by another program through its lock file in any of
// the usual forms (named with its owner, and with its holder's program and process number where
// they can be read), a lock left by a holder that has ended where this user may not remove it,
// or held in the system's exclusive mode by a program that left no lock file (no holder named).
// The holder named is the one really holding the device where any is: the process with the
// device's flock, not a number written into the lock file.
class SerialPortCause {
public:
    struct Cause {
        QString line;        // "" when nothing is wrong
        bool inUse = false;  // the device is held or kept (a lock, its exclusive mode): no
                             // setting of the port mends it
        bool isEmpty() const { return line.isEmpty(); }
    };

    // What is wrong before anything opens the device: none when it may be opened. A path that
    // is no device (a file, a named pipe) is refused here, so no open waits on it, and so is a
    // lock file whose holder runs.
    static Cause beforeOpen(const QString& device);
    // Why the open failed; `qtError` is QSerialPort's own text, used when nothing better is
    // known.
    static Cause afterFailure(const QString& device, const QString& qtError);
    // The same for an open that failed with the system's error `error`.
    static Cause afterFailure(const QString& device, int error);
    // Why opening the device by its own descriptor failed with the system's error `error`.
    static Cause afterDirectFailure(const QString& device, int error);
    // Another program holds the device's flock (every program of the suite takes it), named
    // where it can be told; none when nobody does.
    static Cause heldByAnother(const QString& device);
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
    static Cause afterFailure(const QString& device, int error, const QString& qtError);
};
