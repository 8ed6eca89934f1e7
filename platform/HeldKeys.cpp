#include "platform/HeldKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

namespace {

// The window system hands a key to a window first, which passes it on to its focus widget:
// that widget is where the key goes.
QObject* targetOf(QObject* receiver) {
    if (auto* window = qobject_cast<QWindow*>(receiver))
        if (QObject* focus = window->focusObject()) return focus;
    return receiver;
}

QWidget* windowOf(QObject* target) {
    if (target->isWidgetType()) return static_cast<QWidget*>(target)->window();
    if (auto* window = qobject_cast<QWindow*>(target))
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) return w;
    return nullptr;
}

// The control a key goes to: a grid's cell editor, opened by a key typed into the grid, counts
// as the grid.
QWidget* controlOf(QObject* target) {
    QWidget* w = target->isWidgetType() ? static_cast<QWidget*>(target) : windowOf(target);
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p)) return p;
    return w;
}

// Keys whose every press answers a window or presses a button.
bool actsOnce(const QKeyEvent& key, QObject* target) {
    switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        case Qt::Key_Space:
            return qobject_cast<QAbstractButton*>(target) != nullptr;
        default:
            return false;
    }
}

// A key's modifiers change its Qt key (1 and !), not its scan code.
quint64 idOf(const QKeyEvent& key) {
    if (key.nativeScanCode() != 0) return (quint64{1} << 32) | key.nativeScanCode();
    return static_cast<quint32>(key.key());
}

}  // namespace

bool HeldKeys::drops(QObject* receiver, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::KeyRelease:
            break;
        case QEvent::ApplicationDeactivate:
            // Another program has the keyboard: what it sees go down is not ours.
            forget();
            return false;
        default:
            return false;
    }
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (key.timestamp() == 0) return false;  // sent by the program itself
    Hold& hold = m_holds[idOf(key)];
    QObject* target = targetOf(receiver);
    return event->type() == QEvent::KeyRelease ? release(hold, target, key)
                                               : press(hold, target, key);
}

bool HeldKeys::press(Hold& hold, QObject* target, const QKeyEvent& key) {
    const ulong time = key.timestamp();
    // The same press on its way from the window to its focus widget, or after its override.
    if (!hold.up && time == hold.pressed) return hold.pressDropped;
    const bool paired = hold.up && time == hold.released;
    // Qt goes on marking the presses of a key it last saw repeat until it sees that key
    // released: let go in another program, the key's next press here comes marked. A marked
    // press with no release before it, of a hold this program no longer has, is a new press.
    const bool repeat = key.isAutoRepeat() && (hold.up || hold.ours);
    bool drop = false;
    if (!repeat && !paired) {
        hold.ours = true;
        hold.window = windowOf(target);
        hold.control = controlOf(target);
    } else {
        // A repeat goes on from a press seen here, and from nothing else in between.
        hold.ours = hold.ours && (paired || !hold.up);
        drop = !hold.ours || elsewhere(hold, target) || actsOnce(key, target);
    }
    hold.up = false;
    hold.pressed = time;
    hold.pressDropped = drop;
    return drop;
}

bool HeldKeys::release(Hold& hold, QObject* target, const QKeyEvent& key) {
    const ulong time = key.timestamp();
    if (hold.up && time == hold.released) return hold.releaseDropped;
    // Two releases in a row: the key went down elsewhere since.
    if (hold.up) hold.ours = false;
    const bool drop =
        !hold.ours || elsewhere(hold, target) || (key.isAutoRepeat() && actsOnce(key, target));
    hold.up = true;
    hold.released = time;
    hold.releaseDropped = drop;
    return drop;
}

// Somewhere else than the control the key went down in, or than its window.
bool HeldKeys::elsewhere(const Hold& hold, QObject* target) {
    return windowOf(target) != hold.window || controlOf(target) != hold.control;
}

void HeldKeys::forget() {
    for (Hold& hold : m_holds) hold.ours = false;
}
