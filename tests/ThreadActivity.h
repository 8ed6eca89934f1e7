#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

// What this process did over a window of wall time, in measures that the load of the machine
// does not move: wake-ups (voluntary context switches: each time a thread went to sleep, for a
// timer, an event or I/O) and the share of the window its threads were running or waiting for
// a CPU. A 1 ms polling timer makes about 1000 wake-ups a second; a busy loop keeps the
// runnable share near 1 however little CPU it gets; a program that sleeps between events keeps
// both near 0. CPU time is no such measure: the same wake-up costs more on a busy machine.
class ThreadActivity {
public:
    // What an idle program stays under (the measure of the end-to-end tests too).
    static constexpr double kIdleWakeupsPerSecond = 25.0;
    static constexpr double kIdleRunnable = 0.75;

    ThreadActivity() : m_start(counts()) { m_clock.start(); }

    // Ends the window.
    void stop() {
        const Counts end = counts();
        const double seconds = m_clock.nsecsElapsed() / 1e9;
        m_wakeupsPerSecond = (end.switches - m_start.switches) / seconds;
        m_runnable = (end.runnableNs - m_start.runnableNs) / 1e9 / seconds;
    }
    double wakeupsPerSecond() const { return m_wakeupsPerSecond; }
    double runnable() const { return m_runnable; }
    bool idle() const {
        return m_wakeupsPerSecond < kIdleWakeupsPerSecond && m_runnable < kIdleRunnable;
    }
    QString text() const {
        return QStringLiteral("%1 wake-ups/s, runnable %2 %")
            .arg(m_wakeupsPerSecond, 0, 'f', 1)
            .arg(100 * m_runnable, 0, 'f', 1);
    }

private:
    struct Counts {
        long long switches = 0;
        long long runnableNs = 0;  // on a CPU or waiting for one
    };

    // Summed over the threads of this process; a thread that ends meanwhile drops out.
    static Counts counts() {
        Counts c;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile status(tasks.filePath(tid + QStringLiteral("/status")));
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray& line : status.readAll().split('\n'))
                    if (line.startsWith("voluntary_ctxt_switches:"))
                        c.switches += line.mid(24).trimmed().toLongLong();
            QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
            if (sched.open(QIODevice::ReadOnly)) {
                const QList<QByteArray> fields = sched.readAll().simplified().split(' ');
                if (fields.size() >= 2)
                    c.runnableNs += fields[0].toLongLong() + fields[1].toLongLong();
            }
        }
        return c;
    }

    Counts m_start;
    QElapsedTimer m_clock;
    double m_wakeupsPerSecond = 0;
    double m_runnable = 0;
};
