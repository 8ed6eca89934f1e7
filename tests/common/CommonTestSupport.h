#pragma once

// What the tests of the shared classes need: a Windows folder with its own Orvsys.ini, and
// the message boxes caught in a log instead of shown.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>

#include "platform/MsgBox.h"

// The boxes logged in `path` (the $ORV_MSGBOX_LOG file), one JSON object each.
inline QList<QJsonObject> readBoxLog(const QString& path) {
    QList<QJsonObject> list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return list;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) list.append(QJsonDocument::fromJson(line).object());
    return list;
}

class TestEnvironment {
public:
    TestEnvironment() {
        save("ORV_WINDIR");
        save("ORV_MSGBOX_LOG");
        save("ORV_MSGBOX_ANSWERS");
        qputenv("ORV_WINDIR", m_dir.path().toUtf8());
        qputenv("ORV_MSGBOX_LOG", logPath().toUtf8());
        qunsetenv("ORV_MSGBOX_ANSWERS");
        MsgBoxResetAnswers();
    }
    ~TestEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    void writeSystemIni(const QString& text) {
        QFile file(m_dir.filePath(QStringLiteral("Orvsys.ini")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text.toUtf8());
    }

    // The boxes shown so far, one JSON object each.
    QList<QJsonObject> boxes() const { return readBoxLog(logPath()); }

    QString logPath() const { return m_dir.filePath(QStringLiteral("msgbox.log")); }
    QString path() const { return m_dir.path(); }

private:
    void save(const char* name) {
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    }

    QTemporaryDir m_dir;
    QList<std::pair<const char*, QByteArray>> m_saved;
};
