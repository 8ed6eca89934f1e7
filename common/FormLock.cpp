#include "common/FormLock.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "common/FormFocus.h"
#include "common/frm_ShortWait.h"
#include "common/frm_Wait.h"
#include "platform/LockedInput.h"

namespace {
QPointer<QWidget>& mainForm() {
    static QPointer<QWidget> form;
    return form;
}

// Disabling a window takes the focus from its controls; the lock gives it back on release,
// as the window had it before.
QPointer<QWidget>& focusBeforeLock() {
    static QPointer<QWidget> focus;
    return focus;
}

void rememberFocus(QWidget* form) {
    if (!form->isEnabled()) return;  // nested lock: keep the outer one's
    // The window's own focus control counts too: the window may not be the active one yet
    // (a click that the window manager has still to follow with the activation).
    focusBeforeLock() = FormFocus::Control(form);
}

void restoreFocus(QWidget* form) {
    QWidget* focus = focusBeforeLock();
    focusBeforeLock() = nullptr;
    if (focus == nullptr || !focus->isVisible() || !focus->isEnabled()) return;
    QWidget* now = QApplication::focusWidget();
    if (now != nullptr && form->isAncestorOf(now)) return;  // someone chose a control already
    focus->setFocus(Qt::OtherFocusReason);
}
}  // namespace

void SetMainForm(QWidget* frmMain) { mainForm() = frmMain; }

QWidget* MainForm() { return mainForm(); }

void FormLock() {
    FormLockQuietly();
    QCoreApplication::processEvents();
}

void FormLockQuietly() {
    if (QWidget* form = mainForm()) {
        LockedInput::instance().hold(form);
        rememberFocus(form);
        form->setEnabled(false);
        form->setCursor(Qt::WaitCursor);
    }
}

void FormUnlock() {
    QCoreApplication::processEvents();
    FormUnlockQuietly();
}

void FormUnlockQuietly() {
    frm_ShortWait::SetWaiteEnd();
    frm_Wait::SetWaiteEnd();
    if (QWidget* form = mainForm()) {  // the window may be gone by now
        form->unsetCursor();
        // A caller that enabled the window itself has chosen the focus already.
        const bool enabledHere = !form->isEnabled();
        form->setEnabled(true);
        if (enabledHere)
            restoreFocus(form);
        else
            focusBeforeLock() = nullptr;
    }
    // After the focus the caller gives next, what the user did meanwhile acts.
    if (LockedInput* held = LockedInput::existing()) held->release();
}

FormLockGuard::~FormLockGuard() {
    if (!m_locked) return;
    m_locked = false;
    if (std::uncaught_exceptions() > m_exceptions)
        FormUnlockQuietly();
    else
        FormUnlock();
}

void FormLockGuard::release() {
    if (!m_locked) return;
    m_locked = false;
    FormUnlock();
}
