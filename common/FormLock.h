#pragma once

#include <exception>

class QWidget;

// The busy lock of long commands. The program registers its main window once.
void SetMainForm(QWidget* frmMain);
QWidget* MainForm();

// Disables the main window with the hourglass pointer and lets pending events run once. The
// clicks and keys the user makes on the window meanwhile wait and act after the unlock, in
// order (LockedInput).
void FormLock();
// FormLock without letting events run: for a wait inside a step, which lets in only what it
// can take safely (WindowWaitShower).
void FormLockQuietly();
// Lets pending events run once, closes the wait boxes (within 300 ms), restores the pointer
// and enables the main window, giving the focus back to the control that had it before the
// lock unless another control of the window has taken it meanwhile.
void FormUnlock();
// FormUnlock without letting events run: for paths where running other handlers is unsafe
// (an error on its way up, the last-resort error handler).
void FormUnlockQuietly();

// FormLock for one scope: the lock is released on every way out, by release() or at the end
// of the scope. A scope left by an error unlocks without letting events run, so no other
// handler starts while the error travels up.
class FormLockGuard {
public:
    FormLockGuard() : m_exceptions(std::uncaught_exceptions()) { FormLock(); }
    ~FormLockGuard();
    FormLockGuard(const FormLockGuard&) = delete;
    FormLockGuard& operator=(const FormLockGuard&) = delete;

    // Unlocks now (FormUnlock); the end of the scope then does nothing more.
    void release();
    bool locked() const { return m_locked; }

private:
    int m_exceptions;
    bool m_locked = true;
};
