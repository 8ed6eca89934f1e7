#include "platform/SerialPortDevice.h"

#include <sys/ioctl.h>
#include <cerrno>

#include <QRegularExpression>
#include <QStringList>

#include "platform/PortLock.h"
#include "platform/SerialPortCause.h"
#include "platform/SystemErrorText.h"

SerialPortDevice::SerialPortDevice(QObject* parent)
    : QObject(parent), m_decoder(QStringDecoder::Utf8) {
    connect(&m_port, &QSerialPort::readyRead, this, &SerialPortDevice::readyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPortDevice::onError);
    connect(&m_direct, &TerminalPort::readyRead, this, &SerialPortDevice::readyRead);
    connect(&m_direct, &TerminalPort::gone, this, [this](int error) {
        closeLost(error ? systemErrorText(error) : QStringLiteral("回線が切断されました"));
    });
}

SerialPortDevice::~SerialPortDevice() {
    m_port.close();
    m_hold.release();
}

bool SerialPortDevice::setCommPort(int n, const QString& device) {
    if (n < 1 || PortOpen()) return false;
    m_commPort = n;
    m_deviceName = device.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(n - 1) : device;
    return true;
}

std::optional<SerialPortDevice::LineSettings> SerialPortDevice::parseSettings(
    const QString& settings) {
    const QStringList parts = settings.split(u',');
    if (parts.size() != 4) return std::nullopt;
    LineSettings line;

    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,7}$"));
    if (!digits.match(parts[0]).hasMatch()) return std::nullopt;
    line.baudRate = parts[0].toInt();
    if (line.baudRate <= 0) return std::nullopt;

    const QString parity = parts[1].toLower();
    if (parity == u"n")
        line.parity = QSerialPort::NoParity;
    else if (parity == u"e")
        line.parity = QSerialPort::EvenParity;
    else if (parity == u"o")
        line.parity = QSerialPort::OddParity;
    else if (parity == u"m")
        line.parity = QSerialPort::MarkParity;
    else if (parity == u"s")
        line.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    if (parts[2] == u"5")
        line.dataBits = QSerialPort::Data5;
    else if (parts[2] == u"6")
        line.dataBits = QSerialPort::Data6;
    else if (parts[2] == u"7")
        line.dataBits = QSerialPort::Data7;
    else if (parts[2] == u"8")
        line.dataBits = QSerialPort::Data8;
    else
        return std::nullopt;

    if (parts[3] == u"1")
        line.stopBits = QSerialPort::OneStop;
    else if (parts[3] == u"1.5")
        line.stopBits = QSerialPort::OneAndHalfStop;
    else if (parts[3] == u"2")
        line.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return line;
}

bool SerialPortDevice::setSettings(const QString& settings) {
    const auto line = parseSettings(settings);
    if (!line) {
        m_errorString = QStringLiteral("invalid settings \"%1\"").arg(settings);
        return false;
    }
    m_settings = settings;
    m_line = *line;
    return true;
}

bool SerialPortDevice::setPortOpen(bool open) {
    if (!open) {
        m_port.close();
        m_hold.release();
        m_direct.close();
        return true;
    }
    if (PortOpen()) return true;
    if (m_deviceName.isEmpty() || m_settings.isEmpty()) {
        m_errorString = QStringLiteral("port or settings not set");
        return false;
    }
    // A file or a named pipe named as the port is refused before anything opens it.
    if (!failed(SerialPortCause::beforeOpen(m_deviceName)).isEmpty()) {
        m_errorString = m_openFailure;
        return false;
    }
    // The real device: its lock is the one every name of it shares.
    const QString real = SerialPortCause::realDevice(m_deviceName);
    // Held before QSerialPort opens it: that open sets the line and the exclusive mode, and its
    // close puts back the line and clears the mode, whoever holds the device (root passes
    // the mode of a program of the suite that opened it without a lock file). Held before a
    // lock left behind is taken over, too: a device its ended holder left in the exclusive
    // mode keeps that lock, which tells the user who left it so.
    if (!holdDevice(real)) return false;
    // A lock its holder left behind is taken over. QLockFile alone keeps one whose number now
    // runs another user's program, as it cannot read which program that is.
    const QString lock = SerialPortCause::lockFilePath(m_deviceName);
    if (!lock.isEmpty()) PortLock::removeStale(lock);
    // One that stays keeps no program from the device (another user's, in a folder where only
    // they may remove it; one naming nobody; a pipe, folder or link at its name): QSerialPort,
    // which would not open beside it, is passed by. The device's own hold still tells.
    if (!lock.isEmpty() && PortLock::keepsNobody(lock)) {
        m_hold.release();  // the direct open takes its own
        return openDirect();
    }
    return openWithLockFile(real);
}

