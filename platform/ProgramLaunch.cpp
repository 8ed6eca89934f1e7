#include "platform/ProgramLaunch.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/ChildEndSignal.h"
#include "platform/SystemErrorText.h"

extern char** environ;

namespace {

constexpr char kReportEnvironment[] = "ORV_START_REPORT_FD";

int s_reportFd = -1;  // the started program's end of its report pipe

// The child's status once it has ended, asked without waiting.
std::optional<int> endedNow(pid_t pid) {
    int status = 0;
    pid_t r;
    do r = ::waitpid(pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == pid) return status;
    return std::nullopt;
}

// Only where not even a pipe for SIGCHLD can be had: waits for a child whose report pipe has
// closed (it holds its end until it exits, unless it closes it).
bool reapAfterPipe(pid_t pid, int* status) {
    pid_t r;
    do r = ::waitpid(pid, status, 0);
    while (r < 0 && errno == EINTR);
    return r == pid;
}

// Reaps a child that outlives the watch, whenever it ends, so that none stays a zombie: seen by
// its pidfd or, where the kernel gives none, on SIGCHLD.
class Reaper : public QObject {
public:
    Reaper(pid_t pid, int pidFd) : m_pid(pid), m_pidFd(pidFd) {
        if (m_pidFd >= 0) {
            m_notifier = std::make_unique<QSocketNotifier>(m_pidFd, QSocketNotifier::Read);
            connect(m_notifier.get(), &QSocketNotifier::activated, this, &Reaper::reapIfEnded);
        } else {
            connect(ChildEndSignal::instance(), &ChildEndSignal::childEnded, this,
                    &Reaper::reapIfEnded);
            // It may have ended before this listened.
            QTimer::singleShot(0, this, &Reaper::reapIfEnded);
        }
    }
    ~Reaper() override {
        m_notifier.reset();
        if (m_pidFd >= 0) ::close(m_pidFd);
    }

private:
    void reapIfEnded() {
        if (m_done || !endedNow(m_pid)) return;
        m_done = true;
        if (m_notifier) m_notifier->setEnabled(false);
        deleteLater();
    }

    pid_t m_pid;
    int m_pidFd;
    bool m_done = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

QByteArray firstBytes(const QString& path, qint64 count) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.read(count);
}

// The interpreter a "#!" line names, or empty.
QString interpreterOf(const QByteArray& head) {
    if (!head.startsWith("#!")) return QString();
    QByteArray line = head.mid(2);
    if (const qsizetype end = line.indexOf('\n'); end >= 0) line.truncate(end);
    line = line.trimmed();
    if (const qsizetype blank = line.indexOf(' '); blank >= 0) line.truncate(blank);
    if (const qsizetype tab = line.indexOf('\t'); tab >= 0) line.truncate(tab);
    return QFile::decodeName(line);
}

QString signalName(int sig) {
    static const std::pair<int, const char*> kNames[] = {
        {SIGSEGV, "不正な メモリ 参照"},
        {SIGBUS, "バス エラー"},
        {SIGILL, "不正な 命令"},
        {SIGFPE, "演算 例外"},
        {SIGABRT, "中止"},
        {SIGKILL, "強制 終了"},
        {SIGTERM, "終了 要求"},
        {SIGHUP, "回線 切断"},
        {SIGINT, "割り込み"},
        {SIGPIPE, "パイプ 切断"},
        {SIGSYS, "不正な システムコール"},
        {SIGXFSZ, "ファイル サイズ の 上限"},
        {SIGXCPU, "CPU 時間 の 上限"},
    };
    for (const auto& [number, name] : kNames)
        if (number == sig) return QString::fromUtf8(name);
    return QString();
}

}  // namespace

struct ProgramLaunch::Notifiers {
    std::unique_ptr<QSocketNotifier> end, report;
    QMetaObject::Connection childEnded;  // without a pidfd: SIGCHLD
    ~Notifiers() { QObject::disconnect(childEnded); }
};

ProgramLaunch::~ProgramLaunch() {
    m_notifiers.reset();
    keepReaping();
    if (m_reportFd >= 0) ::close(m_reportFd);
}

