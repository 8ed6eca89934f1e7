#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "common/Barcode.h"
#include "common/DummyBarcode.h"
#include "common/frm_ShortWait.h"
#include "platform/PortLock.h"
#include "platform/ScanConsumer.h"
#include "platform/ScanDispatcher.h"
#include "platform/SerialPortDevice.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "tests/FileOwnership.h"
#include "tests/QtPrinters.h"
#include "tests/ThreadActivity.h"
#include "tests/common/CommonTestSupport.h"
#include "tests/platform/HandedOnFlock.h"
#include "tests/platform/PtyPair.h"

namespace {

const char CR = '\r';
const char LF = '\n';

struct FramingCase {
    QString buffer;
    QString scan;
    QString rest;
};

TEST(BarcodeFramingTest, TakesTheTextBeforeTheFirstCrLf) {
    const QString cr(CR), lf(LF), crlf = cr + lf;
    const FramingCase cases[] = {
        {"", "", ""},
        {"a", "", "a"},
        {"abc", "", "abc"},
        {"abc" + cr, "", "abc" + cr},
        {"abc" + crlf, "abc", ""},
        {"abc" + crlf + "b", "abc", "b"},
        {"abc" + crlf + "b" + crlf, "abc", "b" + crlf},
        {crlf, "", ""},
        {crlf + "abc" + crlf, "", "abc" + crlf},
        {lf + "abc" + crlf, lf + "abc", ""},
        {"a" + lf + "b" + crlf, "a" + lf + "b", ""},
        {"a" + cr + "b" + crlf, "a" + cr + "b", ""},
        {cr + crlf, cr, ""},
        {lf + cr, "", lf + cr},         // LF CR is no line end
        {" A-1 " + crlf, " A-1 ", ""},  // as received: nothing trimmed
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.buffer.toStdString());
        QString buffer = c.buffer;
        EXPECT_EQ(Barcode::TakeScan(buffer), c.scan);
        EXPECT_EQ(buffer, c.rest);
    }
}

TEST(BarcodeFramingTest, DummyReaderNeverHasAScan) {
    DummyBarcode reader;
    EXPECT_EQ(reader.getBarcode(), QString());
}

// The program's main window, taking every scan the dispatcher hands it.
class MainWindow : public QWidget, public ScanConsumer {
public:
    void BarCodeChk(const QString& scan) override { scans << scan; }
    QStringList scans;
};

class BarcodeTest : public ::testing::Test {
protected:
    void SetUp() override { ScanDispatcher::instance().setMainWindow(&main, &main); }
    void TearDown() override {
        reader.reset();
        ScanDispatcher::instance().setMainWindow(nullptr, nullptr);
        frm_ShortWait::Unload();
    }

    void writeComm(const QString& port, const QString& device,
                   const QString& timeOut = QStringLiteral("10"),
                   const QString& settings = QStringLiteral("9600,n,8,1")) {
        const QStringList s = settings.split(u',');
        env.writeSystemIni(
            QStringLiteral("[Comm]\r\nTimeOutMax=%1\r\nCommPortNo=%2\r\n"
                           "CommSpeed=%3\r\nCommParity=%4\r\nCommDataBit=%5\r\n"
                           "CommStopBit=%6\r\nCommDevice%2=%7\r\n")
                .arg(timeOut, port, s.value(0), s.value(1), s.value(2), s.value(3), device));
    }
    void open() {
        ini = std::make_unique<c_IniFileIO>();
        reader = std::make_unique<Barcode>(ini.get());
        EXPECT_EQ(reader->BarCodeInit(&MSComm1), 0);
    }

    TestEnvironment env;
    PtyPair pty;
    MainWindow main;
    SerialPortDevice MSComm1;
    std::unique_ptr<c_IniFileIO> ini;
    std::unique_ptr<Barcode> reader;
};

TEST_F(BarcodeTest, SplitAndJoinedInputFromThePtyBecomesScansInOrder) {
    ASSERT_TRUE(pty.ok());
    writeComm(QStringLiteral("1"), pty.readerPath());
    open();
    ASSERT_EQ(reader->g_CommRegister, -1);
    EXPECT_TRUE(env.boxes().isEmpty());

    ASSERT_TRUE(pty.send("49010"));
    ASSERT_TRUE(pty.send("50\r"));
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_TRUE(main.scans.isEmpty());  // a CR alone ends nothing
    ASSERT_TRUE(pty.send("\n[E]\r\n{TAB}\r\n\r\n#P01"));
    ASSERT_TRUE(waitUntil([&] { return main.scans.size() == 3; }));
    ASSERT_TRUE(pty.send("#\r\n"));
    ASSERT_TRUE(waitUntil([&] { return main.scans.size() == 4; }));
    EXPECT_EQ(main.scans, (QStringList{"4901050", "[E]", "{TAB}", "#P01#"}));
}

TEST_F(BarcodeTest, ScansWaitInTheBufferWhileTheWindowIsDisabled) {
    writeComm(QStringLiteral("1"), pty.readerPath());
    open();
    main.setEnabled(false);
    ASSERT_TRUE(pty.send("A\r\nB\r\nC\r\n"));
    ASSERT_TRUE(waitUntil([&] { return reader->hasScan(); }));
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_TRUE(main.scans.isEmpty());
    main.setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return main.scans.size() == 3; }));
    EXPECT_EQ(main.scans, (QStringList{"A", "B", "C"}));
}

