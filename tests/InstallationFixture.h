#pragma once

// A temporary installation for tests of a program's window: Windows folder (Orvsys.ini is the
// program fixture's to write), OrvPath with DB/orvsys.mdb (the built template) and Ini/ (the
// installed ini files), the message-box log with its answers, and a clock running from
// 2005-04-01 09:00. The program's own global objects are the deriving fixture's.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "tests/QtPrinters.h"
#include "tests/common/CommonTestSupport.h"

class InstallationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        QDir root(m_tmp.path());
        for (const char* sub : {"win", "run", "orv/exe", "orv/DB", "orv/Ini"})
            ASSERT_TRUE(root.mkpath(QString::fromLatin1(sub)));
        m_orvPath = root.filePath(QStringLiteral("orv"));
        QFile::remove(dbPath());  // a case table may set up again in the same folder
        QFile::remove(boxLog());
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_TEMPLATE_DB), dbPath()));
        QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
        for (const char* ini : {"OrvList.ini", "OrvPrint.ini"}) {
            const QString to = iniPath(QString::fromLatin1(ini));
            QFile::remove(to);
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/install/") + ini, to));
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
        qputenv("ORV_WINDIR", root.filePath(QStringLiteral("win")).toUtf8());
        // The locks' folder is taken only as the user's own private one.
        QFile::setPermissions(root.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ORV_LOCK_DIR", root.filePath(QStringLiteral("run")).toUtf8());
        qputenv("ORV_MSGBOX_LOG", boxLog().toUtf8());
        answer({});
        Clock::setRunningFrom(QDateTime(QDate(2005, 4, 1), QTime(9, 0, 0)));
    }

    void TearDown() override {
        Clock::reset();
        for (const char* v : {"ORV_WINDIR", "ORV_LOCK_DIR", "ORV_MSGBOX_LOG", "ORV_MSGBOX_ANSWERS"})
            qunsetenv(v);
    }

    QString dbPath() const { return m_orvPath + QStringLiteral("/DB/orvsys.mdb"); }
    QString iniPath(const QString& name) const {
        return m_orvPath + QStringLiteral("/Ini/") + name;
    }
    QString boxLog() const { return m_tmp.filePath(QStringLiteral("msgbox.jsonl")); }
    QString orvPath() const { return m_orvPath; }

    // Orvsys.ini: OrvPath pointed at the installation, then `sections`.
    void writeSystemIniWith(const QString& sections) {
        QFile f(m_tmp.filePath(QStringLiteral("win/Orvsys.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            (QStringLiteral("[FileName]\r\nORVPATH=%1\r\n").arg(m_orvPath) + sections).toUtf8());
    }
    QString systemIni() const {
        QFile f(m_tmp.filePath(QStringLiteral("win/Orvsys.ini")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The answers the next boxes get, in order ("yes", "no", "cancel", "ok").
    void answer(const QStringList& words) {
        qputenv("ORV_MSGBOX_ANSWERS", words.join(',').toUtf8());
        MsgBoxResetAnswers();
    }

    QList<QJsonObject> boxes() const { return readBoxLog(boxLog()); }
    QStringList boxTitles() const {
        QStringList t;
        for (const QJsonObject& o : boxes()) t << o["title"].toString();
        return t;
    }
    // The last box's title; empty when no box was shown, so that a check fails instead of
    // ending the whole test program.
    QString lastBoxTitle() const {
        const QStringList t = boxTitles();
        return t.isEmpty() ? QString() : t.last();
    }

    QTemporaryDir m_tmp;
    QString m_orvPath;
};
