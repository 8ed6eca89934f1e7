#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>
#include <ostream>

#include "platform/PortLock.h"
#include "platform/SerialPortCause.h"
#include "platform/SerialPortDevice.h"
#include "platform/TerminalPort.h"

#include "tests/FileOwnership.h"
#include "tests/QtPrinters.h"
#include "tests/ThreadActivity.h"
#include "tests/platform/PtyPair.h"

namespace {

struct SettingsCase {
    const char* text;
    bool valid;
    qint32 baud;
    QSerialPort::Parity parity;
    QSerialPort::DataBits data;
    QSerialPort::StopBits stop;
};

TEST(SerialPortDeviceTest, SettingsTextIsParsedAsItStands) {
    const SettingsCase cases[] = {
        {"9600,n,8,1", true, 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
        {"19200,E,7,2", true, 19200, QSerialPort::EvenParity, QSerialPort::Data7,
         QSerialPort::TwoStop},
        {"4800,o,5,1.5", true, 4800, QSerialPort::OddParity, QSerialPort::Data5,
         QSerialPort::OneAndHalfStop},
        {"1200,m,6,1", true, 1200, QSerialPort::MarkParity, QSerialPort::Data6,
         QSerialPort::OneStop},
        {"1200,s,8,1", true, 1200, QSerialPort::SpaceParity, QSerialPort::Data8,
         QSerialPort::OneStop},
        {"", false, 0, {}, {}, {}},
        {",,,", false, 0, {}, {}, {}},
        {"9600,n,8", false, 0, {}, {}, {}},
        {"9600,n,8,1,x", false, 0, {}, {}, {}},
        {" 9600,n,8,1", false, 0, {}, {}, {}},  // nothing trimmed
        {"9600,x,8,1", false, 0, {}, {}, {}},
        {"9600,n,9,1", false, 0, {}, {}, {}},
        {"9600,n,4,1", false, 0, {}, {}, {}},
        {"9600,n,8,3", false, 0, {}, {}, {}},
        {"0,n,8,1", false, 0, {}, {}, {}},
        {"-9600,n,8,1", false, 0, {}, {}, {}},
        {"96OO,n,8,1", false, 0, {}, {}, {}},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto line = SerialPortDevice::parseSettings(QString::fromLatin1(c.text));
        ASSERT_EQ(line.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(line->baudRate, c.baud);
        EXPECT_EQ(line->parity, c.parity);
        EXPECT_EQ(line->dataBits, c.data);
        EXPECT_EQ(line->stopBits, c.stop);
    }
}

TEST(SerialPortDeviceTest, PortNumberNamesTheDeviceOrTtySOfItsIndex) {
    SerialPortDevice port;
    EXPECT_TRUE(port.setCommPort(1));
    EXPECT_EQ(port.deviceName(), QStringLiteral("/dev/ttyS0"));
    EXPECT_TRUE(port.setCommPort(4));
    EXPECT_EQ(port.deviceName(), QStringLiteral("/dev/ttyS3"));
    EXPECT_TRUE(port.setCommPort(2, QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(port.deviceName(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(port.CommPort(), 2);
    EXPECT_FALSE(port.setCommPort(0));
    EXPECT_FALSE(port.setCommPort(-1));
}

TEST(SerialPortDeviceTest, MissingDeviceDoesNotOpen) {
    QTemporaryDir dir;
    SerialPortDevice port;
    port.setCommPort(1, dir.filePath(QStringLiteral("no-such-port")));
    ASSERT_TRUE(port.setSettings(QStringLiteral("9600,n,8,1")));
    EXPECT_FALSE(port.setPortOpen(true));
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(port.errorString().isEmpty());
    EXPECT_EQ(port.InBufferCount(), 0);
    EXPECT_EQ(port.Input(), QString());
}

TEST(SerialPortDeviceTest, OpensAPtyDiscardsWhatWaitedAndReadsText) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(pty.watchReader());
    ASSERT_TRUE(pty.send("stale\r\n"));  // sent before the port opened, and there by then
    ASSERT_TRUE(pty.waitUnread(7));

    SerialPortDevice port;
    port.setCommPort(1, pty.readerPath());
    ASSERT_TRUE(port.setSettings(QStringLiteral("9600,n,8,1")));
    ASSERT_TRUE(port.setPortOpen(true)) << port.errorString().toStdString();
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(port.InBufferCount(), 0);

    int readyCount = 0;
    QObject::connect(&port, &SerialPortDevice::readyRead, [&] { ++readyCount; });
    // "ｱ" and "あ" arrive split inside their UTF-8 bytes and still read whole.
    const QByteArray text = QStringLiteral("A1あ-\r\n").toUtf8();
    ASSERT_TRUE(pty.send(text.left(4)));
    QString got;
    ASSERT_TRUE(waitUntil([&] {
        got += port.Input();
        return got.size() >= 2;
    }));
    ASSERT_TRUE(pty.send(text.mid(4)));
    ASSERT_TRUE(waitUntil([&] {
        got += port.Input();
        return got.endsWith(QStringLiteral("\r\n"));
    }));
    EXPECT_EQ(got, QStringLiteral("A1あ-\r\n"));
    EXPECT_GT(readyCount, 0);

    EXPECT_TRUE(port.setPortOpen(false));
    EXPECT_FALSE(port.PortOpen());
}

// Whether user nobody could open `device` now, opening it directly as a program that heeds no
// lock file would.
bool nobodyOpens(const QString& device) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd =
            ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::_exit(fd >= 0 ? 0 : errno == EBUSY ? 1 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The device's line and exclusive mode as its holder has them, read (as root, past that mode) on
// a descriptor that changes neither.
struct DeviceState {
    bool exclusive = false;
    termios line{};
    bool operator==(const DeviceState& o) const {
        return exclusive == o.exclusive && line.c_iflag == o.line.c_iflag &&
               line.c_oflag == o.line.c_oflag && line.c_cflag == o.line.c_cflag &&
               line.c_lflag == o.line.c_lflag && cfgetispeed(&line) == cfgetispeed(&o.line) &&
               cfgetospeed(&line) == cfgetospeed(&o.line) &&
               std::equal(std::begin(line.c_cc), std::end(line.c_cc), std::begin(o.line.c_cc));
    }
};

std::ostream& operator<<(std::ostream& out, const DeviceState& s) {
    return out << (s.exclusive ? "exclusive" : "shared") << " cflag " << std::oct << s.line.c_cflag
               << " iflag " << s.line.c_iflag << " lflag " << s.line.c_lflag << std::dec
               << " speed " << cfgetospeed(&s.line);
}

DeviceState stateOf(const QString& device) {
    DeviceState state;
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return state;
    int exclusive = 0;
    state.exclusive = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
    ::tcgetattr(fd, &state.line);
    ::close(fd);
    return state;
}

TEST(SerialPortDeviceTest, ALinkToTheDeviceSharesItsLockAndTheOpenPortIsExclusive) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const QString real = QFileInfo(pty.readerPath()).canonicalFilePath();
    ASSERT_TRUE(real.startsWith(QStringLiteral("/dev/pts/"))) << real.toStdString();
    const QString lock = QStringLiteral("/var/lock/LCK..") + real.mid(5).replace(u'/', u'_');
    EXPECT_EQ(SerialPortCause::lockFilePath(pty.readerPath()), lock);
    EXPECT_EQ(SerialPortCause::lockFilePath(real), lock);

    SerialPortDevice byLink;
    byLink.setCommPort(1, pty.readerPath());
    ASSERT_TRUE(byLink.setSettings(QStringLiteral("9600,n,8,1")));
    ASSERT_TRUE(byLink.setPortOpen(true)) << byLink.errorString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(lock));
    // A lock naming this very process is not counted by its number (an earlier process may
    // have had it); Qt's own lock on the open file shows it stands all the same.
    EXPECT_TRUE(PortLock::stands(lock));
    // Root passes the exclusive hold: the shared lock alone keeps the device's own name out,
    // and the box names the process holding the device.
    SerialPortDevice byDevice;
    byDevice.setCommPort(1, real);
    ASSERT_TRUE(byDevice.setSettings(QStringLiteral("9600,n,8,1")));
    EXPECT_FALSE(byDevice.setPortOpen(true));
    EXPECT_TRUE(byDevice.openInUse());
    EXPECT_TRUE(byDevice.openFailure().contains(
        QStringLiteral("（プロセス番号 %1）が使用中です").arg(::getpid())))
        << byDevice.openFailure().toStdString();

    if (::geteuid() != 0) return;
    ::chmod(QFile::encodeName(real).constData(), 0666);
    EXPECT_FALSE(nobodyOpens(real));  // held exclusively while open
    byLink.setPortOpen(false);
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_TRUE(nobodyOpens(real));  // and free again once closed
}

// The pty's device, open to every user, so that only a hold keeps one out ("" when it cannot be).
QString deviceForAll(const PtyPair& pty) {
    const QString real = QFileInfo(pty.readerPath()).canonicalFilePath();
    return ::chmod(QFile::encodeName(real).constData(), 0666) == 0 ? real : QString();
}

// Root's Main was killed with the reader open: its lock file stays in the sticky lock folder,
// where no other user may remove it. The next user opens the reader all the same, the file left
// as it is; while they hold it, no other program of the suite gets it, root's neither, and the
// box names who holds it. Once they let it go, the next opener gets it.
TEST(SerialPortDeviceTest, AnEndedProgramsLockOfAnotherUserKeepsNobodyFromTheReader) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const QString real = deviceForAll(pty);
    ASSERT_FALSE(real.isEmpty());
    const QString lock = SerialPortCause::lockFilePath(real);
    ASSERT_TRUE(lock.startsWith(QStringLiteral("/var/lock/"))) << lock.toStdString();
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const QByteArray left = QByteArray::number(ended) + "\nMain\nhost\n";
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(left);
    }
    const auto openAs = [&](SerialPortDevice& port, uid_t uid,
                            const QString& settings = QStringLiteral("9600,n,8,1")) {
        port.setCommPort(1, real);  // the test's link lies in a folder only root may enter
        EXPECT_TRUE(port.setSettings(settings));
        FileOwnership::AsUser as(uid, uid);
        EXPECT_TRUE(as.ok());
        return port.setPortOpen(true);
    };
    const QString heldBy = QStringLiteral(
                               "通信ポート「%1」は他のプログラム「%2」（プロセス番号 %3）"
                               "が使用中です。")
                               .arg(real, PortLock::programOf(::getpid()))
                               .arg(::getpid());

    const DeviceState found = stateOf(real);
    SerialPortDevice next;
    ASSERT_TRUE(openAs(next, 65534)) << next.openFailure().toStdString();
    ASSERT_TRUE(pty.send("A1\r\n"));
    QString got;
    EXPECT_TRUE(waitUntil([&] {
        got += next.Input();
        return got == QStringLiteral("A1\r\n");
    })) << got.toStdString();
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), left);  // the lock left is not touched

    const DeviceState holders = stateOf(real);
    EXPECT_TRUE(holders.exclusive);
    SerialPortDevice another, roots;
    EXPECT_FALSE(openAs(another, 65534));
    EXPECT_EQ(another.openFailure(), heldBy);
    EXPECT_TRUE(another.openInUse());
    EXPECT_FALSE(nobodyOpens(real));  // a program heeding no lock: the exclusive mode
    // Root passes that mode and may take the lock over, but finds the hold before it changes
    // anything: the holder's line and exclusive mode stay as they were, and so does the lock.
    EXPECT_FALSE(openAs(roots, 0, QStringLiteral("19200,e,7,2")));
    EXPECT_EQ(roots.openFailure(), heldBy);
    file.seek(0);
    EXPECT_EQ(file.readAll(), left);
    EXPECT_EQ(stateOf(real), holders);
    EXPECT_FALSE(nobodyOpens(real));

    next.setPortOpen(false);
    EXPECT_EQ(stateOf(real), found);  // the line as it was before, opened without a lock file
    EXPECT_TRUE(nobodyOpens(real));
    EXPECT_TRUE(openAs(roots, 0)) << roots.openFailure().toStdString();
    roots.setPortOpen(false);
}

// The holder opened the reader with its lock file, which then went (removed by hand, or the lock
// folder cleared): root's open still finds the device held, and refuses without touching its
// line or its exclusive mode.
TEST(SerialPortDeviceTest, ARefusedOpenLeavesTheHoldersLineAndExclusiveModeAsTheyWere) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const QString real = deviceForAll(pty);
    ASSERT_FALSE(real.isEmpty());
    SerialPortDevice holder;
    holder.setCommPort(1, real);
    ASSERT_TRUE(holder.setSettings(QStringLiteral("9600,n,8,1")));
    ASSERT_TRUE(holder.setPortOpen(true)) << holder.openFailure().toStdString();
    ASSERT_TRUE(QFile::remove(SerialPortCause::lockFilePath(real)));
    const DeviceState before = stateOf(real);
    ASSERT_TRUE(before.exclusive);

