#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "platform/MsgBox.h"
#include "platform/OrvError.h"
#include "storekeep/DBCtl.h"

// A throw-away installation: Orvsys.ini in its own Windows folder naming OrvPath, OrvPath\DB
// with a copy of the template as orvsys.mdb, and a message-box log.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        winDir = dir.filePath("win");
        orvPath = dir.filePath("orv");
        ASSERT_TRUE(QDir().mkpath(winDir));
        ASSERT_TRUE(QDir().mkpath(orvPath + "/DB"));
        QFile ini(winDir + "/Orvsys.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[FileName]\r\nORVPATH=" + orvPath + "\r\n").toUtf8());
        ini.close();
        qputenv("ORV_WINDIR", winDir.toUtf8());
        boxLog = dir.filePath("boxes.jsonl");
        qputenv("ORV_MSGBOX_LOG", boxLog.toUtf8());
        qunsetenv("ORV_MSGBOX_ANSWERS");
        MsgBoxResetAnswers();
        dbPath = orvPath + "/DB/orvsys.mdb";
        ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, dbPath));
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override {
        qunsetenv("ORV_MSGBOX_LOG");
        qunsetenv("ORV_WINDIR");
    }

    // A connection on the installation's database, opened and checked.
    std::unique_ptr<DBCtl> openDb() {
        auto db = std::make_unique<DBCtl>();
        EXPECT_EQ(db->DBInit(), 0);
        return db;
    }

    QList<QJsonObject> boxes() const {
        QList<QJsonObject> out;
        QFile f(boxLog);
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.isEmpty()) out.append(QJsonDocument::fromJson(l).object());
        return out;
    }

    // The first column of the first row of a read statement, on its own connection.
    static QString scalar(DBCtl& db, const QString& sql) {
        if (db.CurOpen(sql) != 0 || !db.DBCur() || db.DBCur()->atEnd())
            return QStringLiteral("<none>");
        const QString v = db.DBCur()->Field(0);
        db.CurClose();
        return v;
    }

    // Runs `f`, which must raise the subscript error (a row number without a slot).
    static void expectSubscriptError(const std::function<void()>& f) {
        try {
            f();
            ADD_FAILURE() << "expected subscript error";
        } catch (const OrvError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }

    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // What restores left beside the data file: their private folders, by name.
    QStringList stagingLeft() const {
        return QDir(orvPath + "/DB")
            .entryList({".orvsys.mdb.restore*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    QTemporaryDir dir;
    QString winDir, orvPath, dbPath, boxLog;
};
