#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QProcess>
#include <QString>

// Test support for backups taken while another program writes.

// Another program that commits receipts of about 3 KB into a database in a loop, one
// transaction each, five milliseconds apart, until it is told to stop (at the latest after 60
// seconds), with a busy wait so that it waits out the reader's lock. A fresh process: a forked
// one would share this one's idea of the engine's locks.
class CommittingWriter {
public:
    explicit CommittingWriter(const QString& path) {
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral("-c"), QString::fromLatin1(kCode), path});
    }
    ~CommittingWriter() { stop(); }
    CommittingWriter(const CommittingWriter&) = delete;
    CommittingWriter& operator=(const CommittingWriter&) = delete;

    // Blocks until the writer has made its first commits; false when it could not.
    bool running() { return answer() == "running"; }

    // Stops the writer after its current commit; the number of commits it made, or -1.
    int stop() {
        if (m_process.state() == QProcess::NotRunning) return -1;
        m_process.closeWriteChannel();
        bool ok = false;
        const int commits = answer().toInt(&ok);
        m_process.waitForFinished(30000);
        return ok ? commits : -1;
    }

private:
    QByteArray answer() {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        return m_process.readLine().trimmed();
    }

    static constexpr const char* kCode =
        "import select, sqlite3, sys, time\n"
        "con = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
        "i, end = 0, time.monotonic() + 60\n"
        "while time.monotonic() < end and not select.select([sys.stdin], [], [], 0)[0]:\n"
        "    con.execute(\"INSERT INTO InpTB (Code, Name, Bikou, InpDate, UpdDate) \"\n"
        "                \"VALUES ('W', 'writer', ?, ?, ?)\", ('w' * 3000, 'W%d' % i, 'W%d' % i))\n"
        "    i += 1\n"
        "    if i == 3:\n"
        "        print('running', flush=True)\n"
        "    time.sleep(0.005)\n"
        "print(i, flush=True)\n";

    QProcess m_process;
};

// The engine's integrity verdict on a database file ("ok" for a sound one) and, when asked,
// its receipts.
inline QString integrityVerdict(const QString& path, int* receipts = nullptr) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QString out = QStringLiteral("<no answer>");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    st = nullptr;
    if (receipts &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM InpTB", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        *receipts = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}
