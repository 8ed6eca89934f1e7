#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QList>

// The time this thread itself took since the start: the wall time less what it waited for a CPU
// that other work on the machine held, which only the load decides. A wait for a timer, a lock
// or I/O still counts whole, so a check against it tells a program that waits too long from a
// machine that is busy.
class OwnClock {
public:
    OwnClock() : m_waited(cpuWaitNs()) { m_wall.start(); }

    qint64 elapsed() const { return m_wall.elapsed() - (cpuWaitNs() - m_waited) / 1000000; }

private:
    static qint64 cpuWaitNs() {
        QFile sched(QStringLiteral("/proc/thread-self/schedstat"));
        if (!sched.open(QIODevice::ReadOnly)) return 0;
        const QList<QByteArray> fields = sched.readAll().simplified().split(' ');
        return fields.size() >= 2 ? fields[1].toLongLong() : 0;
    }

    qint64 m_waited;
    QElapsedTimer m_wall;
};
