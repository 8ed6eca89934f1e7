#include "common/FormLock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "common/frm_ShortWait.h"
#include "common/frm_Wait.h"

namespace {
QPointer<QWidget>& mainForm() {
    static QPointer<QWidget> form;
    return form;
}
}  // namespace

void SetMainForm(QWidget* frmMain) { mainForm() = frmMain; }

QWidget* MainForm() { return mainForm(); }

void FormLock() {
    if (QWidget* form = mainForm()) {
        form->setEnabled(false);
        form->setCursor(Qt::WaitCursor);
    }
    QCoreApplication::processEvents();
}

void FormUnlock() {
    QCoreApplication::processEvents();
    frm_ShortWait::SetWaiteEnd();
    frm_Wait::SetWaiteEnd();
    if (QWidget* form = mainForm()) {  // the window may be gone by now
        form->unsetCursor();
        form->setEnabled(true);
    }
}
