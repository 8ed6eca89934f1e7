#pragma once

// A temporary installation for tests of Master's window and pages: Windows folder with
// Orvsys.ini, OrvPath with DB/orvsys.mdb (the built template) and Ini/ (the installed ini
// files), the message-box log with its answers, a running clock, and the start module's objects
// pointed at all of it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

#include "common/Barcode.h"
#include "common/FormLock.h"
#include "master/ListPage.h"
#include "master/MasterMain.h"
#include "master/frmMaster.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"
#include "tests/common/CommonTestSupport.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class MasterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        QDir root(m_tmp.path());
        for (const char* sub : {"win", "run", "orv/exe", "orv/DB", "orv/Ini"})
            ASSERT_TRUE(root.mkpath(QString::fromLatin1(sub)));
        m_orvPath = root.filePath(QStringLiteral("orv"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_TEMPLATE_DB), dbPath()));
        QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
        for (const char* ini : {"OrvList.ini", "OrvPrint.ini"}) {
            const QString to = m_orvPath + QStringLiteral("/Ini/") + QString::fromLatin1(ini);
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/install/") + ini, to));
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
        writeSystemIni(QStringLiteral("1"));
        qputenv("ORV_WINDIR", root.filePath(QStringLiteral("win")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("run")).toUtf8());
        qputenv("ORV_MSGBOX_LOG", boxLog().toUtf8());
        answer({});
        Clock::setRunningFrom(QDateTime(QDate(2005, 4, 1), QTime(9, 0, 0)));
        g_EndFlg = g_MainStart = false;
        g_ListIniFileIO->setPath(m_orvPath + QStringLiteral("\\Ini"));
        g_DBCtl = std::make_unique<DBCtl>();
        ASSERT_EQ(g_DBCtl->DBInit(QStringLiteral("orvsys.mdb")), 0);
        MasterMain::RegisterWaitWords();
    }

    void TearDown() override {
        m_form.reset();
        SetMainForm(nullptr);
        if (g_DBCtl) g_DBCtl->Class_Terminate();
        g_DBCtl.reset();
        g_Barcode.reset();
        g_IniFileIO.reset();
        g_ListIniFileIO.reset();
        Clock::reset();
        for (const char* v :
             {"ORV_WINDIR", "XDG_RUNTIME_DIR", "ORV_MSGBOX_LOG", "ORV_MSGBOX_ANSWERS"})
            qunsetenv(v);
    }

    QString dbPath() const { return m_orvPath + QStringLiteral("/DB/orvsys.mdb"); }
    QString boxLog() const { return m_tmp.filePath(QStringLiteral("msgbox.jsonl")); }

    void writeSystemIni(const QString& port) {
        QFile f(m_tmp.filePath(QStringLiteral("win/Orvsys.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[FileName]\r\nORVPATH=%1\r\n[Comm]\r\nCommPortNo=%2\r\n")
                    .arg(m_orvPath, port)
                    .toUtf8());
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

    void exec(const QString& sql) {
        g_DBCtl->SQLData(sql);
        ASSERT_EQ(g_DBCtl->Status(), 0) << sql.toStdString();
        g_DBCtl->DBCommite();
    }
    void insert(const QString& table, const QStringList& cols, const QStringList& values) {
        QStringList quoted;
        for (const QString& v : values) quoted << SqlText::literal(v);
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, cols.join(','), quoted.join(',')));
    }
    void addProduct(const QString& code, const QString& name, const QString& stock = "0") {
        insert("Master",
               {"Code", "Name", "NyuSuu", "NyuPrice", "SyuSuu", "SyuPrice", "Unit", "Stock"},
               {code, name, "1", "100", "1", "150", "個", "0"});
        insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {code, stock, "0"});
    }
    // One value of the first row an SQL query gives, "" when none.
    QString value(const QString& sql) {
        DBCtl& db = *g_DBCtl;
        if (db.CurOpen(sql) != 0 || !db.DBCur() || db.DBCur()->atEnd()) return QString();
        const QString v = db.DBCur()->Field(0);
        db.CurClose();
        return v;
    }
    int count(const QString& tableAndWhere) {
        return value(QStringLiteral("SELECT Count(*) FROM ") + tableAndWhere).toInt();
    }

    // Makes, loads and shows the window on page 0, as the start-up does.
    frmMaster& showForm() {
        m_form = std::make_unique<frmMaster>();
        SetMainForm(m_form.get());
        m_form->Form_Load();
        m_form->show();
        m_form->activateWindow();
        m_form->SSTab_mas->setCurrentIndex(0);
        QApplication::processEvents();
        return *m_form;
    }
    ListPage& list(int page) { return *static_cast<ListPage*>(m_form->page(page)); }

    // Enter in a page's code box with `text` in it, as a scan does.
    void enter(int page, const QString& text) {
        ListPage& p = list(page);
        p.txtbar->setText(text);
        short key = 13;
        p.CodeBoxKeyPress(key);
    }
    // A user's edit of one cell: the text goes in and the grid's change handler runs.
    void edit(int page, int col, int row, const QString& text) {
        ListPage& p = list(page);
        p.Sprd->SetText(col, row, text);
        p.Sprd_Change(col, row);
    }

    QStringList boxTitles() const {
        QStringList t;
        for (const QJsonObject& o : readBoxLog(boxLog())) t << o["title"].toString();
        return t;
    }
    QList<QJsonObject> boxes() const { return readBoxLog(boxLog()); }

    QTemporaryDir m_tmp;
    QString m_orvPath;
    std::unique_ptr<frmMaster> m_form;
};
