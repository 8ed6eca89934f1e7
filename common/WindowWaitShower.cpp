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
    if (OtherProgramWait::installed() == this) OtherProgramWait::install(nullptr);
}

void WindowWaitShower::begin(int) {
    QWidget* form = MainForm();
    const QWidget* modal = QApplication::activeModalWidget();
    m_inputForAfter = modal != nullptr && modal != form;
    m_lockedHere = false;
    if (form == nullptr || !form->isVisible()) return;
    if (form->isEnabled()) {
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
    while (PauseWaker::Clock::now() < until) {
        m_waker.wakeAt(dispatcher, until);
        QCoreApplication::processEvents(flags);
    }
}

void WindowWaitShower::end() {
    if (!m_lockedHere) return;
    m_lockedHere = false;
    FormUnlockQuietly();
}
