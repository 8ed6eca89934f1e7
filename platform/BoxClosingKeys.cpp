#include "platform/BoxClosingKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyleHints>

namespace {

QPointer<BoxClosingKeys>& program() {
    static QPointer<BoxClosingKeys> keys;
    return keys;
}

}  // namespace

BoxClosingKeys::Open::Open(QWidget& box) : m_box(&box), m_outer(instance().m_box) {
    instance().watch(&box);
}

BoxClosingKeys::Open::~Open() {
    BoxClosingKeys& keys = instance();
    if (keys.m_box == m_box) keys.closed();  // gone without being hidden
    keys.watch(m_outer);                     // a box that opened this one is still open
}

BoxClosingKeys::BoxClosingKeys(QObject* parent) : QObject(parent) {}

BoxClosingKeys& BoxClosingKeys::instance() {
    // Goes with the application; a later call (a new application in tests) makes a new one.
    if (!program()) program() = new BoxClosingKeys(qApp);
    return *program();
}

void BoxClosingKeys::watch(QWidget* box) {
    m_box = box;
    m_closing = Press();
    listen(m_box || m_run.key != 0);
}

// From the moment the box hides, the key that closed it is dropped while its presses follow
// quickly: keys typed meanwhile may reach the window behind before the box's loop has ended.
void BoxClosingKeys::closed() {
    m_run = m_closing.time != 0 ? m_closing : Press();
    m_box = nullptr;
    m_closing = Press();
    listen(m_run.key != 0);
}

void BoxClosingKeys::listen(bool on) {
    if (on == m_listening) return;
    m_listening = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool BoxClosingKeys::continuesRun(const Press& press) const {
    if (m_run.key == 0 || press.key != m_run.key || press.time == 0) return false;
    // Times wrap around with the window system's 32-bit clock.
    const quint32 gap = static_cast<quint32>(press.time - m_run.time);
    const auto interval =
        static_cast<quint32>(QGuiApplication::styleHints()->keyboardInputInterval());
    return gap < interval;
}

bool BoxClosingKeys::inBox(QObject* watched) const {
    if (!m_box || !watched->isWidgetType()) return false;
    const QWidget* w = static_cast<QWidget*>(watched);
    return w == m_box || m_box->isAncestorOf(w);
}

bool BoxClosingKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Press press{key->key(), key->timestamp()};
            if (continuesRun(press)) {
                m_run.time = press.time;
                return true;
            }
            m_run = Press();
            if (inBox(watched)) m_closing = press;
            listen(m_box || m_run.key != 0);
            return false;
        }
        case QEvent::KeyRelease:
            // The releases of the dropped presses, and of the one that closed the box.
            return m_run.key != 0 && static_cast<QKeyEvent*>(event)->key() == m_run.key;
        case QEvent::Hide:
            if (watched == m_box && m_box) closed();
            return false;
        case QEvent::MouseButtonPress:
            m_run = Press();
            if (inBox(watched)) m_closing = Press();
            listen(m_box || m_run.key != 0);
            return false;
        default:
            return false;
    }
}
