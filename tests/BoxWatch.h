#pragma once

#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QMessageBox>
#include <QTimer>

// Shows the message boxes of the test for real and, while each one is open, tries what
// another program would: to take the data file's write lock, on a connection of its own,
// without waiting. Then answers the box with the next key of `keys` (Enter once they are used
// up). Message boxes are not logged meanwhile.
class BoxWatch {
public:
    struct Seen {
        QString title;
        bool othersCouldWrite = false;
    };

    explicit BoxWatch(const QString& dbPath, QList<int> keys = {})
        : m_path(dbPath), m_keys(std::move(keys)), m_log(qgetenv("ORV_MSGBOX_LOG")) {
        qunsetenv("ORV_MSGBOX_LOG");
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    ~BoxWatch() {
        m_timer.stop();
        if (!m_log.isEmpty()) qputenv("ORV_MSGBOX_LOG", m_log);
    }

    QList<Seen> seen;

    QStringList titles() const {
        QStringList out;
        for (const Seen& s : seen) out << s.title;
        return out;
    }
    // The titles of the boxes that were open while another program could not write.
    QStringList heldUp() const {
        QStringList out;
        for (const Seen& s : seen)
            if (!s.othersCouldWrite) out << s.title;
        return out;
    }

    // Whether another connection can take the write lock of the file at `path` at once.
    static bool othersCanWrite(const QString& path) {
        sqlite3* other = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &other) != SQLITE_OK) {
            sqlite3_close(other);
            return false;
        }
        const bool free =
            sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        return free;
    }

private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("watched").toBool()) return;
        box->setProperty("watched", true);
        seen.append({box->windowTitle(), othersCanWrite(m_path)});
        const int key = m_keys.isEmpty() ? Qt::Key_Return : m_keys.takeFirst();
        const QString text = key < 0x80 ? QString(QChar(key)).toLower() : QString();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &release);
    }
    QString m_path;
    QList<int> m_keys;
    QByteArray m_log;
    QTimer m_timer;
};