TEST_F(BarcodeTest, EachReadReturnsOneScanWithoutNewInput) {
    writeComm(QStringLiteral("1"), pty.readerPath());
    open();
    ScanDispatcher::instance().setMainWindow(nullptr, nullptr);  // nobody takes: we poll
    ASSERT_TRUE(pty.send("a\nb\r\nc\rd\r\n"));
    ASSERT_TRUE(waitUntil([&] { return reader->hasScan(); }));
    EXPECT_EQ(reader->getBarcode(), QStringLiteral("a\nb"));
    EXPECT_EQ(reader->getBarcode(), QStringLiteral("c\rd"));
    EXPECT_EQ(reader->getBarcode(), QString());
}

TEST_F(BarcodeTest, InputWaitingBeforeTheOpenIsDiscarded) {
    ASSERT_TRUE(pty.watchReader());
    ASSERT_TRUE(pty.send("old\r\n"));
    ASSERT_TRUE(pty.waitUnread(5));  // there before the open
    writeComm(QStringLiteral("1"), pty.readerPath());
    open();
    ASSERT_TRUE(pty.send("new\r\n"));
    ASSERT_TRUE(waitUntil([&] { return !main.scans.isEmpty(); }));
    EXPECT_EQ(main.scans, (QStringList{"new"}));
}

// At the program's end the scans taken in and the whole ones the device holds stay to be
// handled; a scan not yet whole and whatever comes later are not read.
TEST_F(BarcodeTest, StopReadingKeepsEveryWholeScanReceivedAndReadsNothingLater) {
    ASSERT_TRUE(pty.watchReader());
    writeComm(QStringLiteral("1"), pty.readerPath());
    open();
    main.setEnabled(false);  // a scan in hand: the others wait
    ASSERT_TRUE(pty.send("A\r\n"));
    ASSERT_TRUE(waitUntil([&] { return reader->hasScan(); }));
    ASSERT_TRUE(pty.send("B\r\nC\r\nD"));
    ASSERT_TRUE(pty.waitUnread(7));  // on the device, not yet taken in
    reader->stopReading();
    ASSERT_TRUE(pty.send("\r\nE\r\n"));
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_TRUE(main.scans.isEmpty());
    EXPECT_EQ(reader->getBarcode(), QStringLiteral("A"));
    EXPECT_EQ(reader->getBarcode(), QStringLiteral("B"));
    EXPECT_EQ(reader->getBarcode(), QStringLiteral("C"));
    EXPECT_FALSE(reader->hasScan());
    EXPECT_EQ(reader->getBarcode(), QString());
}

TEST_F(BarcodeTest, NotRegisteredReadsNothingAndLosesNothing) {
    writeComm(QStringLiteral("1"), pty.readerPath());
    open();
    ScanDispatcher::instance().setMainWindow(nullptr, nullptr);
    reader->g_CommRegister = 0;
    ASSERT_TRUE(pty.send("kept\r\n"));
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(reader->getBarcode(), QString());
    reader->g_CommRegister = -1;
    EXPECT_EQ(reader->getBarcode(), QStringLiteral("kept"));
}

TEST_F(BarcodeTest, ReleasingTheReaderClosesThePort) {
    writeComm(QStringLiteral("2"), pty.readerPath());
    open();
    ASSERT_TRUE(MSComm1.PortOpen());
    EXPECT_EQ(reader->P_CommPortNo, 2);
    EXPECT_EQ(MSComm1.deviceName(), pty.readerPath());
    reader.reset();
    EXPECT_FALSE(MSComm1.PortOpen());
    EXPECT_EQ(ScanDispatcher::instance().source(), nullptr);
}

// Whether process `pid` has `device` open.
bool hasOpen(qint64 pid, const QString& device) {
    const QString fds = QStringLiteral("/proc/%1/fd/").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System))
        if (QFile::symLinkTarget(fds + fd) == device) return true;
    return false;
}

