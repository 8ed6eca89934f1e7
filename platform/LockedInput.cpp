#include "platform/LockedInput.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace {

QPointer<LockedInput>& program() {
    static QPointer<LockedInput> queue;
    return queue;
}

// A click or a key from the window system; a program's own events are never spontaneous.
bool isUserInput(const QEvent* event) {
    if (!event->spontaneous()) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return false;
    }
}

// Taken as a plain key, so that no shortcut acts on it now.
bool keptFromShortcuts(QEvent* event) {
    event->accept();
    return true;
}

bool dropped(QEvent* event) {
    return event->type() == QEvent::ShortcutOverride ? keptFromShortcuts(event)
                                                     : isUserInput(event);
}

// Events after which a window may take input again.
bool mayFree(QEvent::Type type) {
    return type == QEvent::EnabledChange || type == QEvent::WindowUnblocked || type == QEvent::Show;
}

}  // namespace

LockedInput::LockedInput(QObject* parent) : QObject(parent) {}

LockedInput& LockedInput::instance() {
    // Goes with the application; a later call (a new application in tests) makes a new one.
    if (!program()) program() = new LockedInput(qApp);
    return *program();
}

LockedInput* LockedInput::existing() { return program(); }

bool LockedInput::takes(QObject* receiver, QEvent* event) {
    LockedInput* queue = program();
    return queue && queue->take(receiver, event);
}

bool LockedInput::take(QObject* receiver, QEvent* event) {
    // On the way out the window system's input goes nowhere.
    if (m_ended) return receiver->isWindowType() && dropped(event);
    if (!m_window || (!m_locked && m_events.empty()) || event == m_delivering) return false;
    // The window system hands input to the window first, which passes it on.
    if (receiver != m_window->windowHandle()) return false;
    if (event->type() == QEvent::ShortcutOverride) return keptFromShortcuts(event);  // key later
    if (!isUserInput(event)) return false;
    m_events.emplace_back(event->clone());
    return true;
}

void LockedInput::end() {
    m_ended = true;
    if (m_events.empty()) return;
    m_events.clear();
    emit drained();  // scans that waited behind the input go on
}

void LockedInput::hold(QWidget* window) {
    if (window != m_window) {
        if (m_window) m_window->removeEventFilter(this);
        m_events.clear();  // another window's input never goes to this one
        m_window = window;
        if (window) window->installEventFilter(this);
    }
    m_locked = window != nullptr;
}

void LockedInput::release() {
    m_locked = false;
    schedule();
}

bool LockedInput::canDeliver() const {
    if (m_locked || !m_window || !m_window->isEnabled() || !m_window->isVisible()) return false;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == m_window;
}

void LockedInput::schedule() {
    if (m_scheduled || m_events.empty()) return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &LockedInput::deliverWaiting, Qt::QueuedConnection);
}

void LockedInput::deliverWaiting() {
    m_scheduled = false;
    if (!m_window) m_events.clear();
    bool delivered = false;
    // One at a time: an event that takes the lock again, or opens a dialog, holds the rest.
    while (!m_events.empty() && m_delivering == nullptr && canDeliver()) {
        std::unique_ptr<QEvent> event = std::move(m_events.front());
        m_events.erase(m_events.begin());
        QPointer<QWindow> window = m_window->windowHandle();
        m_delivering = event.get();
        // As the window system hands it over: through the application's own dispatch, as a
        // spontaneous event, so that a click gives the focus where it lands.
        if (window) qApp->notify(window, event.get());
        m_delivering = nullptr;
        delivered = true;
    }
    if (delivered && m_events.empty()) emit drained();
}

bool LockedInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && mayFree(event->type())) schedule();
    return false;
}