bool SerialPortDevice::openWithLockFile(const QString& real) {
    m_port.setPortName(real);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_errorString = m_port.errorString();
        m_hold.release();
        failed(SerialPortCause::afterFailure(m_deviceName, m_errorString));
        return false;
    }
    const bool lineSet = m_port.setBaudRate(m_line.baudRate) && m_port.setParity(m_line.parity) &&
                         m_port.setDataBits(m_line.dataBits) &&
                         m_port.setStopBits(m_line.stopBits) &&
                         m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!lineSet) {
        m_errorString = m_port.errorString();
        m_port.close();
        m_hold.release();
        failed(SerialPortCause::afterFailure(m_deviceName, m_errorString));
        return false;
    }
    // No later opener gets the port while it is open (root excepted: the system lets root
    // through), whatever lock file it heeds or not.
    ::ioctl(static_cast<int>(m_port.handle()), TIOCEXCL);
    // Readers powered from the control lines need them; a pty has none, which is no fault.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(true);
    m_port.clearError();
    setInBufferCount(0);
    m_decoder.resetState();
    return true;
}

// The flock every program of the suite takes on the device it has open. A device held in the
// system's exclusive mode (EBUSY) or not to be opened gives the cause QSerialPort's open would.
bool SerialPortDevice::holdDevice(const QString& real) {
    const int error = m_hold.take(real);
    if (error == 0) return true;
    m_errorString =
        failed(error == EWOULDBLOCK ? SerialPortCause::afterDirectFailure(m_deviceName, error)
                                    : SerialPortCause::afterFailure(m_deviceName, error));
    return false;
}

bool SerialPortDevice::openDirect() {
    const int error = m_direct.open(SerialPortCause::realDevice(m_deviceName), m_line.baudRate,
                                    m_line.parity, m_line.dataBits, m_line.stopBits);
    if (error != 0) {
        m_errorString = failed(SerialPortCause::afterDirectFailure(m_deviceName, error));
        return false;
    }
    m_direct.raiseControlLines();
    setInBufferCount(0);
    m_decoder.resetState();
    return true;
}

QString SerialPortDevice::failed(const SerialPortCause::Cause& cause) {
    m_openFailure = cause.line;
    m_openInUse = cause.inUse;
    return m_openFailure;
}

bool SerialPortDevice::PortOpen() const { return m_port.isOpen() || m_direct.isOpen(); }

int SerialPortDevice::InBufferCount() const {
    if (m_direct.isOpen()) return static_cast<int>(m_direct.bytesAvailable());
    return PortOpen() ? static_cast<int>(m_port.bytesAvailable()) : 0;
}

void SerialPortDevice::setInBufferCount(int count) {
    if (count != 0 || !PortOpen()) return;
    if (m_direct.isOpen()) {
        m_direct.clearInput();
        return;
    }
    m_port.clear(QSerialPort::Input);
    m_port.readAll();  // what Qt already took from the device
    m_port.clearError();
}

QString SerialPortDevice::Input() {
    if (m_direct.isOpen()) return m_decoder.decode(m_direct.readAll());
    if (!PortOpen()) return QString();
    return m_decoder.decode(m_port.readAll());
}

QString SerialPortDevice::InputNow() {
    if (m_direct.isOpen()) m_direct.readNow();
    if (!m_port.isOpen()) return Input();
    // Qt takes the device's bytes only when its loop comes to them. A tty holds less than one
    // take; the bound stops a reader that keeps sending.
    for (int i = 0; i < 16 && m_port.waitForReadyRead(0); ++i) {
    }
    if (m_port.error() == QSerialPort::TimeoutError) m_port.clearError();  // nothing more came
    return Input();
}

bool SerialPortDevice::setOutput(const QString& text) {
    if (!PortOpen()) return false;
    const QByteArray bytes = text.toUtf8();
    if (m_direct.isOpen()) return m_direct.write(bytes) == bytes.size();
    return m_port.write(bytes) == bytes.size();
}

void SerialPortDevice::onError(QSerialPort::SerialPortError error) {
    if (!m_port.isOpen() ||
        (error != QSerialPort::ResourceError && error != QSerialPort::ReadError))
        return;
    const bool hungUp = TerminalPort::hungUp(static_cast<int>(m_port.handle()));
    // A read that found nothing: another program reading the device without a lock took the
    // input first. The device is as it was; it goes on being read.
    if (error == QSerialPort::ReadError && !hungUp) {
        m_port.clearError();
        return;
    }
    // A device that went away (unplugged, pty closed) keeps signalling; stop reading it rather
    // than spin. The reader is back at the next start of the program.
    const QString why = hungUp ? QStringLiteral("回線が切断されました")
                               : QStringLiteral("読み取りに失敗しました: ") + m_port.errorString();
    m_port.close();
    m_hold.release();
    closeLost(why);
}

void SerialPortDevice::closeLost(const QString& why) {
    m_errorString = why;
    emit lost(
        QStringLiteral("通信ポート「%1」との接続が切れました（%2）。").arg(m_deviceName, why));
}