// A program reading the device without any lock (a desktop's modem prober, a plain `cat`, as
// root past the exclusive mode) takes what it reads and ends. The reader stays open: every
// later scan is read, and nothing is said.
TEST_F(BarcodeTest, AnotherProgramReadingTheDeviceLeavesTheReaderOpen) {
    ASSERT_TRUE(pty.ok());
    writeComm(QStringLiteral("1"), pty.readerPath());
    open();
    ASSERT_EQ(reader->g_CommRegister, -1);
    const QString real = QFileInfo(pty.readerPath()).canonicalFilePath();
    // Waits for input and reads until it has some, then ends.
    const QString probe = QStringLiteral(
        "import os, select, sys\n"
        "fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY)\n"
        "p = select.poll()\n"
        "p.register(fd, select.POLLIN)\n"
        "while True:\n"
        "    p.poll()\n"
        "    got = os.read(fd, 64)\n"
        "    if got:\n"
        "        sys.stdout.buffer.write(got)\n"
        "        break\n");
    QProcess prober;
    prober.start(QStringLiteral("python3"), {QStringLiteral("-c"), probe, real});
    ASSERT_TRUE(prober.waitForStarted());
    ASSERT_TRUE(waitUntil([&] {
        return hasOpen(prober.processId(), real) || prober.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(prober.state(), QProcess::Running) << prober.readAllStandardError().toStdString();
    // Scans go on until the prober has taken one; those it left are the reader's.
    QStringList mine;
    for (int n = 0; prober.state() != QProcess::NotRunning && n < 100; ++n) {
        const QString scan = QStringLiteral("S%1").arg(n);
        ASSERT_TRUE(pty.send(scan.toLatin1() + "\r\n"));
        ASSERT_TRUE(waitUntil(
            [&] { return main.scans.contains(scan) || prober.state() == QProcess::NotRunning; }));
        if (main.scans.contains(scan)) mine << scan;
    }
    ASSERT_EQ(prober.state(), QProcess::NotRunning);
    const QByteArray taken = prober.readAllStandardOutput();
    EXPECT_TRUE(taken.startsWith('S'))
        << taken.toStdString() << " " << mine.join(u' ').toStdString();
    ASSERT_TRUE(pty.send("LAST\r\n"));
    EXPECT_TRUE(waitUntil([&] { return main.scans.contains(QStringLiteral("LAST")); }, 10000));
    EXPECT_EQ(main.scans, mine + QStringList{QStringLiteral("LAST")});
    EXPECT_TRUE(MSComm1.PortOpen());
    EXPECT_TRUE(env.boxes().isEmpty());
}

// A reader that hangs up (unplugged, its line gone) is closed and the user told at once; the
// scans that came whole before are still handled.
TEST_F(BarcodeTest, AReaderThatHangsUpIsToldAtOnce) {
    ASSERT_TRUE(pty.ok());
    writeComm(QStringLiteral("1"), pty.readerPath());
    open();
    ASSERT_TRUE(pty.send("A1\r\n"));
    ASSERT_TRUE(waitUntil([&] { return main.scans == QStringList{"A1"}; }));
    pty.stop();
    ASSERT_TRUE(waitUntil([&] { return !env.boxes().isEmpty(); }));
    const auto boxes = env.boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]["title"].toString(), QStringLiteral("通信ポート(COM) エラー"));
    EXPECT_EQ(boxes[0]["icon"].toString(), QStringLiteral("critical"));
    EXPECT_EQ(
        boxes[0]["text"].toString(),
        QStringLiteral("通信ポート「%1」との接続が切れました（回線が切断されました）。\r\n"
                       "\r\nこれ以降のバーコードは読み取れません。リーダーの接続を確かめてから、"
                       "プログラムを起動し直して下さい。")
            .arg(pty.readerPath()));
    EXPECT_FALSE(MSComm1.PortOpen());
}

TEST_F(BarcodeTest, EmptyCommDeviceMeansTheTtySOfThePort) {
    writeComm(QStringLiteral("3"), QString());
    open();
    EXPECT_EQ(MSComm1.deviceName(), QStringLiteral("/dev/ttyS2"));
}

const QString PortBoxText = QStringLiteral(
    "【基本情報 登録】 バーコード設定画面で\r\n"
    "通信ポート(COM)を正しく設定して下さい。\r\n\r\n"
    "設定を行うまで、バーコードはご使用になれません。　　　");
// A port held by another program: no setting is at fault.
const QString InUseBoxText = QStringLiteral(
    "バーコードリーダーの通信ポート(COM)は 他のプログラムが使用中です。\r\n\r\n"
    "使用中のプログラムが終了してから、起動し直して下さい。\r\n"
    "それまで、バーコードはご使用になれません。　　　");

struct FailureCase {
    const char* what;
    QString port;
    QString timeOut;
    QString settings;
    bool missingDevice;
};

TEST_F(BarcodeTest, UnusablePortIsReportedOnceAndTheProgramGoesOnWithoutTheReader) {
    const FailureCase cases[] = {
        {"empty TimeOutMax", "1", "", "9600,n,8,1", false},
        {"empty CommPortNo", "", "10", "9600,n,8,1", false},
        {"port not a number", "x", "10", "9600,n,8,1", false},
        {"port not whole", "1.5", "10", "9600,n,8,1", false},
        {"port beyond 16 bits", "70000", "10", "9600,n,8,1", false},
        {"port zero", "0", "10", "9600,n,8,1", false},
        {"TimeOutMax beyond 16 bits", "1", "40000", "9600,n,8,1", false},
        {"parity refused", "1", "10", "9600,x,8,1", false},
        {"speed empty", "1", "10", ",n,8,1", false},
        {"device missing", "1", "10", "9600,n,8,1", true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(env.logPath());
        writeComm(c.port, c.missingDevice ? env.path() + "/gone" : pty.readerPath(), c.timeOut,
                  c.settings);
        frm_ShortWait::Show();
        open();
        EXPECT_EQ(reader->g_CommRegister, 0);
        EXPECT_EQ(frm_ShortWait::Loaded(), nullptr);  // closed before the box
        const auto boxes = env.boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]["title"].toString(), QStringLiteral("通信ポート(COM) 未設定"));
        EXPECT_EQ(boxes[0]["icon"].toString(), QStringLiteral("critical"));
        EXPECT_EQ(boxes[0]["buttons"].toString(), QStringLiteral("ok"));
        // A port that did not open adds its device and cause; a bad setting adds nothing.
        EXPECT_EQ(boxes[0]["text"].toString(),
                  PortBoxText + (c.missingDevice ? QStringLiteral("\r\n通信ポート「") + env.path() +
                                                       QStringLiteral("/gone」がありません。")
                                                 : QString()));
        EXPECT_EQ(reader->getBarcode(), QString());
        pty.send("x\r\n");
        reader.reset();  // closes nothing, raises nothing
        EXPECT_TRUE(main.scans.isEmpty());
    }
}

