#pragma once

// Watches every message box as it is shown: its title, and whether another program could have
// written and committed while it is open (a second connection takes the file's exclusive lock
// without waiting, once the events a box's own loop would run have run). The boxes are shown
// (logged) as usual and get the answers the test set.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "platform/MsgBox.h"

class BoxWatch {
public:
    struct Seen {
        QString title;
        bool othersCouldWrite;
    };

    // `atBox` runs at each box too, while it would be open.
    explicit BoxWatch(QString dbPath, std::function<void(const QString& title)> atBox = {})
        : m_path(std::move(dbPath)), m_atBox(std::move(atBox)) {
        m_outer = MsgBoxSetKeeper([this](const QString&, int, const QString& title) {
            // A read ended when the program is idle ends as the box opens.
            if (QCoreApplication::instance()) QCoreApplication::processEvents();
            m_seen.push_back({title, othersCanWrite(m_path)});
            if (m_atBox) m_atBox(title);
            return false;  // shown (logged) as usual
        });
    }
    ~BoxWatch() { MsgBoxSetKeeper(std::move(m_outer)); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    const std::vector<Seen>& seen() const { return m_seen; }
    QStringList titles() const {
        QStringList out;
        for (const Seen& s : m_seen) out << s.title;
        return out;
    }
    // The titles of boxes shown while the write lock was held by this program.
    QStringList heldUp() const {
        QStringList out;
        for (const Seen& s : m_seen)
            if (!s.othersCouldWrite) out << s.title;
        return out;
    }

    // Whether another connection can take the file at `path` for a write and its commit, at
    // once: also at a dialog that is not a message box.
    static bool othersCanWrite(const QString& path) {
        sqlite3* other = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &other) != SQLITE_OK) {
            sqlite3_close(other);
            return false;
        }
        const bool free =
            sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (free) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        return free;
    }

private:
    QString m_path;
    std::function<void(const QString&)> m_atBox;
    MsgBoxKeeper m_outer;
    std::vector<Seen> m_seen;
};
