#include "platform/KeyQueue.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "platform/OtherProgramWait.h"

namespace {

QPointer<KeyQueue>& program() {
    static QPointer<KeyQueue> queue;
    return queue;
}

QWidget* keyTarget() {
    QWidget* target = QApplication::focusWidget();
    return target ? target : QApplication::activeWindow();
}

void deliver(QWidget* target, const KeyStroke& stroke) {
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, stroke.key, Qt::NoModifier, stroke.text);
    QApplication::sendEvent(target, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, stroke.key, Qt::NoModifier, stroke.text);
    QApplication::sendEvent(guard, &release);
}

// A user can type only into an enabled widget that no modal dialog blocks.
bool canTake(const QWidget* target) {
    if (!target->isEnabled()) return false;
    const QWidget* modal = QApplication::activeModalWidget();
    for (const QWidget* w = target; modal && w; w = w->parentWidget())
        if (w == modal) return true;
    return !modal;
}

// Events after which a widget that can take a key may have the focus.
bool mayFreeTarget(QEvent::Type type) {
    return type == QEvent::EnabledChange || type == QEvent::FocusIn ||
           type == QEvent::WindowActivate || type == QEvent::WindowUnblocked;
}

}  // namespace

KeyQueue::KeyQueue(QObject* parent) : QObject(parent) {}

KeyQueue& KeyQueue::instance() {
    // Goes with the application; a later call (a new application in tests) makes a new one.
    if (!program()) program() = new KeyQueue(qApp);
    return *program();
}

KeyQueue* KeyQueue::existing() { return program(); }

void KeyQueue::append(const QList<KeyStroke>& strokes) {
    if (strokes.isEmpty()) return;
    m_keys += strokes;
    schedule();
}

void KeyQueue::schedule() {
    if (m_scheduled) return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &KeyQueue::deliverNext, Qt::QueuedConnection);
}

void KeyQueue::deliverNext() {
    m_scheduled = false;
    if (m_keys.isEmpty()) return;
    // A key could start a step while another waits for the data file: it goes after the wait.
    if (OtherProgramWait::waiting()) {
        OtherProgramWait::afterWait([this] { schedule(); });
        return;
    }
    QWidget* target = keyTarget();
    if (target && !canTake(target)) {
        waitForTarget();
        return;
    }
    stopWaiting();
    const KeyStroke stroke = m_keys.takeFirst();
    const bool last = m_keys.isEmpty();
    // The next key is on its way before this one is handled, so a key that opens a dialog
    // leaves the rest to the dialog's loop, as keys typed ahead would.
    if (!last) schedule();
    if (target) deliver(target, stroke);
    if (last && m_keys.isEmpty()) emit drained();
}

void KeyQueue::waitForTarget() {
    if (m_waiting) return;
    m_waiting = true;
    qApp->installEventFilter(this);
}

void KeyQueue::stopWaiting() {
    if (!m_waiting) return;
    m_waiting = false;
    qApp->removeEventFilter(this);
}

bool KeyQueue::eventFilter(QObject* watched, QEvent* event) {
    if (mayFreeTarget(event->type()) && watched->isWidgetType()) schedule();
    return false;
}
