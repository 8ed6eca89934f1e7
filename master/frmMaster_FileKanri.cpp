// The file-management button of the main window.
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include "common/LiveDatabase.h"
#include "master/MasterMain.h"
#include "master/MasterPage.h"
#include "master/frmBackUp.h"
#include "master/frmMaster.h"
#include "platform/MsgBox.h"
#include "platform/OrvError.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"

void frmMaster::CmdBkUp_Click() {
    setEnabled(false);
    ButtonLostFocus(CmdBkUp);
    if (UpdateChk(CurrentPage()) == vbCancel) {
        setEnabled(true);
        return;
    }
    {
        frmBackUp dialog(g_DBCtl, &g_IniFileIO.get(), &g_ListIniFileIO.get(), this);
        dialog.exec();
    }
    if (frmBackUp::g_Cancel) {
        setEnabled(true);
        CmdBkUp->setFocus();
        activateWindow();
        return;
    }
    // The database was closed for a copy, a restore or a reset: open it again, and show
    // nothing read from the old connection.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    if (g_DBCtl) {
        try {
            g_DBCtl->DBRollback();
        } catch (const OrvError&) {
            // Closing below drops whatever the rollback could not.
        }
        g_DBCtl->DBClose();
        g_DBCtl.reset();
    }
    g_DBCtl = std::make_unique<DBCtl>();
    if (!LiveDatabase::OpenQuietly(*g_DBCtl)) {
        QApplication::restoreOverrideCursor();
        // Says why the file cannot be opened, as at start-up, and only that.
        const LiveDatabase::Message m = LiveDatabase::OpenFailure(g_IniFileIO->OrvPath(), *g_DBCtl);
        MsgBox(m.text, vbCritical | vbOKOnly, m.title);
        MasterMain::EndLoop();
        return;
    }
    m_HanInit = false;
    SSTab_Click(0);
    // Every page's lists and unsaved flags go with the old connection.
    for (int i = 0; i <= Staff; ++i) page(i)->ResetLists();
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    SSTab_mas->setCurrentIndex(Products);
    // With page 0 current all along, its focus rule ran before the lists were emptied: it
    // runs again now that the window takes input. The boxes that had the keyboard are gone,
    // whatever their order: the window asks for it back rather than leave keys to nothing.
    FocusRule(page(Products)->CodeBox());
    activateWindow();
}