// Idle cost is counted in what the program does in its own time (wake-ups, CPU time), not
// against the wall clock, which a loaded machine stretches.
TEST_F(BarcodeTest, AnOpenIdleReaderCostsNoCpu) {
    writeComm(QStringLiteral("1"), pty.readerPath());
    open();
    main.show();
    ASSERT_TRUE(MSComm1.PortOpen());
    QEventLoop shown;  // the first paint is not idling
    QTimer::singleShot(200, &shown, &QEventLoop::quit);
    shown.exec();
    ThreadActivity activity;
    activity.watch();
    EXPECT_TRUE(activity.idle()) << "over one idle second: " << activity.text().toStdString();
    // and it still reads afterwards
    ASSERT_TRUE(pty.send("awake\r\n"));
    ASSERT_TRUE(waitUntil([&] { return !main.scans.isEmpty(); }));
}

// The measure above, on stand-in threads: a caret's two wake-ups a second pass; a 10 ms or
// 1 ms polling timer and a busy loop fail, however loaded the machine.
TEST(ThreadActivityTest, TellsACaretFromAPollOrASpin) {
    struct Case {
        const char* name;
        std::chrono::microseconds sleep;  // zero: never sleeps
        bool idle;
    };
    const Case cases[] = {{"caret", std::chrono::milliseconds(500), true},
                          {"10 ms timer", std::chrono::milliseconds(10), false},
                          {"1 ms timer", std::chrono::milliseconds(1), false},
                          {"busy loop", std::chrono::microseconds(0), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> stop{false};
        std::atomic<long long> spins{0};
        std::thread standIn([&] {
            while (!stop) {
                if (c.sleep.count())
                    std::this_thread::sleep_for(c.sleep);
                else
                    ++spins;
            }
        });
        ThreadActivity activity;
        activity.watch(1.0, 10.0);
        stop = true;
        standIn.join();
        EXPECT_EQ(activity.idle(), c.idle) << activity.text().toStdString();
    }
}

}  // namespace

// The port's lock file: named after the device the name leads to (a pty's /dev/pts/N).
QString lockFileOf(const QString& device) {
    const QString real = QFileInfo(device).canonicalFilePath();
    return QStringLiteral("/var/lock/LCK..") + real.mid(5).replace(u'/', u'_');
}

// A lock file's content as QSerialPort leaves it: process number, program, this machine.
QByteArray qtLock(qint64 pid, const QString& program) {
    return QStringLiteral("%1\n%2\n%3\n")
        .arg(pid)
        .arg(program, QSysInfo::machineHostName())
        .toUtf8();
}

void writeLock(const QString& path, qint64 pid, const QString& program) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(qtLock(pid, program));
}

qint64 endedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The set-up of each case below reaches into the fixture.
class PortCauseTest : public BarcodeTest {
public:
    using BarcodeTest::pty;

protected:
    void TearDown() override {
        clear();
        BarcodeTest::TearDown();
    }

public:
    QString file(const QString& name) { return env.path() + u'/' + name; }
    // The pty's device, reachable by every user, with `mode`.
    QString ptyWithMode(mode_t mode) {
        const QString dev = QFileInfo(pty.readerPath()).canonicalFilePath();
        ::chmod(QFile::encodeName(QFileInfo(pty.readerPath()).path()).constData(), 0755);
        ::chmod(QFile::encodeName(dev).constData(), mode);
        return pty.readerPath();
    }
    qint64 startHolder() {
        holder = std::make_unique<QProcess>();
        holder->start(QStringLiteral("sleep"), {QStringLiteral("60")});
        holder->waitForStarted();
        return holder->processId();
    }
    // A copy of `sleep` called `name` running as `uid`: its process number.
    qint64 startHolderAs(uid_t uid, const QString& name) {
        const QString program = plant(file(name));
        QFile::copy(QStringLiteral("/usr/bin/sleep"), program);
        holder = std::make_unique<QProcess>();
        holder->start(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                       QStringLiteral("--clear-groups"), program, QStringLiteral("60")});
        holder->waitForStarted();
        // setpriv becomes the program under its own number.
        waitUntil([&] { return PortLock::programOf(holder->processId()) == name; });
        return holder->processId();
    }
    // The end of the line naming the holder and the lock file's owner.
    QString heldBy(const QString& lock, const QString& program = QStringLiteral("sleep"),
                   const QString& owner = QStringLiteral("root")) const {
        return QStringLiteral(
                   "」は他のプログラム「%1」（プロセス番号 %2）が使用中です（ユーザー「%3」"
                   "のロックファイル「%4」）。")
            .arg(program)
            .arg(holder->processId())
            .arg(owner, lock);
    }
    // A program holding the device's flock, as every program of the suite does while it has the
    // device open: `flock` keeping it while a `sleep` runs (which does not get it). Its process
    // number.
    qint64 holdDevice(const QString& dev) {
        deviceHolder = std::make_unique<QProcess>();
        deviceHolder->start(
            QStringLiteral("flock"),
            {QStringLiteral("-n"), QStringLiteral("-o"), QFileInfo(dev).canonicalFilePath(),
             QStringLiteral("sleep"), QStringLiteral("60")});
        deviceHolder->waitForStarted();
        waitUntil([&] { return PortLock::deviceHolder(dev).has_value(); });
        return deviceHolder->processId();
    }
    QString plant(const QString& path) {
        planted << path;
        return path;
    }
    // Undoes a case's set-up.
    void clear() {
        for (const QString& path : planted)
            if (::unlink(QFile::encodeName(path).constData()) != 0)
                ::rmdir(QFile::encodeName(path).constData());
        planted.clear();
        if (holder) {
            holder->kill();
            holder->waitForFinished();
            holder.reset();
        }
        if (deviceHolder) {
            deviceHolder->kill();
            deviceHolder->waitForFinished();
            deviceHolder.reset();
        }
        handed.reset();
        // As the last close of a real device: a pty keeps the mode while its pair is open.
        if (exclusive >= 0) ::ioctl(exclusive, TIOCNXCL);
        if (exclusive >= 0) ::close(exclusive);
        exclusive = -1;
    }

    QStringList planted;
    std::unique_ptr<QProcess> holder;
    std::unique_ptr<QProcess> deviceHolder;
    std::unique_ptr<HandedOnFlock> handed;
    int exclusive = -1;  // the device held in the system's exclusive mode
};

