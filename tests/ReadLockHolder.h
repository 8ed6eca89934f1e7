#pragma once

#include <sqlite3.h>

#include <QString>

// Another connection in the middle of a read of the database at `path`: its lock keeps any
// commit from finishing until release() or the end of the holder.
class ReadLockHolder {
public:
    ReadLockHolder(const QString& path, const char* table) {
        sqlite3_open(path.toUtf8().constData(), &m_reader);
        const QByteArray read = QByteArray("BEGIN; SELECT count(*) FROM ") + table + ';';
        m_held = sqlite3_exec(m_reader, read.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ReadLockHolder() { release(); }
    ReadLockHolder(const ReadLockHolder&) = delete;
    ReadLockHolder& operator=(const ReadLockHolder&) = delete;

    bool held() const { return m_held; }
    void release() {
        if (!m_reader) return;
        sqlite3_exec(m_reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(m_reader);
        m_reader = nullptr;
        m_held = false;
    }

private:
    sqlite3* m_reader = nullptr;
    bool m_held = false;
};
