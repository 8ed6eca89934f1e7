#pragma once

// The temporary installation (tests/InstallationFixture.h) for tests of Master's window and
// pages, with Orvsys.ini naming a reader port and the start module's objects pointed at it.

#include <QApplication>
#include <QLineEdit>
#include <memory>

#include "common/Barcode.h"
#include "common/FormLock.h"
#include "master/ListPage.h"
#include "master/MasterMain.h"
#include "master/frmMaster.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"
#include "tests/InstallationFixture.h"
#include "tests/PendingQuit.h"

class MasterFixture : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        if (HasFatalFailure()) return;
        writeSystemIni(QStringLiteral("1"));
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
        dropPendingQuit();  // the test may have ended the program
        InstallationFixture::TearDown();
    }

    void writeSystemIni(const QString& port) {
        writeSystemIniWith(QStringLiteral("[Comm]\r\nCommPortNo=%1\r\n").arg(port));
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

    std::unique_ptr<frmMaster> m_form;
};
