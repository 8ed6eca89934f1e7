#pragma once

// A temporary installation for tests of the main window: Windows folder with Orvsys.ini,
// OrvPath with DB/orvsys.mdb (the built template) and Ini/ (the installed ini files), the
// message-box log, a fixed clock, and the start module's objects pointed at all of it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "common/Barcode.h"
#include "common/FormLock.h"
#include "main/ListPage.h"
#include "main/MainModule.h"
#include "main/MovementPage.h"
#include "main/PeriodBoxes.h"
#include "main/StockPage.h"
#include "main/frmMain.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"
#include "tests/common/CommonTestSupport.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class MainWindowFixture : public ::testing::Test {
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
        writeSystemIni(QString());
        qputenv("ORV_WINDIR", root.filePath(QStringLiteral("win")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("run")).toUtf8());
        qputenv("ORV_MSGBOX_LOG", boxLog().toUtf8());
        qunsetenv("ORV_MSGBOX_ANSWERS");
        MsgBoxResetAnswers();
        Clock::setRunningFrom(QDateTime(QDate(2005, 4, 1), QTime(9, 0, 0)));
        g_BusiDt = QStringLiteral("20050331");
        g_EndFlg = g_MasterStart = false;
    }

    void TearDown() override {
        m_form.reset();
        SetMainForm(nullptr);
        if (g_DBCtl) g_DBCtl->Class_Terminate();
        g_DBCtl.reset();
        g_Barcode.reset();
        g_IniFileIO.reset();
        g_ListIniFileIO.reset();
        g_RptIniFileIO.reset();
        g_NyuSakiCD.clear();
        g_SyuSakiCD.clear();
        g_TanCD.clear();
        Clock::reset();
        for (const char* v :
             {"ORV_WINDIR", "XDG_RUNTIME_DIR", "ORV_MSGBOX_LOG", "ORV_MSGBOX_ANSWERS"})
            qunsetenv(v);
    }

    QString dbPath() const { return m_orvPath + QStringLiteral("/DB/orvsys.mdb"); }
    QString iniPath(const QString& name) const {
        return m_orvPath + QStringLiteral("/Ini/") + name;
    }
    QString boxLog() const { return m_tmp.filePath(QStringLiteral("msgbox.jsonl")); }
    QString orvPath() const { return m_orvPath; }

    void writeSystemIni(const QString& lastBusiDt) {
        QFile f(m_tmp.filePath(QStringLiteral("win/Orvsys.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[FileName]\r\nORVPATH=%1\r\n[DATE]\r\nLastBusiDt=%2\r\n")
                    .arg(m_orvPath, lastBusiDt)
                    .toUtf8());
    }

    // Rewrites the installed OrvList.ini through `edit`.
    void editListIni(const std::function<void(QString&)>& edit) {
        QFile ini(iniPath(QStringLiteral("OrvList.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(ini.readAll());
        ini.close();
        edit(text);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text.toUtf8());
    }

    // Opens the database as the start-up does, with the settings pointed at the installation.
    void openDatabase() {
        g_ListIniFileIO->setPath(m_orvPath + QStringLiteral("\\Ini"));
        g_RptIniFileIO->setPath(m_orvPath + QStringLiteral("\\Ini"));
        g_DBCtl = std::make_unique<DBCtl>();
        g_DBCtl->setDBErrorMsgFlg(false);
        ASSERT_EQ(g_DBCtl->DBInit(QStringLiteral("orvsys.mdb")), 0);
        g_DBCtl->setDBErrorMsgFlg(true);
    }

    void insert(const QString& table, const QStringList& cols, const QStringList& values) {
        QStringList quoted;
        for (const QString& v : values) quoted << SqlText::literal(v);
        g_DBCtl->SQLData(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, cols.join(','), quoted.join(',')));
        ASSERT_EQ(g_DBCtl->Status(), 0) << table.toStdString();
        g_DBCtl->DBCommite();
    }
    void addPartner(const QString& code, const QString& name, bool supplier, bool customer) {
        insert(QStringLiteral("KokyakuTB"), {"Code", "Name", "NyuKyk", "SyuKyk"},
               {code, name, supplier ? "1" : "0", customer ? "1" : "0"});
    }
    void addStaff(const QString& code, const QString& name) {
        insert(QStringLiteral("UsrTB"), {"Code", "Name"}, {code, name});
    }
    void addProduct(const QString& code, const QString& name) {
        insert(QStringLiteral("Master"), {"Code", "Name", "NyuSuu", "SyuSuu", "Stock"},
               {code, name, "1", "1", "0"});
    }
    void addBaseData() {
        addPartner(QStringLiteral("S001"), QStringLiteral("仕入先一"), true, false);
        addPartner(QStringLiteral("C001"), QStringLiteral("得意先一"), false, true);
        addStaff(QStringLiteral("T001"), QStringLiteral("担当一"));
        addProduct(QStringLiteral("P001"), QStringLiteral("商品一"));
    }

    // Makes and loads the window (hidden, as the start-up does).
    frmMain& loadForm() {
        m_form = std::make_unique<frmMain>();
        SetMainForm(m_form.get());
        m_form->Form_Load();
        return *m_form;
    }

    // Shows the window on page 0, as the start-up does after loading.
    void showForm() {
        m_form->show();
        m_form->activateWindow();
        m_form->SSTab->setCurrentIndex(0);
        QApplication::processEvents();
    }

    struct Box {
        QString title, text, icon, buttons, answer;
    };
    std::vector<Box> boxes() const {
        std::vector<Box> out;
        for (const QJsonObject& o : readBoxLog(boxLog()))
            out.push_back({o["title"].toString(), o["text"].toString(), o["icon"].toString(),
                           o["buttons"].toString(), o["answer"].toString()});
        return out;
    }
    QStringList boxTitles() const {
        QStringList t;
        for (const Box& b : boxes()) t << b.title;
        return t;
    }

    QTemporaryDir m_tmp;
    QString m_orvPath;
    std::unique_ptr<frmMain> m_form;
};
