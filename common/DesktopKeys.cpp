#include "common/DesktopKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace {

bool isEnter(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == 0;
}

bool inGrid(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p)) return true;
    return false;
}

// A text box of a form (not a grid's cell editor).
QLineEdit* formBox(QObject* o) {
    auto* box = qobject_cast<QLineEdit*>(o);
    return box && !inGrid(box) ? box : nullptr;
}

// Ctrl+A, Ctrl+C, Ctrl+X, Home and End (with or without Shift) done at once; false for other
// keys. Cutting only removes text, as Backspace does, which every filter lets through.
bool editKey(QLineEdit* box, const QKeyEvent* key) {
    if (key->matches(QKeySequence::SelectAll)) {
        box->selectAll();
        return true;
    }
    if (key->matches(QKeySequence::Copy)) {
        box->copy();
        return true;
    }
    if (key->matches(QKeySequence::Cut) && !box->isReadOnly()) {
        box->cut();
        return true;
    }
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((mods & ~Qt::ShiftModifier) != 0) return false;
    const bool mark = mods & Qt::ShiftModifier;
    if (key->key() == Qt::Key_Home) {
        box->home(mark);
        return true;
    }
    if (key->key() == Qt::Key_End) {
        box->end(mark);
        return true;
    }
    return false;
}

}  // namespace

// Watches for good, though it acts only while an Enter goes to a button: a filter installed
// while an event passes the application's filters makes Qt hand that event to the filters
// before it once more (the main window's key preview saw the Enter that a box's button took,
// and the code box's Enter that had opened the box looked its code up again).
DesktopKeys::DesktopKeys(QApplication* app) : QObject(app), m_app(app) {
    app->installEventFilter(this);
}

bool DesktopKeys::notify(QObject* receiver, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (auto* box = formBox(receiver); box && editKey(box, key)) return true;
            auto* button = qobject_cast<QAbstractButton*>(receiver);
            if (button && isEnter(key) && button->isEnabled() && !inGrid(button))
                return deliverEnter(button, key);
            break;
        }
        case QEvent::WindowActivate:
            noteActivation(receiver);
            break;
        case QEvent::FocusIn:
            if (auto* box = formBox(receiver)) return deliverFocusIn(box, event);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            if (auto* box = formBox(receiver)) return deliverMouse(box, event);
            break;
        default:
            break;
    }
    return deliver(receiver, event);
}

bool DesktopKeys::deliver(QObject* receiver, QEvent* event) {
    return m_app->QApplication::notify(receiver, event);
}

// The button and its filters see the key first. What they let go travels up to the parents;
// the first parent it reaches is where the button is pressed instead (a dialog would press its
// default button there).
bool DesktopKeys::deliverEnter(QAbstractButton* button, QKeyEvent* key) {
    const Enter outer = m_enter;
    m_enter = {key, button, false};
    const bool handled = deliver(button, key);
    const bool pressed = m_enter.pressed;
    m_enter = outer;
    return handled || pressed;
}

bool DesktopKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event != m_enter.event || watched == m_enter.button || m_enter.pressed) return false;
    m_enter.pressed = true;
    event->accept();
    QPointer<QAbstractButton> button = m_enter.button;
    if (button && button->isEnabled()) button->click();
    return true;
}

// A window that takes the keyboard back from a message box enters the control it gives the
// focus: the box named what to correct there. The window is active again only once the box
// has gone, so the control that its caller focused meanwhile gets the focus by this activation.
void DesktopKeys::noteActivation(QObject* receiver) {
    auto* window = qobject_cast<QWidget*>(receiver);
    if (!window || !window->isWindow()) return;
    if (qobject_cast<QMessageBox*>(window)) {
        m_boxWasActive = true;
        return;
    }
    if (!m_boxWasActive) return;
    m_boxWasActive = false;
    m_backFromBox = true;
    // The focus follows the activation within the same dispatch; later focus changes are the
    // user's or the program's own.
    QTimer::singleShot(0, this, [this] { m_backFromBox = false; });
}

bool DesktopKeys::deliverFocusIn(QLineEdit* box, QEvent* event) {
    QPointer<QLineEdit> guard = box;
    Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    bool handled = false;
    if (reason == Qt::ActiveWindowFocusReason && m_backFromBox) {
        // Every form's own focus rules take it as the entry it is.
        QFocusEvent entry(QEvent::FocusIn, Qt::OtherFocusReason);
        handled = deliver(box, &entry);
        event->setAccepted(entry.isAccepted());
        reason = Qt::OtherFocusReason;
    } else {
        handled = deliver(box, event);
    }
    if (!guard) return handled;
    // Coming back from a menu or another window is no entry: the user's selection stays, so a
    // context menu's cut or delete acts on what was selected.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return handled;
    box->selectAll();
    if (reason == Qt::MouseFocusReason) m_clickedBox = box;
    return handled;
}

// The press of the click that gave the focus places the cursor; the whole text is selected
// again once the press and once the release have been handled.
bool DesktopKeys::deliverMouse(QLineEdit* box, QEvent* event) {
    QPointer<QLineEdit> guard = box;
    const bool handled = deliver(box, event);
    if (!guard || box != m_clickedBox) return handled;
    box->selectAll();
    if (event->type() == QEvent::MouseButtonRelease) m_clickedBox.clear();
    return handled;
}
