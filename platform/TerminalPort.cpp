#include "platform/TerminalPort.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <utility>

namespace {

speed_t speedOf(qint32 baudRate) {
    static const std::pair<qint32, speed_t> speeds[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},
        {150, B150},         {200, B200},         {300, B300},         {600, B600},
        {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
        {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
        {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000}};
    for (const auto& [rate, speed] : speeds)
        if (rate == baudRate) return speed;
    return B0;
}

tcflag_t sizeOf(QSerialPort::DataBits bits) {
    switch (bits) {
        case QSerialPort::Data5:
            return CS5;
        case QSerialPort::Data6:
            return CS6;
        case QSerialPort::Data7:
            return CS7;
        default:
            return CS8;
    }
}

// Raw bytes, no flow control; a read never waits (VMIN 1 with O_NONBLOCK: nothing waiting is
// EAGAIN, though another program may set the line so that it reads no bytes).
bool setLine(int fd, qint32 baudRate, QSerialPort::Parity parity, QSerialPort::DataBits dataBits,
             QSerialPort::StopBits stopBits) {
    const speed_t speed = speedOf(baudRate);
    struct termios t {};
    if (speed == B0 || stopBits == QSerialPort::OneAndHalfStop || ::tcgetattr(fd, &t) != 0) {
        errno = errno ? errno : EINVAL;
        return false;
    }
    ::cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD | sizeOf(dataBits);
    if (stopBits == QSerialPort::TwoStop) t.c_cflag |= CSTOPB;
    if (parity != QSerialPort::NoParity) t.c_cflag |= PARENB;
    if (parity == QSerialPort::OddParity || parity == QSerialPort::MarkParity) t.c_cflag |= PARODD;
    if (parity == QSerialPort::MarkParity || parity == QSerialPort::SpaceParity)
        t.c_cflag |= CMSPAR;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return ::cfsetispeed(&t, speed) == 0 && ::cfsetospeed(&t, speed) == 0 &&
           ::tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

TerminalPort::TerminalPort(QObject* parent) : QObject(parent) {}

TerminalPort::~TerminalPort() { close(); }

int TerminalPort::open(const QString& device, qint32 baudRate, QSerialPort::Parity parity,
                       QSerialPort::DataBits dataBits, QSerialPort::StopBits stopBits) {
    close();
    // The hold first: a program of the suite that holds the device (root's passes the
    // exclusive mode) keeps it, and nothing of its line is touched.
    const int held = m_hold.take(device);
    if (held != 0) return held;
    const int fd = m_hold.fd();
    errno = 0;
    if (::tcgetattr(fd, &m_found) != 0 || ::ioctl(fd, TIOCEXCL) != 0 ||
        !setLine(fd, baudRate, parity, dataBits, stopBits)) {
        const int error = errno ? errno : EIO;
        ::tcsetattr(fd, TCSANOW, &m_found);
        ::ioctl(fd, TIOCNXCL);
        m_hold.release();
        return error;
    }
    m_fd = fd;
    m_buffer.clear();
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminalPort::onReadable);
    return 0;
}

void TerminalPort::close() {
    m_notifier.reset();
    // The line as found, and the exclusive mode let go (a pty's outlives the last close while
    // its pair stays open), as QSerialPort's close does. Only a device held here is ever in that
    // mode by this port. A device that went away takes neither, which is no fault.
    if (m_fd >= 0) {
        ::tcsetattr(m_fd, TCSANOW, &m_found);
        ::ioctl(m_fd, TIOCNXCL);
    }
    m_hold.release();
    m_fd = -1;
    m_buffer.clear();
}

void TerminalPort::raiseControlLines() {
    if (m_fd < 0) return;
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIS, &lines);
}

QByteArray TerminalPort::readAll() { return std::exchange(m_buffer, QByteArray()); }

void TerminalPort::readNow() {
    if (m_fd < 0) return;
    const int error = take();
    if (error < 0) return;
    close();
    emit gone(error);
}

void TerminalPort::clearInput() {
    if (m_fd >= 0) ::tcflush(m_fd, TCIFLUSH);
    m_buffer.clear();
}

qint64 TerminalPort::write(const QByteArray& bytes) {
    if (m_fd < 0) return -1;
    return ::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool TerminalPort::hungUp(int fd) {
    struct pollfd p {
        fd, POLLIN, 0
    };
    return ::poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Reads what waits; -1 while the device stays, else the error it failed with (0: hung up).
int TerminalPort::take() {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0) {
            m_buffer.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
        if (n < 0) return errno;
        return hungUp(m_fd) ? 0 : -1;
    }
}

void TerminalPort::onReadable() {
    const qint64 before = m_buffer.size();
    const int error = take();
    if (m_buffer.size() > before) emit readyRead();
    // A device that went away keeps signalling: stop reading it rather than spin.
    if (error >= 0 && m_fd >= 0) {
        close();
        emit gone(error);
    }
}
