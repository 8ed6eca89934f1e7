#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// Another program on a database file that sets UsrTB.UpdDate and ZaikoTB row Z4999's UpdDate to
// one counter in each commit, so that a copy holding two different values is torn. A fresh
// process (a forked one would share this one's idea of the engine's locks), driven line by line:
//   pair N MS        commits the pair N, waiting up to MS for the lock: "committed" or "busy"
//   checkpoint MS    folds its log into the file (write-ahead-log mode): "checkpointed" or "busy"
//   hold             takes the file for writing and keeps it: "held"
//   die              ends at once, as a killed program: no rollback, no checkpoint
// In mode "wal" the file is kept in write-ahead-log mode and never checkpointed on its own.
class PairWriter {
public:
    PairWriter(const QString& path, const QString& mode) {
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral("-c"), QString::fromLatin1(kCode), path, mode});
    }
    ~PairWriter() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    PairWriter(const PairWriter&) = delete;
    PairWriter& operator=(const PairWriter&) = delete;

    bool ready() { return answer() == "ready"; }

    // Sends one command and waits for its answer.
    QByteArray ask(const QByteArray& command) {
        m_process.write(command + '\n');
        m_process.waitForBytesWritten(30000);
        return answer();
    }

    // Ends the writer as a kill would; true once it is gone.
    bool die() {
        m_process.write("die\n");
        m_process.waitForBytesWritten(30000);
        return m_process.waitForFinished(30000);
    }

private:
    QByteArray answer() {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        return m_process.readLine().trimmed();
    }

    static constexpr const char* kCode =
        "import os, sqlite3, sys\n"
        "con = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
        "if sys.argv[2] == 'wal':\n"
        "    con.execute('PRAGMA journal_mode=WAL')\n"
        "    con.execute('PRAGMA wal_autocheckpoint=0')\n"
        "print('ready', flush=True)\n"
        "for line in sys.stdin:\n"
        "    word = line.split()\n"
        "    try:\n"
        "        if word[0] == 'pair':\n"
        "            con.execute('PRAGMA busy_timeout=%d' % int(word[2]))\n"
        "            con.execute('BEGIN IMMEDIATE')\n"
        "            con.execute('UPDATE UsrTB SET UpdDate = ?', (word[1],))\n"
        "            con.execute(\"UPDATE ZaikoTB SET UpdDate = ? WHERE Code = 'Z4999'\",\n"
        "                        (word[1],))\n"
        "            con.execute('COMMIT')\n"
        "            print('committed', flush=True)\n"
        "        elif word[0] == 'checkpoint':\n"
        "            con.execute('PRAGMA busy_timeout=%d' % int(word[1]))\n"
        "            busy = con.execute('PRAGMA wal_checkpoint(TRUNCATE)').fetchone()[0]\n"
        "            print('busy' if busy else 'checkpointed', flush=True)\n"
        "        elif word[0] == 'hold':\n"
        "            con.execute('BEGIN EXCLUSIVE')\n"
        "            con.execute(\"UPDATE UsrTB SET UpdDate = 'held'\")\n"
        "            print('held', flush=True)\n"
        "        elif word[0] == 'die':\n"
        "            os._exit(0)\n"
        "    except sqlite3.OperationalError as e:\n"
        "        if con.in_transaction:\n"
        "            con.execute('ROLLBACK')\n"
        "        print('busy' if 'locked' in str(e) or 'busy' in str(e) else str(e), flush=True)\n";

    QProcess m_process;
};