    SerialPortDevice roots;
    roots.setCommPort(1, real);
    ASSERT_TRUE(roots.setSettings(QStringLiteral("19200,e,7,2")));
    EXPECT_FALSE(roots.setPortOpen(true));
    EXPECT_EQ(roots.openFailure(), SerialPortCause::heldByAnother(real).line);
    EXPECT_FALSE(roots.openFailure().isEmpty());
    EXPECT_TRUE(roots.openInUse());
    EXPECT_EQ(stateOf(real), before);
    EXPECT_FALSE(nobodyOpens(real));
    ASSERT_TRUE(pty.send("A1\r\n"));  // the holder still reads the reader
    QString got;
    EXPECT_TRUE(waitUntil([&] {
        got += holder.Input();
        return got == QStringLiteral("A1\r\n");
    })) << got.toStdString();

    holder.setPortOpen(false);
    EXPECT_FALSE(stateOf(real).exclusive);
    EXPECT_TRUE(nobodyOpens(real));
}

// At the program's end the loop that would take the device's bytes runs no more: what the
// device holds is read at once, never waited for.
TEST(SerialPortDeviceTest, InputNowTakesWhatTheDeviceHoldsWithoutTheEventLoop) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(pty.watchReader());
    SerialPortDevice port;
    port.setCommPort(1, pty.readerPath());
    ASSERT_TRUE(port.setSettings(QStringLiteral("9600,n,8,1")));
    ASSERT_TRUE(port.setPortOpen(true));
    const QByteArray sent = QStringLiteral("A1\r\nあ\r\nB").toUtf8();
    ASSERT_TRUE(pty.send(sent));
    ASSERT_TRUE(pty.waitUnread(static_cast<int>(sent.size())));
    EXPECT_EQ(port.Input(), QString());  // Qt has taken nothing
    EXPECT_EQ(port.InputNow(), QString::fromUtf8(sent));
    EXPECT_EQ(port.InputNow(), QString());  // nothing more came, and it did not wait for it
    EXPECT_TRUE(port.PortOpen());
}

