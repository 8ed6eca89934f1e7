#pragma once

// Keys for grid tests: typed by hand (marked as the window system's own, as the keyboard
// delivers them) or sent as a keystroke scan sends them.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// QEvent lets this class mark an event as the window system's own.
class QSpontaneKeyEvent {
public:
    static void mark(QEvent* e) { e->setSpontaneous(); }
};

namespace SpreadGridKeys {

// A key to the focused widget.
inline void key(int k, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier,
                bool byHand = true) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    if (byHand) {  // as the window system delivers it (sendEvent would clear the mark)
        QSpontaneKeyEvent::mark(&press);
        qApp->notify(QApplication::focusWidget(), &press);
    } else {
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    QApplication::processEvents();
}

// One key a character, as the keyboard and a keystroke scan type them: a surrogate pair is
// one key.
inline void type(const QString& text, bool byHand = true) {
    for (const char32_t c : QStringView(text).toUcs4())
        key(0, QString::fromUcs4(&c, 1), Qt::NoModifier, byHand);
}

inline void enter(bool byHand = true) {
    key(Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, byHand);
}

}  // namespace SpreadGridKeys
