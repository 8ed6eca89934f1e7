#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>

#include "platform/PortLock.h"
#include "tests/QtPrinters.h"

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

}  // namespace