// Both ways of opening the device (by QSerialPort, by its own descriptor where a lock left by
// an ended program stays) put back the line they found when they close, and at the program's
// end.
TEST(SerialPortDeviceTest, EveryOpenPutsBackTheLineItFound) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const QString real = QFileInfo(pty.readerPath()).canonicalFilePath();
    {  // a line of another program's: 19200, even parity, 7 bits, echoing lines
        const int fd = ::open(QFile::encodeName(real).constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        ASSERT_EQ(::tcgetattr(fd, &t), 0);
        t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB;
        t.c_lflag |= ICANON | ECHO;
        t.c_cc[VMIN] = 0;
        ::cfsetspeed(&t, B19200);
        ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
        ::close(fd);
    }
    const DeviceState found = stateOf(real);
    {
        SerialPortDevice port;
        port.setCommPort(1, real);
        ASSERT_TRUE(port.setSettings(QStringLiteral("9600,n,8,1")));
        ASSERT_TRUE(port.setPortOpen(true)) << port.openFailure().toStdString();
        EXPECT_NE(stateOf(real).line.c_cflag, found.line.c_cflag);
        port.setPortOpen(false);
        EXPECT_EQ(stateOf(real), found);
    }
    TerminalPort direct;
    ASSERT_EQ(
        direct.open(real, 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop),
        0);
    EXPECT_NE(stateOf(real).line.c_cflag, found.line.c_cflag);
    direct.close();
    EXPECT_EQ(stateOf(real), found);
    {
        auto ending = std::make_unique<TerminalPort>();
        ASSERT_EQ(ending->open(real, 9600, QSerialPort::NoParity, QSerialPort::Data8,
                               QSerialPort::OneStop),
                  0);
    }
    EXPECT_EQ(stateOf(real), found);
}

