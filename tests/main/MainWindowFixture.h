/*
 * Builds on InstallationFixture: SetUp writes the system ini with an empty last business date,
 * fixes the business date at 20050331 and clears the end and master flags. A test then calls
 * openDatabase before insert, its wrappers or loadForm, since all of them use g_DBCtl. showForm
 * comes after loadForm. TearDown destroys the form first, unhooks it from the module, closes
 * DBCtl, then resets the other global settings objects and the code strings, so the next test
 * starts with none of them. boxes() reads back, in order, the message boxes the run has logged.
 */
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
#include "tests/InstallationFixture.h"
#include "tests/PendingQuit.h"
#include "tests/common/CommonTestSupport.h"

class MainWindowFixture : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        if (HasFatalFailure()) return;
        // An empty LastBusiDt, so no previous business date is recorded.
        writeSystemIni(QString());
        g_BusiDt = QStringLiteral("20050331");
        g_EndFlg = g_MasterStart = false;
    }

    void TearDown() override {
        // The form goes first, while the database and settings it was loaded with still exist.
        m_form.reset();
        SetMainForm(nullptr);
        // The database is terminated before the object holding it is destroyed.
        if (g_DBCtl) g_DBCtl->Class_Terminate();
        g_DBCtl.reset();
        g_Barcode.reset();
        g_IniFileIO.reset();
        g_ListIniFileIO.reset();
        g_RptIniFileIO.reset();
        g_NyuSakiCD.clear();
        g_SyuSakiCD.clear();
        g_TanCD.clear();
        dropPendingQuit();  // the test may have ended the program
        InstallationFixture::TearDown();
    }

    void writeSystemIni(const QString& lastBusiDt) {
        writeSystemIniWith(QStringLiteral("[DATE]\r\nLastBusiDt=") + lastBusiDt +
                           QStringLiteral("\r\n"));
    }

    // Rewrites the installed OrvList.ini through `edit`.
    void editListIni(const std::function<void(QString&)>& edit) {
        // Reads the whole file as UTF-8, lets edit change the text in memory, then rewrites the
        // file truncated. A failed open returns from this helper only.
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
        // The list and report settings are read from the installation's Ini folder, reached
        // through a backslash path below OrvPath.
        g_ListIniFileIO->setPath(m_orvPath + QStringLiteral("\\Ini"));
        g_RptIniFileIO->setPath(m_orvPath + QStringLiteral("\\Ini"));
        g_DBCtl = std::make_unique<DBCtl>();
        // Error boxes are off while the file opens, so a failure shows up as a nonzero return
        // checked below rather than as a box. They are switched back on afterwards.
        g_DBCtl->setDBErrorMsgFlg(false);
        ASSERT_EQ(g_DBCtl->DBInit(QStringLiteral("orvsys.mdb")), 0);
        g_DBCtl->setDBErrorMsgFlg(true);
    }

    void insert(const QString& table, const QStringList& cols, const QStringList& values) {
        QStringList quoted;
        // Each value is quoted as an SQL literal, while the column names go in as written.
        for (const QString& v : values) quoted << SqlText::literal(v);
        g_DBCtl->SQLData(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, cols.join(','), quoted.join(',')));
        // The status is checked before the commit, and every insert commits by itself.
        ASSERT_EQ(g_DBCtl->Status(), 0) << table.toStdString();
        g_DBCtl->DBCommite();
    }
    void addPartner(const QString& code, const QString& name, bool supplier, bool customer) {
        // The supplier and customer flags are stored as "1" or "0".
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
    // One supplier S001, one customer C001, one staff member T001 and one product P001. The tests
    // search and post against these codes.
    void addBaseData() {
        addPartner(QStringLiteral("S001"), QStringLiteral("仕入先一"), true, false);
        addPartner(QStringLiteral("C001"), QStringLiteral("得意先一"), false, true);
        addStaff(QStringLiteral("T001"), QStringLiteral("担当一"));
        addProduct(QStringLiteral("P001"), QStringLiteral("商品一"));
    }

    // Makes and loads the window (hidden, as the start-up does).
    frmMain& loadForm() {
        // Replacing m_form destroys any form an earlier call made.
        m_form = std::make_unique<frmMain>();
        // The form is registered with the module before Form_Load runs.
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
    // One Box for each logged entry, in log order. A field missing from an entry comes back as an
    // empty string.
    std::vector<Box> boxes() const {
        std::vector<Box> out;
        for (const QJsonObject& o : readBoxLog(boxLog()))
            out.push_back({o["title"].toString(), o["text"].toString(), o["icon"].toString(),
                           o["buttons"].toString(), o["answer"].toString()});
        return out;
    }
    std::unique_ptr<frmMain> m_form;
};