struct CauseCase {
    const char* what;
    bool asNobody;
    bool inUse;  // the box says the reader is in use, not that its setting is wrong
    // Sets the device up; returns it and the line the box must end with.
    std::function<std::pair<QString, QString>(PortCauseTest&)> prepare;
};

TEST_F(PortCauseTest, APortThatDoesNotOpenNamesItsDeviceAndTheCause) {
    ASSERT_TRUE(pty.ok());
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const auto port = [](const QString& dev) { return QStringLiteral("通信ポート「") + dev; };
    const CauseCase cases[] = {
        {"a regular file", false, false,
         [](PortCauseTest& t) {
             const QString f = t.file("file");
             QFile(f).open(QIODevice::WriteOnly);
             return std::pair{
                 f, u'「' + f + QStringLiteral("」は通信ポートではありません（通常のファイル）。")};
         }},
        {"a named pipe, which is not waited on", false, false,
         [](PortCauseTest& t) {
             const QString f = t.file("fifo");
             ::mkfifo(QFile::encodeName(f).constData(), 0666);
             return std::pair{
                 f, u'「' + f + QStringLiteral("」は通信ポートではありません（名前付きパイプ）。")};
         }},
        {"a folder", false, false,
         [](PortCauseTest& t) {
             const QString f = t.file("dir");
             QDir().mkdir(f);
             return std::pair{
                 f, u'「' + f + QStringLiteral("」は通信ポートではありません（フォルダ）。")};
         }},
        {"held by a running program", false, true,
         [&](PortCauseTest& t) {
             const QString lock = t.plant(lockFileOf(t.pty.readerPath()));
             writeLock(lock, t.startHolder(), QStringLiteral("sleep"));
             return std::pair{t.pty.readerPath(), port(t.pty.readerPath()) + t.heldBy(lock)};
         }},
        {"held by a running terminal program through a classic lock", false, true,
         [&](PortCauseTest& t) {
             const QString lock = t.plant(lockFileOf(t.pty.readerPath()));
             QFile f(lock);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray::number(t.startHolder()).rightJustified(10, ' ') + '\n');
             return std::pair{t.pty.readerPath(), port(t.pty.readerPath()) + t.heldBy(lock)};
         }},
        {"held by another user's program called Main, through that user's lock file", false, true,
         [&](PortCauseTest& t) {
             const QString lock = t.plant(lockFileOf(t.pty.readerPath()));
             writeLock(lock, t.startHolderAs(nobody->pw_uid, QStringLiteral("Main")),
                       QStringLiteral("Main"));
             ::chown(QFile::encodeName(lock).constData(), nobody->pw_uid, nobody->pw_gid);
             return std::pair{t.pty.readerPath(),
                              port(t.pty.readerPath()) +
                                  t.heldBy(lock, QStringLiteral("Main"), QStringLiteral("nobody"))};
         }},
        {"no serial port", false, false,
         [](PortCauseTest&) {
             return std::pair{QStringLiteral("/dev/null"),
                              QStringLiteral("「/dev/null」は通信ポートではありません（シリアル"
                                             "通信の設定ができない装置です）。")};
         }},
        {"held in the system's exclusive mode with no lock file", true, true,
         [&](PortCauseTest& t) {
             const QString dev = t.ptyWithMode(0666);
             t.exclusive = ::open(QFile::encodeName(dev).constData(), O_RDWR | O_NOCTTY);
             ::ioctl(t.exclusive, TIOCEXCL);
             return std::pair{dev, port(dev) + QStringLiteral("」は他のプログラムが使用中です（"
                                                              "ロックファイルがなく、使用中の"
                                                              "プログラムは分かりません）。")};
         }},
        // Anyone who may write the lock file may put a running program's number there: the
        // program holding the device is named, not the one the file names.
        {"held by a program of the suite, the lock naming another running program", true, true,
         [&](PortCauseTest& t) {
             const QString dev = t.ptyWithMode(0666);
             const QString lock = t.plant(lockFileOf(dev));
             QFile f(lock);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray::number(t.startHolder()).rightJustified(10, ' ') + '\n');
             const qint64 flock = t.holdDevice(dev);
             return std::pair{
                 dev,
                 port(dev) +
                     QStringLiteral("」は他のプログラム「flock」（プロセス番号 %1）が使用中です。")
                         .arg(flock)};
         }},
        {"held by a program whose starter, which took the hold, has ended", false, true,
         [&](PortCauseTest& t) {
             t.handed =
                 std::make_unique<HandedOnFlock>(QFileInfo(t.pty.readerPath()).canonicalFilePath());
             const pid_t keeper = t.handed->keeper();
             return std::pair{t.pty.readerPath(),
                              port(t.pty.readerPath()) +
                                  QStringLiteral("」は他のプログラム「%1」（プロセス番号 %2）"
                                                 "が使用中です。")
                                      .arg(PortLock::programOf(keeper))
                                      .arg(keeper)};
         }},
        {"the same, the holder another user's, whom this user cannot see", true, true,
         [&](PortCauseTest& t) {
             const QString dev = t.ptyWithMode(0666);
             t.handed = std::make_unique<HandedOnFlock>(QFileInfo(dev).canonicalFilePath());
             return std::pair{
                 dev, port(dev) + QStringLiteral("」は他のプログラムが使用中です（ロックを取った"
                                                 "プロセス番号 %1 は終了しており、ロックを引き継"
                                                 "いだプログラムは分かりません）。")
                                      .arg(t.handed->taker())};
         }},
        {"a lock held open by a program whose starter, its writer, has ended", false, true,
         [&](PortCauseTest& t) {
             const QString lock = t.plant(lockFileOf(t.pty.readerPath()));
             QFile(lock).open(QIODevice::WriteOnly);
             t.handed = std::make_unique<HandedOnFlock>(lock);
             writeLock(lock, t.handed->taker(), QStringLiteral("Main"));
             const pid_t keeper = t.handed->keeper();
             return std::pair{t.pty.readerPath(),
                              port(t.pty.readerPath()) +
                                  QStringLiteral("」は他のプログラム「%1」（プロセス番号 %2）が"
                                                 "使用中です（ユーザー「root」のロックファイル"
                                                 "「%3」）。")
                                      .arg(PortLock::programOf(keeper))
                                      .arg(keeper)
                                      .arg(lock)};
         }},
        // A killed Main leaves its lock, and a pty the exclusive mode its open set.
        {"a killed program's lock with the device left in exclusive mode", true, true,
         [&](PortCauseTest& t) {
             const QString dev = t.ptyWithMode(0666);
             const QString lock = t.plant(lockFileOf(dev));
             const qint64 killed = endedPid();
             writeLock(lock, killed, QStringLiteral("Main"));
             t.exclusive = ::open(QFile::encodeName(dev).constData(), O_RDWR | O_NOCTTY);
             ::ioctl(t.exclusive, TIOCEXCL);
             return std::pair{
                 dev, port(dev) + QStringLiteral("」は排他モードのままで開けません（ユーザー"
                                                 "「root」のロックファイル「%1」を残した「Main」"
                                                 "（プロセス番号 %2）は終了しています。使用中の"
                                                 "プログラムは分かりません）。排他モードにした"
                                                 "プログラムがもう動いていなければ、リーダーを"
                                                 "接続し直すと使えます。")
                                      .arg(lock)
                                      .arg(killed)};
         }},
        // The user's own: its start may take the lock over, but not before the device is had.
        {"the user's own killed program's lock with the device left in exclusive mode", true, true,
         [&](PortCauseTest& t) {
             const QString dev = t.ptyWithMode(0666);
             const QString lock = t.plant(lockFileOf(dev));
             const qint64 killed = endedPid();
             writeLock(lock, killed, QStringLiteral("Main"));
             ::chown(QFile::encodeName(lock).constData(), nobody->pw_uid, nobody->pw_gid);
             t.exclusive = ::open(QFile::encodeName(dev).constData(), O_RDWR | O_NOCTTY);
             ::ioctl(t.exclusive, TIOCEXCL);
             return std::pair{
                 dev, port(dev) + QStringLiteral("」は排他モードのままで開けません（ユーザー"
                                                 "「nobody」のロックファイル「%1」を残した「Main」"
                                                 "（プロセス番号 %2）は終了しています。使用中の"
                                                 "プログラムは分かりません）。排他モードにした"
                                                 "プログラムがもう動いていなければ、リーダーを"
                                                 "接続し直すと使えます。")
                                      .arg(lock)
                                      .arg(killed)};
         }},
        // The lock table keeps an ended taker's number, which the system may give to any new
        // process: another user's `sleep` that may not even open the device is never named.
        {"a hold handed on by an ended taker whose number another user's program now has", true,
         true,
         [&](PortCauseTest& t) {
             const QString dev = t.ptyWithMode(0660);
             const QString real = QFileInfo(dev).canonicalFilePath();
             ::chown(QFile::encodeName(real).constData(), uid_t(-1), nobody->pw_gid);
             t.handed = std::make_unique<HandedOnFlock>(real);
             EXPECT_TRUE(t.handed->giveTakersNumberToSleep(54321));
             return std::pair{
                 dev, port(dev) + QStringLiteral("」は他のプログラムが使用中です（ロックを取った"
                                                 "プロセスは終了しており（プロセス番号 %1 は今は"
                                                 "別のプログラムのものです）、ロックを引き継いだ"
                                                 "プログラムは分かりません）。")
                                      .arg(t.handed->taker())};
         }},
        {"the same, handed on to a program of this user's own", true, true,
         [&](PortCauseTest& t) {
             const QString dev = t.ptyWithMode(0666);
             t.handed = std::make_unique<HandedOnFlock>(QFileInfo(dev).canonicalFilePath(),
                                                        nobody->pw_uid);
             EXPECT_TRUE(t.handed->giveTakersNumberToSleep(54321));
             const pid_t keeper = t.handed->keeper();
             return std::pair{dev, port(dev) + QStringLiteral("」は他のプログラム「%1」（プロセス"
                                                              "番号 %2）が使用中です。")
                                                   .arg(PortLock::programOf(keeper))
                                                   .arg(keeper)};
         }},
        // What root reads in a lock (a running holder, which keeps root out) cannot be told by
        // a user who may not read it: one rule for both, the lock is heeded.
        {"a lock this user may not read", true, true,
         [&](PortCauseTest& t) {
             const QString dev = t.ptyWithMode(0666);
             const QString lock = t.plant(lockFileOf(dev));
             writeLock(lock, t.startHolder(), QStringLiteral("sleep"));
             ::chmod(QFile::encodeName(lock).constData(), 0600);
             return std::pair{
                 dev, port(dev) + QStringLiteral("」にはユーザー「root」のロックファイル「%1」"
                                                 "があり、このユーザーには読めないため、使用中"
                                                 "のプログラムが分かりません。")
                                      .arg(lock)};
         }},
        {"the same lock, read by root", false, true,
         [&](PortCauseTest& t) {
             const QString lock = t.plant(lockFileOf(t.pty.readerPath()));
             writeLock(lock, t.startHolder(), QStringLiteral("sleep"));
             ::chmod(QFile::encodeName(lock).constData(), 0600);
             return std::pair{t.pty.readerPath(), port(t.pty.readerPath()) + t.heldBy(lock)};
         }},
    };
    ::chmod(QFile::encodeName(env.path()).constData(), 0777);  // the box log, as nobody
    for (const CauseCase& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(env.logPath());
        const auto [device, line] = c.prepare(*this);
        writeComm(QStringLiteral("1"), device);
        {
            std::optional<FileOwnership::AsUser> as;
            if (c.asNobody) as.emplace(nobody->pw_uid, nobody->pw_gid);
            open();
        }
        EXPECT_EQ(reader->g_CommRegister, 0);
        const auto boxes = env.boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]["title"].toString(), c.inUse ? QStringLiteral("通信ポート(COM) 使用中")
                                                        : QStringLiteral("通信ポート(COM) 未設定"));
        EXPECT_EQ(boxes[0]["icon"].toString(), QStringLiteral("critical"));
        EXPECT_EQ(boxes[0]["text"].toString(),
                  (c.inUse ? InUseBoxText : PortBoxText) + QStringLiteral("\r\n") + line);
        reader.reset();
        clear();
    }
}

