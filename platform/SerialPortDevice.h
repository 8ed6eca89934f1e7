#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringDecoder>
#include <optional>

#include "platform/DeviceHold.h"
#include "platform/SerialPortCause.h"
#include "platform/TerminalPort.h"

// The serial-port control of a window. Port n opens the device given for it (the ini key
// CommDevice<n>), or /dev/ttyS<n-1> when none is given; the name is not checked against the
// known ports, so ptys work. The device is opened at its real path, so a link to it and the device
// itself share one lock, and held exclusively while open, with an flock on the device that
// every program of the suite heeds. Where a lock file left by an ended program of another user
// stands in the way and may not be removed, the device is opened without one. Settings text as
// "9600,n,8,1". Input is read as UTF-8 text.
class SerialPortDevice : public QObject {
    Q_OBJECT
public:
    struct LineSettings {
        qint32 baudRate = 9600;
        QSerialPort::Parity parity = QSerialPort::NoParity;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    };

    explicit SerialPortDevice(QObject* parent = nullptr);
    ~SerialPortDevice() override;

    // Port number (1 = COM1) and the device named for it ("" for /dev/ttyS<n-1>).
    bool setCommPort(int n, const QString& device = QString());
    int CommPort() const { return m_commPort; }
    QString deviceName() const { return m_deviceName; }

    // "speed,parity,data bits,stop bits", taken as it stands; false when refused.
    bool setSettings(const QString& settings);
    QString Settings() const { return m_settings; }
    static std::optional<LineSettings> parseSettings(const QString& settings);

    // Opens (true) or closes (false) the port; false when the port cannot be opened. After
    // opening, DTR and RTS are raised (where the device refuses, nothing more happens) and the
    // waiting input is discarded.
    bool setPortOpen(bool open);
    bool PortOpen() const;

    // Count of waiting input; setting it to 0 discards the waiting input.
    int InBufferCount() const;
    void setInBufferCount(int count);
    // The waiting input as text ("" when none).
    QString Input();
    // The same, with what the device holds this moment and Qt has not taken yet; never waits.
    QString InputNow();
    // Sends text; false when it could not be written.
    bool setOutput(const QString& text);

    QString errorString() const { return m_errorString; }
    // Why the last open failed, as one line naming the device ("" after a good open).
    QString openFailure() const { return m_openFailure; }
    // Whether the last open failed as the device is held or kept by another program (no setting
    // of the port mends that).
    bool openInUse() const { return m_openInUse; }

signals:
    void readyRead();
    // The open port hung up or failed and is now closed; `cause` names the device and why.
    void lost(const QString& cause);

private:
    void onError(QSerialPort::SerialPortError error);
    void closeLost(const QString& why);
    // Opens the held device `real` through QSerialPort, which leaves its lock file.
    bool openWithLockFile(const QString& real);
    bool openDirect();
    bool holdDevice(const QString& real);
    // Keeps the cause of a failed open; its line.
    QString failed(const SerialPortCause::Cause& cause);

    QSerialPort m_port;
    DeviceHold m_hold;  // the device's flock, kept while m_port is open
    TerminalPort m_direct;
    QStringDecoder m_decoder;
    int m_commPort = 0;
    QString m_deviceName;
    QString m_settings;
    LineSettings m_line;
    QString m_errorString;
    QString m_openFailure;
    bool m_openInUse = false;
};