void ProgramLaunch::keepReaping() {
    const int pidFd = m_pidFd;
    m_pidFd = -1;
    const bool signalled = pidFd >= 0 || m_childEnds;
    if (m_outcome.status || !signalled || !QCoreApplication::instance()) {
        if (pidFd >= 0) ::close(pidFd);
        return;
    }
    // Owned by the application, so one still waiting goes with it.
    (new Reaper(m_pid, pidFd))->setParent(QCoreApplication::instance());
}

std::unique_ptr<ProgramLaunch> ProgramLaunch::start(const QString& path, const Environment& extra,
                                                    int* error) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = errno;
        return nullptr;
    }
    // The child's end without close-on-exec, in the child alone: this copy is closed below.
    const int childEnd = ::fcntl(pipeFds[1], F_DUPFD, 3);
    ::close(pipeFds[1]);
    if (childEnd < 0) {
        *error = errno;
        ::close(pipeFds[0]);
        return nullptr;
    }
    Environment ours = extra;
    ours.append({kReportEnvironment, QByteArray::number(childEnd)});
    std::vector<QByteArray> kept;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        bool replaced = false;
        for (const auto& [name, value] : ours) replaced |= entry.startsWith(name + '=');
        if (!replaced) kept.push_back(entry);
    }
    for (const auto& [name, value] : ours) kept.push_back(name + '=' + value);
    std::vector<char*> envp;
    for (QByteArray& entry : kept) envp.push_back(entry.data());
    envp.push_back(nullptr);
    QByteArray program = QFile::encodeName(path);
    char* argv[] = {program.data(), nullptr};

    // Its own session, as a detached start gives it; every signal as the kernel sets it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn, unlike execvp, runs no shell for a file that is no program: that is told.
    const int failed = ::posix_spawn(&pid, program.constData(), nullptr, &attr, argv, envp.data());
    posix_spawnattr_destroy(&attr);
    ::close(childEnd);
    if (failed != 0) {
        *error = failed;
        ::close(pipeFds[0]);
        return nullptr;
    }
    std::unique_ptr<ProgramLaunch> launch(new ProgramLaunch);
    launch->m_pid = pid;
    launch->m_reportFd = pipeFds[0];
    launch->m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // Without a pidfd SIGCHLD tells the end; an end before this is found by asking.
    if (launch->m_pidFd < 0) launch->m_childEnds = ChildEndSignal::instance();
    ::fcntl(launch->m_reportFd, F_SETFL, O_NONBLOCK);
    *error = 0;
    return launch;
}

void ProgramLaunch::readReports() {
    if (m_reportFd < 0) return;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(m_reportFd, buffer, sizeof buffer);
        if (n > 0) {
            for (ssize_t i = 0; i < n && !m_outcome.mark; ++i)
                if (m_marks.contains(buffer[i])) m_outcome.mark = buffer[i];
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {  // every copy closed: nothing more will come
            if (m_notifiers) m_notifiers->report.reset();
            ::close(m_reportFd);
            m_reportFd = -1;
            // Its end is near, or it closed the pipe and lives on: the window never waits for
            // it. Only where nothing else would tell the end is it waited for here.
            if (m_pidFd < 0 && !m_childEnds && !m_outcome.status) {
                int status = 0;
                if (reapAfterPipe(m_pid, &status)) m_outcome.status = status;
            }
        }
        return;
    }
}

void ProgramLaunch::checkEnd() {
    if (m_outcome.status) return;
    const std::optional<int> status = endedNow(m_pid);
    if (!status) return;
    // What it reported before its end counts first.
    readReports();
    m_outcome.status = status;
    if (m_notifiers) m_notifiers->end.reset();
    if (m_pidFd >= 0) {
        ::close(m_pidFd);
        m_pidFd = -1;
    }
}

void ProgramLaunch::settle() {
    if (!m_done || !m_outcome.settled()) return;
    m_notifiers.reset();
    auto done = std::move(m_done);
    m_done = nullptr;
    done(m_outcome);
}

