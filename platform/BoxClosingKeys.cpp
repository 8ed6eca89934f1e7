#include "platform/BoxClosingKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyleHints>

namespace {

QPointer<BoxClosingKeys>& program() {
    static QPointer<BoxClosingKeys> keys;
    return keys;
}

// The modal window that `watched` belongs to, or nullptr.
QWidget* modalWindowOf(QObject* watched) {
    if (!watched->isWidgetType()) return nullptr;
    QWidget* window = static_cast<QWidget*>(watched)->window();
    return window->isModal() ? window : nullptr;
}

}  // namespace

void BoxClosingKeys::routeThroughApplication() {
    BoxClosingKeys& keys = instance();
    keys.m_routed = true;
    qApp->removeEventFilter(&keys);
}

bool BoxClosingKeys::drops(QObject* receiver, QEvent* event) {
    BoxClosingKeys* keys = program();
    return keys && keys->m_routed && keys->eventFilter(receiver, event);
}

// Ahead of every filter installed before: a form that previews keys (the main window's) would
// otherwise act on a press that goes with the box.
void BoxClosingKeys::install() {
    BoxClosingKeys& keys = instance();
    if (!keys.m_routed) qApp->installEventFilter(&keys);
}

BoxClosingKeys::BoxClosingKeys(QObject* parent) : QObject(parent) {}

BoxClosingKeys& BoxClosingKeys::instance() {
    // Goes with the application; a later call (a new application in tests) makes a new one.
    if (!program()) program() = new BoxClosingKeys(qApp);
    return *program();
}

// From the moment the box hides, the key that closed it is dropped: keys typed meanwhile may
// reach the window behind before the box's loop has ended.
void BoxClosingKeys::closed() {
    m_run = m_closing.time != 0 ? m_closing : Press();
    m_box = nullptr;
    m_closing = Press();
}

bool BoxClosingKeys::dropped(const QKeyEvent& key) {
    if (m_run.key == 0 || key.key() != m_run.key || key.timestamp() == 0) return false;
    // Times wrap around with the window system's 32-bit clock.
    const auto since = static_cast<qint32>(static_cast<quint32>(key.timestamp() - m_run.time));
    if (since <= 0) return false;  // the same press on its way to the parents
    // A repeat comes as a release and a press of one time; the window system's queue may part
    // them before the press is marked as a repeat.
    const bool repeat = (key.isAutoRepeat() && m_run.down) || key.timestamp() == m_run.released;
    const auto interval = QGuiApplication::styleHints()->keyboardInputInterval();
    if (!repeat && since >= interval) return false;
    m_run.time = key.timestamp();
    m_run.down = true;
    return true;
}

bool BoxClosingKeys::keyPress(QObject* watched, const QKeyEvent& key) {
    if (dropped(key)) return true;
    const auto since = static_cast<qint32>(static_cast<quint32>(key.timestamp() - m_run.time));
    if (key.key() != m_run.key || key.timestamp() == 0 || since > 0) m_run = Press();
    if (watched->isWidgetType()) {
        m_box = modalWindowOf(watched);
        m_closing = m_box ? Press{key.key(), key.timestamp(), true} : Press();
    }
    return false;
}

// The releases of the dropped presses, and of the one that closed the box, go with it.
bool BoxClosingKeys::keyRelease(const QKeyEvent& key) {
    const bool real = !key.isAutoRepeat();
    if (real && key.key() == m_closing.key) {
        m_closing.down = false;
        m_closing.released = key.timestamp();
    }
    if (m_run.key == 0 || key.key() != m_run.key) return false;
    if (real) {
        m_run.down = false;
        m_run.released = key.timestamp();
    }
    return true;
}

bool BoxClosingKeys::eventFilter(QObject* watched, QEvent* event) {
    // Both rules see every key: each keeps its own account of what is held.
    const bool held = m_held.drops(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(watched, *static_cast<QKeyEvent*>(event)) || held;
        case QEvent::KeyRelease:
            return keyRelease(*static_cast<QKeyEvent*>(event)) || held;
        case QEvent::ShortcutOverride:
            // Taken as a plain key, so that no shortcut acts on it; the press itself is dropped.
            if (held) event->accept();
            return held;
        case QEvent::Hide:
            if (watched == m_box && m_box) closed();
            return false;
        case QEvent::MouseButtonPress:
            m_run = Press();
            m_closing = Press();
            return false;
        default:
            return false;
    }
}
