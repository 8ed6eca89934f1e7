#pragma once

#include <termios.h>
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <memory>

#include "platform/DeviceHold.h"

class QSocketNotifier;

// A serial device opened by its own descriptor, without the lock file QSerialPort insists on:
// for where that name in the lock folder is taken by a lock its holder left on ending, which
// this user may not remove. The device is held as every open of the suite holds it: an flock on
// the device, which each program of the suite takes and heeds, and the system's exclusive mode,
// which keeps every other program of other users out.
class TerminalPort : public QObject {
    Q_OBJECT
public:
    explicit TerminalPort(QObject* parent = nullptr);
    ~TerminalPort() override;

    // 0 once open with the line set (raw, no flow control), else the system's error number
    // (EWOULDBLOCK: another program holds the device's flock). The line found is put back at
    // close().
    int open(const QString& device, qint32 baudRate, QSerialPort::Parity parity,
             QSerialPort::DataBits dataBits, QSerialPort::StopBits stopBits);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Raises DTR and RTS; a device without control lines (a pty) refuses, which is no fault.
    void raiseControlLines();
    // What has arrived and was not read yet.
    qint64 bytesAvailable() const { return m_buffer.size(); }
    QByteArray readAll();
    // Takes what the device holds this moment, without the event loop; never waits.
    void readNow();
    // Drops what waits, in the device and here.
    void clearInput();
    qint64 write(const QByteArray& bytes);

    // Whether the device behind `fd` has hung up or failed: a read of no bytes alone does not
    // tell, as a terminal gives one when nothing waits and another reader took the input.
    static bool hungUp(int fd);

signals:
    void readyRead();
    // The device went away (unplugged, hung up) or failed with the system's error `error` (0
    // for a hang-up); the port is closed.
    void gone(int error);

private:
    void onReadable();
    int take();

    DeviceHold m_hold;
    int m_fd = -1;              // the held device's descriptor while open
    struct termios m_found {};  // the line as it was before the open
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_buffer;
};