// A line set by another program so that a read finds no bytes where nothing waits (VMIN 0, or
// another reader took the input first) is no hang-up: the device stays open and is read on. A
// real hang-up closes it and says so.
TEST(SerialPortDeviceTest, AReadOfNoBytesIsNoHangUp) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const QString real = QFileInfo(pty.readerPath()).canonicalFilePath();
    TerminalPort direct;
    QList<int> gone;
    QObject::connect(&direct, &TerminalPort::gone, [&](int error) { gone << error; });
    ASSERT_EQ(
        direct.open(real, 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop),
        0);
    const int other = ::open(QFile::encodeName(real).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(other, &t), 0);
    t.c_cc[VMIN] = 0;
    ASSERT_EQ(::tcsetattr(other, TCSANOW, &t), 0);
    ::close(other);

    direct.readNow();  // finds no bytes
    EXPECT_TRUE(direct.isOpen());
    ASSERT_TRUE(pty.send("A1\r\n"));
    QByteArray got;
    EXPECT_TRUE(waitUntil([&] {
        direct.readNow();
        got += direct.readAll();
        return got == "A1\r\n";
    })) << got.toStdString();
    EXPECT_TRUE(gone.isEmpty());

    pty.stop();
    EXPECT_TRUE(waitUntil([&] { return !gone.isEmpty(); }));
    EXPECT_EQ(gone, QList<int>{0});
    EXPECT_FALSE(direct.isOpen());
}

TEST(SerialPortDeviceTest, DeviceGoneClosesThePortInsteadOfSpinning) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPortDevice port;
    port.setCommPort(3, pty.readerPath());
    ASSERT_TRUE(port.setSettings(QStringLiteral("9600,n,8,1")));
    ASSERT_TRUE(port.setPortOpen(true));
    QStringList lost;
    QObject::connect(&port, &SerialPortDevice::lost, [&](const QString& cause) { lost << cause; });
    pty.stop();
    // Closed at once, and the cause told.
    EXPECT_TRUE(waitUntil([&] { return !lost.isEmpty(); }));
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(lost, QStringList{QStringLiteral("通信ポート「%1」との接続が切れました（回線が"
                                               "切断されました）。")
                                    .arg(pty.readerPath())});
    // Nothing keeps the CPU busy after, counted in what it does in its own time, which no load
    // moves (a spin on a busy machine gets little CPU time).
    ThreadActivity activity;
    activity.watch(0.5);
    EXPECT_TRUE(activity.idle()) << activity.text().toStdString();
}

}  // namespace
