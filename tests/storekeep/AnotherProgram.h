#pragma once

#include <QProcess>
#include <QString>
#include <string>

// Another program writes one row into the database `db` without waiting for a lock: "wrote",
// or the engine's refusal ("database is locked" while this process holds the file for
// writing). A fresh process: a forked one would share this one's idea of the engine's locks.
inline std::string writeFromAnotherProgram(const QString& db) {
    QProcess other;
    other.start("python3", {"-c",
                            "import sqlite3, sys\n"
                            "c = sqlite3.connect(sys.argv[1], timeout=0.3, isolation_level=None)\n"
                            "try:\n"
                            "    c.execute(\"INSERT INTO Master (Code, Name) VALUES ('X', 'n')\")\n"
                            "    print('wrote')\n"
                            "except sqlite3.OperationalError as e:\n"
                            "    print(e)\n",
                            db});
    if (!other.waitForFinished(20000)) return "timed out";
    return other.readAllStandardOutput().trimmed().toStdString();
}
