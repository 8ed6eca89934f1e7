#pragma once

// A new database file from the schema, filled for a benchmark with statements prepared once
// per table, all in one transaction.
#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

class BenchDatabase {
public:
    explicit BenchDatabase(const QString& path) {
        QFile schema(QFileInfo(QStringLiteral(__FILE__))
                         .absoluteDir()
                         .filePath(QStringLiteral("../../storekeep/schema.sql")));
        m_ok = schema.open(QIODevice::ReadOnly) &&
               sqlite3_open(path.toUtf8().constData(), &m_db) == SQLITE_OK &&
               exec(schema.readAll().constData()) && exec("BEGIN");
    }
    ~BenchDatabase() { sqlite3_close(m_db); }
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    // `sql` run for rows 0 to rows - 1, `bind(statement, i)` setting row i's parameters.
    // Nothing more runs once a step has failed.
    template <class Bind>
    void insert(const char* sql, int rows, Bind bind) {
        sqlite3_stmt* st = nullptr;
        if (!m_ok || sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            m_ok = false;
            return;
        }
        for (int i = 0; i < rows && m_ok; ++i) {
            bind(st, i);
            m_ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }

    static void text(sqlite3_stmt* st, int col, const QByteArray& v) {
        sqlite3_bind_text(st, col, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }

    // Ends the transaction; true when every step of the filling succeeded.
    bool commit() { return m_ok && exec("COMMIT"); }

private:
    bool exec(const char* sql) {
        return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    sqlite3* m_db = nullptr;
    bool m_ok = false;
};
