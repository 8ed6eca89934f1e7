// A started program that cannot run, or ends at once, is told with its cause; one that runs
// reports back what it has done.
#include "platform/ProgramLaunch.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

// Helper mode of this test binary, run before main() where $ORV_NO_PIDFD_HELPER names a
// program: pidfd_open fails as on an old kernel (ENOSYS); the program is started and watched,
// and one line per step says what was seen, the last whether the event loop (a window's) kept
// turning meanwhile.
int runWithoutPidfd(const char* path) {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::printf("no filter\n");
        return 0;
    }
    int argc = 1;
    char name[] = "helper";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    int error = 0;
    auto launch = ProgramLaunch::start(QString::fromUtf8(path), {}, &error);
    if (!launch) return 2;
    const pid_t pid = launch->pid();
    // A timer as a window's paint: the longest pause between its turns.
    QElapsedTimer sinceTurn;
    qint64 longestPause = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout,
                     [&] { longestPause = std::max(longestPause, sinceTurn.restart()); });
    sinceTurn.start();
    turns.start(10);
    const auto outcome = launch->waitFor("R", 20000);
    turns.stop();
    longestPause = std::max(longestPause, sinceTurn.elapsed());  // up to the watch's end
    std::printf("mark %c\n", outcome.mark ? outcome.mark : '-');
    std::printf("%s\n",
                outcome.status ? qPrintable(ProgramLaunch::endedText(*outcome.status)) : "running");
    launch.reset();
    // No zombie stays once it has ended (one that has answers kill(pid, 0) still).
    QElapsedTimer waited;
    waited.start();
    while (::kill(pid, 0) == 0 && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("%s\n", ::kill(pid, 0) == 0 ? "not reaped" : "reaped");
    std::printf("%s\n", longestPause < 2000 ? "loop free" : "loop held");
    return 0;
}

const bool kHelperMode = [] {
    if (const char* path = std::getenv("ORV_NO_PIDFD_HELPER")) std::exit(runWithoutPidfd(path));
    return false;
}();

bool program(const QString& path, const QByteArray& content) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size() &&
           f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray head(const QString& path, qint64 size) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(size) : QByteArray();
}

}  // namespace

// What the kernel refuses to run is never handed to a shell: each is named with its cause.
TEST(ProgramLaunch, AProgramThatCannotBeExecutedIsNamedWithItsCause) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath("Invoxa");
    const struct {
        const char* what;
        QByteArray content;
        QString cause;
    } cases[] = {
        {"interpreter missing", "#!/nonexistent/sh\necho hi\n",
         "「" + path + "」 の 1行目 が 指す プログラム 「/nonexistent/sh」 が ありません。"},
        {"empty", "", "「" + path + "」 は 空 の ファイル で、 プログラム では ありません。"},
        {"text", "これは説明書です\n",
         "「" + path +
             "」 は プログラム では ありません（実行できる 形式 では ない ファイル です）。"},
        {"a program's first bytes alone", head("/bin/true", 64),
         "「" + path +
             "」 は 壊れているか、 この コンピューター では 動かない 形式 の プログラム です。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(program(path, c.content));
        int error = 0;
        const auto launch = ProgramLaunch::start(path, {}, &error);
        EXPECT_EQ(launch, nullptr);
        EXPECT_NE(error, 0);
        EXPECT_EQ(ProgramLaunch::whyNotExecuted(path, error), c.cause);
    }
    EXPECT_EQ(ProgramLaunch::whyNotExecuted(tmp.filePath("gone"), ENOENT),
              "「" + tmp.filePath("gone") + "」 が ありません。");
}

// A script line by which a started program reports that it has read the hand-off.
static QByteArray reportLine() {
    return "printf R > \"/proc/self/fd/$" + QByteArray(ProgramLaunch::reportEnvironmentName()) +
           "\"\n";
}

// The started program's end is seen with its status or signal; what it reports first counts.
TEST(ProgramLaunch, TellsHowAStartedProgramEndedOrWhatItReported) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath("prog");
    const QByteArray report = reportLine();
    const struct {
        const char* what;
        QByteArray script;
        char mark;
        QString ended;  // empty: still running or not looked at
    } cases[] = {
        {"exits 3", "#!/bin/sh\nexit 3\n", 0, "終了 しました（終了コード 3）"},
        {"crashes", "#!/bin/sh\nkill -SEGV $$\n", 0,
         "異常終了 しました（シグナル 11、 不正な メモリ 参照）"},
        {"reports, then lives on", "#!/bin/sh\n" + report + "exec sleep 30\n", 'R', {}},
        {"reports, then ends", "#!/bin/sh\n" + report + "exit 0\n", 'R', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(program(path, c.script));
        int error = 0;
        auto launch = ProgramLaunch::start(path, {{"EXTRA", "1"}}, &error);
        ASSERT_NE(launch, nullptr) << error;
        const auto outcome = launch->waitFor("R", 20000);
        EXPECT_EQ(outcome.mark, c.mark);
        if (!c.ended.isEmpty()) {
            ASSERT_TRUE(outcome.status.has_value());
            EXPECT_EQ(ProgramLaunch::endedText(*outcome.status), c.ended);
        }
        if (!outcome.status) ::kill(launch->pid(), SIGKILL);
    }
}

// Where the kernel gives no pidfd (an old kernel, a seccomp rule), the child's end is still seen
// at once and it is reaped, whether it reported or not; one that closes its report pipe and
// lives on never holds the event loop.
TEST(ProgramLaunch, WithoutAPidfdTheEndIsSeenWhenTheReportPipeCloses) {
    ASSERT_FALSE(kHelperMode);
    QTemporaryDir tmp;
    const QString path = tmp.filePath("prog");
    const QByteArray report = reportLine();
    const struct {
        const char* what;
        QByteArray script;
        QByteArray seen;
    } cases[] = {
        {"exits 3", "#!/bin/sh\nexit 3\n",
         "mark -\n終了 しました（終了コード 3）\nreaped\nloop free\n"},
        {"reports, then ends", "#!/bin/sh\n" + report + "sleep 1\nexit 0\n",
         "mark R\nrunning\nreaped\nloop free\n"},
        {"closes its report pipe, lives on, then ends",
         "#!/bin/sh\neval \"exec $" + QByteArray(ProgramLaunch::reportEnvironmentName()) +
             ">&-\"\nsleep 4\nexit 4\n",
         "mark -\n終了 しました（終了コード 4）\nreaped\nloop free\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(program(path, c.script));
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORV_NO_PIDFD_HELPER", path);
        helper.setProcessEnvironment(env);
        QElapsedTimer took;
        took.start();
        helper.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(helper.waitForFinished(60000));
        const QByteArray out = helper.readAllStandardOutput();
        if (out == "no filter\n") GTEST_SKIP() << "no seccomp filter can be set here";
        EXPECT_EQ(QString::fromUtf8(out), QString::fromUtf8(c.seen));
        EXPECT_LT(took.elapsed(), 15000) << "the end was not waited out";
    }
}