// A device this user may not use: the port page's number cannot mend it, so the box names the
// remedy instead: the device's group (where that group may read and write it) or root, or a
// device of the user's own in the port's CommDevice key of the system ini.
TEST_F(PortCauseTest, ADeviceTheUserMayNotUseNamesItsGroupOrTheSystemIni) {
    ASSERT_TRUE(pty.ok());
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    struct Case {
        const char* what;
        mode_t mode;
        gid_t group;
        QString remedy;
    };
    const QString ini = env.path() + QStringLiteral("/Orvsys.ini");
    const Case cases[] = {
        {"its group may read and write it", 0660, 20,
         QStringLiteral("ユーザー「nobody」をデバイスのグループ「dialout」に加えて下さい（管理者が "
                        "usermod -aG dialout nobody を実行し、ログインし直すと使えます）。")},
        {"only its owner may", 0600, 20,
         QStringLiteral(
             "デバイスのグループ「dialout」にも読み書きの権限がありません。管理者（root）に"
             "ユーザー「nobody」が使えるようにしてもらって下さい。")},
    };
    ::chmod(QFile::encodeName(env.path()).constData(), 0777);  // the box log, as nobody
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(env.logPath());
        const QString dev = ptyWithMode(c.mode);
        ::chown(QFile::encodeName(QFileInfo(dev).canonicalFilePath()).constData(), 0, c.group);
        writeComm(QStringLiteral("2"), dev);
        {
            FileOwnership::AsUser as(nobody->pw_uid, nobody->pw_gid);
            open();
        }
        EXPECT_EQ(reader->g_CommRegister, 0);
        const auto boxes = env.boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]["title"].toString(), QStringLiteral("通信ポート(COM) 未設定"));
        EXPECT_EQ(
            boxes[0]["text"].toString(),
            QStringLiteral("通信ポートの番号ではなく、デバイスを使う権限の問題です（【基本情報"
                           " 登録】 バーコード設定画面では直せません）。\r\n") +
                c.remedy +
                QStringLiteral("\r\nまたは、このユーザーが使えるデバイスを システム設定ファ"
                               "イル「") +
                ini +
                QStringLiteral("」の [Comm] CommDevice2 に書いて下さい。\r\n\r\n設定を行うまで、"
                               "バーコードはご使用になれません。　　　\r\n通信ポート「") +
                dev + QStringLiteral("」を使う権限がありません。"));
        reader.reset();
        clear();
    }
}

