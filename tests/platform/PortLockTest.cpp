#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/LockHolder.h"
#include "platform/PortLock.h"
#include "tests/FileOwnership.h"
#include "tests/QtPrinters.h"
#include "tests/platform/HandedOnFlock.h"
#include "tests/platform/PtyPair.h"

namespace {

qint64 endedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

QByteArray qtLines(qint64 pid, const char* program) {
    return QByteArray::number(pid) + '\n' + program + "\nhost\nmachine-id\nboot-id\n";
}

QByteArray classic(qint64 pid) { return QByteArray::number(pid).rightJustified(10, ' ') + '\n'; }

QByteArray binary(qint64 pid) {
    const auto value = static_cast<std::int32_t>(pid);
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

TEST(PortLockTest, TheHolderIsReadInEveryFormAndStandsOnlyWhileItRuns) {
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 live = sleeper.processId();
    const qint64 dead = endedPid();
    struct Case {
        const char* what;
        QByteArray content;
        qint64 pid;
        bool lives;
    };
    const Case cases[] = {
        {"QLockFile's lines, holder running", qtLines(live, "sleep"), live, true},
        {"QLockFile's lines, holder ended", qtLines(dead, "sleep"), dead, false},
        {"QLockFile's lines, the number now another program's", qtLines(live, "Main"), live, false},
        {"classic text, holder running", classic(live), live, true},
        {"classic text, holder ended", classic(dead), dead, false},
        {"classic text without padding or line end", QByteArray::number(live), live, true},
        {"binary, holder running", binary(live), live, true},
        {"binary, holder ended", binary(dead), dead, false},
        {"this very process", classic(::getpid()), ::getpid(), false},
        {"empty", QByteArray(), 0, false},
        {"garbage", QByteArrayLiteral("x1234\n"), 0, false},
        {"a negative number", QByteArrayLiteral("-5\n"), 0, false},
        {"a number past any process", QByteArrayLiteral("99999999999\n"), 0, false},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("LCK..pts_9"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        const PortLock::Holder holder = PortLock::read(file);
        EXPECT_EQ(holder.pid, c.pid);
        EXPECT_EQ(PortLock::lives(holder), c.lives);
    }
    EXPECT_EQ(PortLock::programOf(live), QStringLiteral("sleep"));

    // A link is not read, whatever it names.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(classic(live));
    f.close();
    const QString link = dir.filePath(QStringLiteral("LCK..pts_8"));
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_EQ(PortLock::read(link).pid, 0);
    sleeper.kill();
    sleeper.waitForFinished();
}

constexpr uid_t kNobody = 65534;

// A running `sleep`, or a copy of it under another name, started as `uid` (root: the test's own).
class Sleeper {
public:
    explicit Sleeper(uid_t uid, const QString& program = QStringLiteral("sleep")) {
        if (uid == 0)
            m_process.start(program, {QStringLiteral("60")});
        else
            m_process.start(
                QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                 QStringLiteral("--clear-groups"), program, QStringLiteral("60")});
        // setpriv becomes the program under its own number.
        const QString name = program.section(u'/', -1).left(15);
        m_ok = m_process.waitForStarted() &&
               waitUntil([&] { return PortLock::programOf(pid()) == name; });
    }
    ~Sleeper() {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool ok() const { return m_ok; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    bool m_ok = false;
};

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// What a user other than root can read of another user's process is its name alone: a lock
// naming `Main` whose number now runs another user's `sleep` is no holder's.
TEST(PortLockTest, TheProgramALockNamesIsJudgedAlsoForAnotherUsersProcess) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    // A program whose name the system cuts to 15 bytes.
    const QString longName = dir.filePath(QStringLiteral("orvane-reader-service"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), longName));
    Sleeper roots(0), nobodys(kNobody), rootsLong(0, longName);
    ASSERT_TRUE(roots.ok() && nobodys.ok() && rootsLong.ok());
    const qint64 dead = endedPid();
    struct Case {
        const char* what;
        uid_t judge;  // the user judging the lock
        QByteArray content;
        bool lives;
    };
    const Case cases[] = {
        {"another user's process, the program named", kNobody, qtLines(roots.pid(), "sleep"), true},
        {"another user's process, another program", kNobody, qtLines(roots.pid(), "Main"), false},
        {"another user's process, a name it only begins with", kNobody,
         qtLines(roots.pid(), "sleepy"), false},
        {"another user's process with a name cut short", kNobody,
         qtLines(rootsLong.pid(), "orvane-reader-service"), true},
        {"another user's process, classic text", kNobody, classic(roots.pid()), true},
        {"another user's process, binary", kNobody, binary(roots.pid()), true},
        {"another user's ended process", kNobody, qtLines(dead, "Main"), false},
        {"root judging another user's process, the program named", 0,
         qtLines(nobodys.pid(), "sleep"), true},
        {"root judging another user's process, another program", 0, qtLines(nobodys.pid(), "Main"),
         false},
        {"root judging a name cut short, by the program's file", 0,
         qtLines(rootsLong.pid(), "orvane-reader-serv"), false},
    };
    const QString file = dir.filePath(QStringLiteral("LCK..pts_9"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.content);
        std::optional<FileOwnership::AsUser> as;
        if (c.judge != 0) as.emplace(c.judge, c.judge);
        const PortLock::Holder holder = PortLock::read(file);
        EXPECT_EQ(PortLock::lives(holder), c.lives);
        EXPECT_EQ(PortLock::stands(file), c.lives);
    }
}

// A lock a user may not read is heeded by them: what root finds in it (a running holder, which
// keeps root out) cannot be told. So a lock naming a running program keeps every user out; root
// alone, who reads it, may find its holder ended.
TEST(PortLockTest, ALockTheUserMayNotReadStandsForThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    Sleeper running(0);
    ASSERT_TRUE(running.ok());
    struct Case {
        const char* what;
        QByteArray content;
        bool standsForRoot;
    };
    const Case cases[] = {
        {"naming a running program", qtLines(running.pid(), "sleep"), true},
        {"naming a running program, classic text", classic(running.pid()), true},
        {"naming a holder that has ended", qtLines(endedPid(), "Main"), false},
    };
    const QString file = dir.filePath(QStringLiteral("LCK..pts_9"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.content);
        ASSERT_TRUE(FileOwnership::give(file, 0, 0, 0600));
        EXPECT_FALSE(PortLock::unreadable(file));
        EXPECT_EQ(PortLock::stands(file), c.standsForRoot);
        FileOwnership::AsUser as(kNobody, kNobody);
        ASSERT_TRUE(as.ok());
        EXPECT_TRUE(PortLock::unreadable(file));
        EXPECT_TRUE(PortLock::stands(file));
        EXPECT_FALSE(PortLock::keepsNobody(file));
        EXPECT_FALSE(PortLock::removeStale(file));
    }
}

// A stale lock is removed where the user may remove it; a lock that stands, one naming no
// process, another user's and one its writer holds open with its own lock stay.
TEST(PortLockTest, OnlyAStaleLockTheUserMayRemoveIsRemoved) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 01777);  // as the lock folder
    Sleeper roots(0);
    ASSERT_TRUE(roots.ok());
    const qint64 dead = endedPid();
    struct Case {
        const char* what;
        uid_t owner;  // of the file; the user removing it is nobody
        QByteArray content;
        bool heldOpen;
        bool removed;
    };
    const Case cases[] = {
        {"the user's own, its number now another user's program", kNobody,
         qtLines(roots.pid(), "Main"), false, true},
        {"the user's own, its holder ended", kNobody, qtLines(dead, "Main"), false, true},
        {"the user's own classic lock, its holder ended", kNobody, classic(dead), false, true},
        {"the user's own, its holder running", kNobody, qtLines(roots.pid(), "sleep"), false,
         false},
        {"the user's own classic lock, its holder running", kNobody, classic(roots.pid()), false,
         false},
        {"naming no process", kNobody, QByteArrayLiteral("x1234\n"), false, false},
        {"held open with its writer's lock", kNobody, qtLines(dead, "Main"), true, false},
        {"another user's, its holder ended", 0, qtLines(dead, "Main"), false, false},
    };
    const QString file = dir.filePath(QStringLiteral("LCK..pts_9"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        writeFile(file, c.content);
        ASSERT_TRUE(FileOwnership::give(file, c.owner, c.owner, 0644));
        std::optional<QFile> writer;
        if (c.heldOpen) {
            writer.emplace(file);
            ASSERT_TRUE(writer->open(QIODevice::ReadOnly));
            ASSERT_EQ(::flock(writer->handle(), LOCK_EX | LOCK_NB), 0);
        }
        {
            FileOwnership::AsUser as(kNobody, kNobody);
            ASSERT_TRUE(as.ok());
            EXPECT_EQ(PortLock::removeStale(file), c.removed);
        }
        EXPECT_EQ(QFile::exists(file), !c.removed);
    }
    QFile::remove(file);
    EXPECT_TRUE(PortLock::removeStale(file));  // nothing to remove
}

// A name in the lock folder keeps the device from nobody unless it is a file whose holder runs
// or that its writer holds: one naming no process is no lock, nor is anything but a regular
// file, and those are judged without being opened or followed.
TEST(PortLockTest, OnlyALockWhoseHolderRunsOrHoldsItKeepsTheDevice) {
    QTemporaryDir dir;
    Sleeper running(0);
    ASSERT_TRUE(running.ok());
    const qint64 dead = endedPid();
    struct Case {
        const char* what;
        std::optional<QByteArray> content;  // nullopt: no file
        bool heldOpen;
        bool keepsNobody;
    };
    const Case cases[] = {
        {"no file", std::nullopt, false, false},
        {"its holder ended", qtLines(dead, "Main"), false, true},
        {"a classic lock, its holder ended", classic(dead), false, true},
        {"its holder running", qtLines(running.pid(), "sleep"), false, false},
        {"a classic lock, its holder running", classic(running.pid()), false, false},
        {"naming no process", QByteArrayLiteral("x1234\n"), false, true},
        {"empty", QByteArray(), false, true},
        {"held open with its writer's lock", qtLines(dead, "Main"), true, false},
        {"empty, its writer holding it before it writes", QByteArray(), true, false},
    };
    const QString file = dir.filePath(QStringLiteral("LCK..pts_9"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        if (c.content) writeFile(file, *c.content);
        std::optional<QFile> writer;
        if (c.heldOpen) {
            writer.emplace(file);
            ASSERT_TRUE(writer->open(QIODevice::ReadOnly));
            ASSERT_EQ(::flock(writer->handle(), LOCK_EX | LOCK_NB), 0);
        }
        EXPECT_EQ(PortLock::keepsNobody(file), c.keepsNobody);
    }

    writeFile(file, classic(running.pid()));  // a lock that stands, behind a link
    const QString fifo = dir.filePath(QStringLiteral("LCK..pts_8"));
    const QString folder = dir.filePath(QStringLiteral("LCK..pts_7"));
    const QString link = dir.filePath(QStringLiteral("LCK..pts_6"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::link(file, link));
    // Every open of the pipe, even one that reads nothing, is told here.
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(::inotify_add_watch(opens, QFile::encodeName(fifo).constData(), IN_OPEN), 0);
    for (const QString& odd : {fifo, folder, link}) {
        SCOPED_TRACE(odd.toStdString());
        EXPECT_TRUE(PortLock::keepsNobody(odd));
        EXPECT_FALSE(PortLock::stands(odd));
        EXPECT_EQ(PortLock::read(odd).pid, 0);
        EXPECT_FALSE(PortLock::removeStale(odd));
    }
    EXPECT_TRUE(QFileInfo::exists(fifo) && QFileInfo(folder).isDir() &&
                QFileInfo(link).isSymLink());
    char event[256];
    EXPECT_LT(::read(opens, event, sizeof event), 0) << "the named pipe was opened";
    ::close(opens);
}

// The holder of a device is the process with the device's flock, whatever name it was opened by;
// where the process that took it has ended, the one it passed it to (a program it started).
TEST(PortLockTest, TheDevicesHolderIsTheProcessWithItsFlock) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    EXPECT_FALSE(PortLock::deviceHolder(pty.readerPath()));
    const int fd = ::open(QFile::encodeName(pty.readerPath()).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const QString real = QFileInfo(pty.readerPath()).canonicalFilePath();
    for (const QString& name : {real, pty.readerPath()}) {
        const auto hold = PortLock::deviceHolder(name);
        ASSERT_TRUE(hold);
        EXPECT_EQ(hold->taker, ::getpid());
        EXPECT_EQ(hold->holder.pid, ::getpid());
        EXPECT_EQ(hold->holder.program, PortLock::programOf(::getpid()));
    }
    EXPECT_FALSE(PortLock::deviceHolder(QStringLiteral("/dev/null")));
    ::close(fd);
    EXPECT_FALSE(PortLock::deviceHolder(real));

    HandedOnFlock handed(real);
    ASSERT_TRUE(handed.ok());
    const auto hold = PortLock::deviceHolder(real);
    ASSERT_TRUE(hold);
    EXPECT_EQ(hold->taker, handed.taker());
    EXPECT_EQ(hold->holder.pid, handed.keeper());
}

// The lock table keeps naming a taker that has ended, and the system gives that number to new
// processes once its numbers wrap. A member's process takes the file's lock, hands it to a child
// and ends; another user's `sleep` gets its number. Whoever looks, the `sleep`, which may not
// even open the file, is never named: the member sees their own child holding it, another user
// that the holder cannot be told.
TEST(PortLockTest, AProcessGivenAnEndedTakersNumberIsNoHolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as several users";
    constexpr uid_t kMember = 1401, kSecondMember = 1402;
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString file = dir.filePath(QStringLiteral("reader"));
    writeFile(file, QByteArray());
    ASSERT_TRUE(FileOwnership::give(file, kMember, kMember, 0660));
    HandedOnFlock handed(file, kMember);
    ASSERT_TRUE(handed.ok());
    ASSERT_TRUE(handed.giveTakersNumberToSleep(kNobody));
    ASSERT_EQ(PortLock::programOf(handed.taker()), QStringLiteral("sleep"));
    using Taker = LockHolder::Hold::Taker;
    struct Case {
        const char* what;
        uid_t viewer;
        qint64 holder;
    };
    const Case cases[] = {
        {"the member whose child holds it", kMember, handed.keeper()},
        {"another member, who sees neither", kSecondMember, 0},
        {"root, who sees all", 0, handed.keeper()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<FileOwnership::AsUser> as;
        if (c.viewer != 0) as.emplace(c.viewer, c.viewer);
        const auto hold = LockHolder::holdOf(file);
        ASSERT_TRUE(hold);
        EXPECT_EQ(hold->taker, handed.taker());
        EXPECT_EQ(hold->holder.pid, c.holder);
        EXPECT_EQ(hold->takerIs, Taker::NumberNew);
    }
}

// The one really holding a lock, from a /proc laid out for the test: the lock table names the
// taker; the descriptors' lock lines tell who holds it now, where they can be seen.
TEST(PortLockTest, TheHolderIsTheProcessWhoseDescriptorHoldsTheLock) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("LCK..ttyUSB0"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    const QByteArray id = QStringLiteral("%1:%2:%3")
                              .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                              .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                              .arg(st.st_ino)
                              .toLatin1();
    const QByteArray lockLine = "1: FLOCK  ADVISORY  WRITE 400 " + id + " 0 EOF\n";
    // The file may be read and written by its owner (this user) and read by its group.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const auto status = [](const QByteArray& uid, const QByteArray& groups, const char* caps) {
        return "Name:\tsleep\nUid:\t" + uid + '\t' + uid + '\t' + uid + '\t' + uid +
               "\nGid:\t54321\t54321\t54321\t54321\nGroups:\t" + groups + "\nCapEff:\t" + caps +
               '\n';
    };
    const QByteArray stranger = "54321", own = QByteArray::number(::getuid());
    const QByteArray ownGroup = QByteArray::number(::getgid());
    const QByteArray outsider = status(stranger, "54321 24", "0000000000000000");
    const QByteArray groupMember = status(stranger, "24 " + ownGroup, "0000000000000000");
    const QByteArray owner = status(own, "", "0000000000000000");
    const QByteArray passesModes = status(stranger, "", "0000000000000002");
    using Taker = LockHolder::Hold::Taker;
    struct Process {
        qint64 pid;
        const char* comm;
        bool seen;                         // its descriptors can be seen
        bool holds;                        // one of them holds the lock
        QByteArray status = QByteArray();  // its credentials; none: they cannot be read
    };
    struct Case {
        const char* what;
        QList<Process> processes;
        qint64 holder;
        QString program;
        Taker takerIs;
    };
    const Case cases[] = {
        {"the taker holds it", {{400, "Main", true, true}}, 400, "Main", Taker::Holds},
        {"the taker ended, its child holds it",
         {{401, "sleep", true, true}},
         401,
         "sleep",
         Taker::Ended},
        {"the taker and its child hold it",
         {{400, "Main", true, true}, {401, "sh", true, true}},
         400,
         "Main",
         Taker::Holds},
        {"the taker runs unseen (another user's)",
         {{400, "Main", false, false}},
         400,
         "Main",
         Taker::Holds},
        {"the taker's number runs a process without it",
         {{400, "bash", true, false}, {402, "sleep", true, true}},
         402,
         "sleep",
         Taker::PassedOn},
        {"the taker ended, the holder unseen", {{401, "sleep", false, false}}, 0, "", Taker::Ended},
        // The lock table keeps an ended taker's number, which the system may give anew.
        {"the taker's number now runs another user's process that may not open the file",
         {{400, "sleep", false, false, outsider}},
         0,
         "",
         Taker::NumberNew},
        {"the same, with the holder seen",
         {{400, "sleep", false, false, outsider}, {401, "Main", true, true}},
         401,
         "Main",
         Taker::NumberNew},
        {"an unseen taker whose group may read the file",
         {{400, "Main", false, false, groupMember}},
         400,
         "Main",
         Taker::Holds},
        {"an unseen taker owning the file",
         {{400, "Main", false, false, owner}},
         400,
         "Main",
         Taker::Holds},
        {"an unseen taker whose capability passes the file's mode",
         {{400, "Main", false, false, passesModes}},
         400,
         "Main",
         Taker::Holds},
        {"an unseen taker that may open it, another process seen holding it",
         {{400, "Main", false, false, groupMember}, {401, "sh", true, true}},
         401,
         "sh",
         Taker::Holds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir procDir;
        const QString proc = procDir.path();
        QFile locks(proc + "/locks");
        ASSERT_TRUE(locks.open(QIODevice::WriteOnly));
        locks.write("1: POSIX  ADVISORY  WRITE 999 " + id + " 0 EOF\n" + lockLine);
        locks.close();
        for (const Process& p : c.processes) {
            const QString entry = proc + u'/' + QString::number(p.pid);
            ASSERT_TRUE(QDir().mkpath(entry));
            QFile comm(entry + "/comm");
            ASSERT_TRUE(comm.open(QIODevice::WriteOnly));
            comm.write(QByteArray(p.comm) + '\n');
            comm.close();
            if (!p.status.isEmpty()) {
                QFile status(entry + "/status");
                ASSERT_TRUE(status.open(QIODevice::WriteOnly));
                status.write(p.status);
            }
            if (!p.seen) continue;
            // fd 3 on another file with a lock line of its own, fd 4 on the file.
            ASSERT_TRUE(QDir().mkpath(entry + "/fdinfo") && QDir().mkpath(entry + "/fd"));
            ASSERT_TRUE(QFile::link(dir.path(), entry + "/fd/3"));
            ASSERT_TRUE(QFile::link(file, entry + "/fd/4"));
            QFile other(entry + "/fdinfo/3");
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("pos:\t0\nflags:\t02\nlock:\t" + lockLine);
            other.close();
            QFile info(entry + "/fdinfo/4");
            ASSERT_TRUE(info.open(QIODevice::WriteOnly));
            info.write(p.holds ? "pos:\t0\nflags:\t02\nlock:\t" + lockLine
                               : QByteArray("pos:\t0\nflags:\t02\n"));
            info.close();
        }
        const auto hold = LockHolder::holdOf(file, proc);
        ASSERT_TRUE(hold);
        EXPECT_EQ(hold->taker, 400);
        EXPECT_EQ(hold->holder.pid, c.holder);
        EXPECT_EQ(hold->holder.program, c.program);
        EXPECT_EQ(hold->takerIs, c.takerIs);
        EXPECT_FALSE(LockHolder::holdOf(dir.path(), proc)) << "nobody holds the folder";
    }
}

}  // namespace