void ProgramLaunch::watch(const QByteArray& marks, std::function<void(const Outcome&)> done) {
    m_marks = marks;
    m_outcome.mark = 0;
    m_done = std::move(done);
    readReports();
    checkEnd();
    if (m_outcome.settled()) return settle();
    m_notifiers = std::make_unique<Notifiers>();
    if (m_reportFd >= 0) {
        m_notifiers->report = std::make_unique<QSocketNotifier>(m_reportFd, QSocketNotifier::Read);
        QObject::connect(m_notifiers->report.get(), &QSocketNotifier::activated, [this] {
            readReports();
            settle();
        });
    }
    if (m_pidFd >= 0) {
        m_notifiers->end = std::make_unique<QSocketNotifier>(m_pidFd, QSocketNotifier::Read);
        QObject::connect(m_notifiers->end.get(), &QSocketNotifier::activated, [this] {
            checkEnd();
            settle();
        });
    } else if (m_childEnds) {
        m_notifiers->childEnded =
            QObject::connect(m_childEnds, &ChildEndSignal::childEnded, [this] {
                checkEnd();
                settle();
            });
    }
}

ProgramLaunch::Outcome ProgramLaunch::waitFor(const QByteArray& marks, int waitMs) {
    QEventLoop loop;
    bool settled = false;
    watch(marks, [&](const Outcome&) {
        settled = true;
        loop.quit();
    });
    if (!settled) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(waitMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_notifiers.reset();
        m_done = nullptr;
    }
    return m_outcome;
}

QString ProgramLaunch::whyNotExecuted(const QString& path, int error) {
    const QByteArray head = firstBytes(path, 256);
    const QString interpreter = interpreterOf(head);
    switch (error) {
        case ENOENT:
            if (!QFile::exists(path)) return QStringLiteral("「%1」 が ありません。").arg(path);
            if (!interpreter.isEmpty())
                return QStringLiteral("「%1」 の 1行目 が 指す プログラム 「%2」 が ありません。")
                    .arg(path, interpreter);
            return QStringLiteral("「%1」 が 使う プログラム ローダー が ありません。").arg(path);
        case ENOEXEC:
            if (head.isEmpty())
                return QStringLiteral("「%1」 は 空 の ファイル で、 プログラム では ありません。")
                    .arg(path);
            if (head.startsWith("\x7f"
                                "ELF"))
                return QStringLiteral(
                           "「%1」 は 壊れているか、 この コンピューター では "
                           "動かない 形式 の プログラム です。")
                    .arg(path);
            return QStringLiteral(
                       "「%1」 は プログラム では ありません（実行できる 形式 では "
                       "ない ファイル です）。")
                .arg(path);
        case ETXTBSY:
            return QStringLiteral(
                       "「%1」 は ほかの プログラム が 書き込み中 です"
                       "（更新 の 途中 の 可能性 が あります）。")
                .arg(path);
        case EACCES:
            if (!interpreter.isEmpty())
                return QStringLiteral(
                           "「%1」 の 1行目 が 指す プログラム 「%2」 を 実行 "
                           "できません（%3）。")
                    .arg(path, interpreter, systemErrorText(error));
            break;
        default:
            break;
    }
    return QStringLiteral("「%1」 を 実行 できません（%2）。").arg(path, systemErrorText(error));
}

QString ProgramLaunch::endedText(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const QString name = signalName(sig);
        return QStringLiteral("異常終了 しました（シグナル %1%2）")
            .arg(sig)
            .arg(name.isEmpty() ? QString() : QStringLiteral("、 ") + name);
    }
    return QStringLiteral("終了 しました（終了コード %1）").arg(WEXITSTATUS(status));
}

void ProgramLaunch::takeReportChannel() {
    const QByteArray value = qgetenv(kReportEnvironment);
    if (value.isNull()) return;
    qunsetenv(kReportEnvironment);  // for nothing this program starts
    bool ok = false;
    const int fd = value.toInt(&ok);
    // Only a pipe is written to; any other number is left alone.
    struct stat st {};
    if (!ok || fd < 3 || ::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    s_reportFd = fd;
}

void ProgramLaunch::report(char mark) {
    if (s_reportFd < 0) return;
    // The starter may have ended: a pipe without reader then fails the write, never this program.
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    ssize_t n;
    do n = ::write(s_reportFd, &mark, 1);
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EPIPE) {
        const struct timespec now {};
        ::sigtimedwait(&pipeSignal, nullptr, &now);
        ::close(s_reportFd);
        s_reportFd = -1;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

const char* ProgramLaunch::reportEnvironmentName() { return kReportEnvironment; }