// What another user left at the lock file's name and this user may not remove keeps nobody from
// the reader where it names no running holder and nobody holds the device: a lock of a program
// that has ended, a file naming no process, anything but a file. The reader opens, no box.
TEST_F(PortCauseTest, ALockNamingNoRunningHolderOfAnotherUserOpensTheReader) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    constexpr uid_t kOutsider = 54321;  // a user outside the group, who made the name
    struct Case {
        const char* what;
        std::function<void(PortCauseTest&, const QString& lock)> make;
    };
    const auto text = [](const QByteArray& content) {
        return [content](PortCauseTest&, const QString& lock) {
            QFile f(lock);
            f.open(QIODevice::WriteOnly);
            f.write(content);
        };
    };
    const Case cases[] = {
        {"its holder has ended",
         [](PortCauseTest&, const QString& lock) { writeLock(lock, endedPid(), "Main"); }},
        {"its number now runs a program of a third",
         [](PortCauseTest& t, const QString& lock) { writeLock(lock, t.startHolder(), "Main"); }},
        {"an empty file", text(QByteArray())},
        {"text naming no process", text("reader\n")},
        {"a named pipe, never opened",
         [](PortCauseTest&, const QString& lock) {
             ::mkfifo(QFile::encodeName(lock).constData(), 0666);
         }},
        {"a folder", [](PortCauseTest&, const QString& lock) { QDir().mkdir(lock); }},
        {"a link to a running program's lock, not followed",
         [](PortCauseTest& t, const QString& lock) {
             const QString target = t.plant(t.file("standing.lock"));
             writeLock(target, t.startHolder(), QStringLiteral("sleep"));
             QFile::link(target, lock);
         }},
    };
    ::chmod(QFile::encodeName(env.path()).constData(), 0777);  // the box log, as nobody
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(env.logPath());
        const QString dev = ptyWithMode(0666);
        const QString lock = plant(lockFileOf(dev));
        c.make(*this, lock);
        ASSERT_EQ(::lchown(QFile::encodeName(lock).constData(), kOutsider, kOutsider), 0);
        writeComm(QStringLiteral("1"), dev);
        {
            FileOwnership::AsUser as(nobody->pw_uid, nobody->pw_gid);
            open();
        }
        EXPECT_NE(reader->g_CommRegister, 0);
        EXPECT_EQ(env.boxes().size(), 0) << env.boxes().value(0)["text"].toString().toStdString();
        ASSERT_TRUE(pty.send("A1\r\n"));
        EXPECT_TRUE(waitUntil([&] { return main.scans == QStringList{"A1"}; }));
        main.scans.clear();
        QFileInfo left(lock);
        EXPECT_TRUE(left.exists() || left.isSymLink());  // another user's name is left as it is
        reader.reset();
        clear();
    }
}

