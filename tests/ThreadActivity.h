#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTimer>
#include <algorithm>

// What this process's threads did in their own time: the window less the time each waited for a
// CPU that other work on the machine held, which only the load decides. Per second of its own
// time a thread's wake-ups (voluntary context switches: each time it went to sleep, for a timer,
// an event or I/O) and the share it ran do not move with the load: a 1 ms or 10 ms polling
// timer makes about 1000 or 100 wake-ups, a busy loop never sleeps and so runs all of its own
// time however little CPU it gets, and a program that sleeps between events keeps both near 0.
// Threads that start or end meanwhile drop out.
class ThreadActivity {
public:
    // What an idle program stays under (the measure of the end-to-end tests too).
    static constexpr double kIdleWakeupsPerSecond = 25.0;
    static constexpr double kIdleBusy = 0.5;

    ThreadActivity() : m_start(counts()) { m_clock.start(); }

    // Runs the event loop until every thread has had `ownSeconds` of its own time, or for
    // `maxSeconds` at most (a busy loop on a loaded machine gets little), then ends the window.
    void watch(double ownSeconds = 1.0, double maxSeconds = 20.0) {
        for (;;) {
            const double missing = ownSeconds - measure().leastOwn;
            const double left = maxSeconds - m_clock.nsecsElapsed() / 1e9;
            if (missing <= 0 || left <= 0) break;
            QEventLoop loop;
            QTimer::singleShot(int(1000 * std::clamp(missing, 0.1, left)), &loop,
                               &QEventLoop::quit);
            loop.exec();
        }
        stop();
    }

    // Ends the window.
    void stop() { m_result = measure(); }

    double wakeupsPerSecond() const { return m_result.wakeupsPerSecond; }
    double busy() const { return m_result.busy; }
    bool idle() const { return wakeupsPerSecond() < kIdleWakeupsPerSecond && busy() < kIdleBusy; }
    QString text() const {
        return QStringLiteral(
                   "%1 wake-ups per own second, busy %2 % of its own time "
                   "(own time %3 s of %4 s)")
            .arg(m_result.wakeupsPerSecond, 0, 'f', 1)
            .arg(100 * m_result.busy, 0, 'f', 1)
            .arg(m_result.leastOwn, 0, 'f', 2)
            .arg(m_result.window, 0, 'f', 2);
    }

private:
    struct Thread {
        long long switches = 0;
        long long runNs = 0;   // on a CPU
        long long waitNs = 0;  // ready to run while other work had the CPUs
    };
    using Counts = QMap<QString, Thread>;

    struct Result {
        double window = 0;
        double leastOwn = 0;
        double wakeupsPerSecond = 0;  // summed over the threads
        double busy = 0;              // the busiest thread's
    };

    Result measure() const {
        const Counts now = counts();
        Result r;
        r.window = m_clock.nsecsElapsed() / 1e9;
        r.leastOwn = r.window;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (!m_start.contains(it.key())) continue;
            const Thread& before = m_start[it.key()];
            const double own = std::max(r.window - (it->waitNs - before.waitNs) / 1e9, 1e-3);
            r.leastOwn = std::min(r.leastOwn, own);
            r.wakeupsPerSecond += (it->switches - before.switches) / own;
            r.busy = std::max(r.busy, (it->runNs - before.runNs) / 1e9 / own);
        }
        return r;
    }

    static Counts counts() {
        Counts c;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            Thread t;
            QFile status(tasks.filePath(tid + QStringLiteral("/status")));
            QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
            if (!status.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:"))
                    t.switches = line.mid(24).trimmed().toLongLong();
            const QList<QByteArray> fields = sched.readAll().simplified().split(' ');
            if (fields.size() < 2) continue;
            t.runNs = fields[0].toLongLong();
            t.waitNs = fields[1].toLongLong();
            c.insert(tid, t);
        }
        return c;
    }

    Counts m_start;
    QElapsedTimer m_clock;
    Result m_result;
};
