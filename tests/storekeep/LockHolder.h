#pragma once

#include <QProcess>
#include <QString>

// Another program that takes the write lock of the database at `path`, runs `statement`,
// holds the lock for `holdMs` (or, with UntilFinish, until finish() lets it go) and commits.
// A fresh process: a forked one would share this one's idea of the engine's locks.
class LockHolder {
public:
    // A hold that must outlast a wait, however late a loaded machine runs the waiter.
    static constexpr int UntilFinish = -1;

    LockHolder(const QString& path, int holdMs,
               const QString& statement = QStringLiteral(
                   "UPDATE ZaikoTB SET ZaikoSuu = CAST(ZaikoSuu AS INTEGER) + 100 "
                   "WHERE Code = 'FIN'")) {
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral("-c"), QString::fromLatin1(kCode), path,
                         QString::number(holdMs / 1000.0), statement});
    }
    ~LockHolder() { finish(); }

    // Blocks until the other program holds the write lock.
    bool holding() {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        return m_process.readLine().trimmed() == "held";
    }
    // Waits for its commit; its exit code (0 committed).
    int finish() {
        m_process.closeWriteChannel();  // lets a hold UntilFinish go
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(60000))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    static constexpr const char* kCode =
        "import sqlite3, sys, time\n"
        "con = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
        "con.execute('BEGIN IMMEDIATE')\n"
        "con.execute(sys.argv[3])\n"
        "print('held', flush=True)\n"
        "hold = float(sys.argv[2])\n"
        "sys.stdin.readline() if hold < 0 else time.sleep(hold)\n"
        "con.execute('COMMIT')\n";

    QProcess m_process;
};
