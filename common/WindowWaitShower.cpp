/*
 * The shower OtherProgramWait calls around a wait on another program. begin installs an
 * application-wide filter and locks a visible, enabled main form when no other dialog is modal;
 * pause runs events until a deadline; end removes the filter, re-enables the held notifiers and
 * unlocks only a lock it took. While pausing, the filter disables each socket notifier that fires
 * and keeps it for end.
 */
#include "common/WindowWaitShower.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QWidget>

#include "common/FormLock.h"

void WindowWaitShower::installForProgram() {
    if (QCoreApplication::instance() == nullptr) return;
    OtherProgramWait::install(new WindowWaitShower(QCoreApplication::instance()));
}

WindowWaitShower::WindowWaitShower(QObject* parent) : QObject(parent) {}

WindowWaitShower::~WindowWaitShower() {
    // Clears the installed shower only while it is still this one.
    if (OtherProgramWait::installed() == this) OtherProgramWait::install(nullptr);
}

void WindowWaitShower::begin(int) {
    QWidget* form = MainForm();
    const QWidget* modal = QApplication::activeModalWidget();
    // With another modal widget active, the form is not locked and pauses keep user input for
    // after the wait.
    m_inputForAfter = modal != nullptr && modal != form;
    m_lockedHere = false;
    qApp->installEventFilter(this);
    if (form == nullptr || !form->isVisible()) return;
    // Under a dialog the window takes no input anyway: it is only painted.
    if (form->isEnabled() && !m_inputForAfter) {
        FormLockQuietly();
        m_lockedHere = true;
    }
    form->repaint();
}

void WindowWaitShower::pause(int ms) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) return;
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeSocketNotifiers |
                                           QEventLoop::X11ExcludeTimers |
                                           QEventLoop::WaitForMoreEvents;
    if (m_inputForAfter) flags |= QEventLoop::ExcludeUserInputEvents;
    const auto until = PauseWaker::Clock::now() + std::chrono::milliseconds(ms);
    // Each round re-arms m_waker for the deadline and loops again, since processEvents may return
    // on any event before then.
    while (PauseWaker::Clock::now() < until) {
        m_waker.wakeAt(dispatcher, until);
        QCoreApplication::processEvents(flags);
    }
}

void WindowWaitShower::end() {
    qApp->removeEventFilter(this);
    // Still ready: they fire again from the event loop.
    for (const QPointer<QSocketNotifier>& notifier : m_heldNotifiers)
        if (notifier) notifier->setEnabled(true);
    m_heldNotifiers.clear();
    // Only a lock that begin took is undone; a lock the step already held stays.
    if (!m_lockedHere) return;
    m_lockedHere = false;
    FormUnlockQuietly();
}

// The event loop does not leave notifiers out of a pause: one that fires is held till the end.
bool WindowWaitShower::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::SockAct || !OtherProgramWait::pausing()) return false;
    auto* notifier = qobject_cast<QSocketNotifier*>(watched);
    if (notifier == nullptr) return false;
    notifier->setEnabled(false);
    m_heldNotifiers.emplace_back(notifier);
    return true;
}
