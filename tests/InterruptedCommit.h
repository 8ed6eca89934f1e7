#pragma once

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QString>

// Leaves the database `path` as a program killed in the middle of a commit leaves it: `sql` run
// in a transaction whose changed pages already went into the file, and the journal that undoes
// them beside it. Made by a child process that ends without committing or rolling back.
// Returns whether the journal is there.
inline bool leaveInterruptedCommit(const QString& path, const char* sql) {
    const QByteArray name = path.toUtf8();
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        const bool ok =
            sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN", nullptr, nullptr, nullptr) ==
                SQLITE_OK &&
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0 && QFileInfo::exists(path + QStringLiteral("-journal"));
}

// Rows enough to spill a transaction's pages into the file: `table` (Code, Name) gets 300.
inline QByteArray manyRowsInto(const char* table) {
    return QByteArray(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
               "WHERE i < 300) INSERT INTO ") +
           table + " (Code, Name) SELECT 'C' || i, printf('%.200c', 'x') FROM n";
}