// A lock the user's own program left behind is taken over, also where its number now runs
// another user's program, whose file this user cannot read.
TEST_F(PortCauseTest, AStaleLockOfTheUsersOwnIsTakenOver) {
    ASSERT_TRUE(pty.ok());
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    struct Case {
        const char* what;
        std::function<QByteArray(PortCauseTest&)> content;
    };
    const Case cases[] = {
        {"its holder ended", [](PortCauseTest&) { return qtLock(endedPid(), "Main"); }},
        {"its number now another user's program",
         [](PortCauseTest& t) { return qtLock(t.startHolder(), "Main"); }},
        {"classic, its holder ended",
         [](PortCauseTest&) { return QByteArray::number(endedPid()).rightJustified(10) + '\n'; }},
    };
    ::chmod(QFile::encodeName(env.path()).constData(), 0777);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(env.logPath());
        const QString dev = ptyWithMode(0666);
        const QString lock = plant(lockFileOf(dev));
        {
            QFile f(lock);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.content(*this));
        }
        ASSERT_TRUE(FileOwnership::give(lock, nobody->pw_uid, nobody->pw_gid, 0644));
        writeComm(QStringLiteral("1"), dev);
        {
            FileOwnership::AsUser as(nobody->pw_uid, nobody->pw_gid);
            open();
        }
        EXPECT_EQ(reader->g_CommRegister, -1);
        EXPECT_EQ(env.boxes().size(), 0);
        EXPECT_EQ(PortLock::read(lock).pid, ::getpid());
        reader.reset();
        EXPECT_FALSE(QFileInfo::exists(lock));
        clear();
    }
}
