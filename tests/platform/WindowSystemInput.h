#pragma once

// Clicks and keys as the window system hands them to a window: spontaneous, to its QWindow,
// with the programs' dispatch (LockedInput) in front, whatever the test's application object.
#include <QtTest/qtestspontaneevent.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/LockedInput.h"

namespace windowinput {

inline void send(QWidget& window, QEvent& event) {
    QSpontaneKeyEvent::setSpontaneous(&event);
    if (!LockedInput::takes(window.windowHandle(), &event))
        qApp->notify(window.windowHandle(), &event);
}

// A left click at `at` in `window`; a double click adds its second press and release.
inline void clickAt(QWidget& window, QPointF at, bool twice = false) {
    const QPointF global = window.mapToGlobal(at);
    std::vector<QEvent::Type> types{QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
    if (twice) types.insert(types.end(), {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
    for (QEvent::Type type : types) {
        const Qt::MouseButtons down =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, at, global, Qt::LeftButton, down, Qt::NoModifier);
        send(window, event);
    }
}

// A left click in the middle of `target`, a control of `window`.
inline void click(QWidget& window, QWidget* target) {
    clickAt(window, target->mapTo(&window, target->rect().center()));
}

// The wheel turned `notches` towards the user (down a list) at `at` in `window`.
inline void wheel(QWidget& window, QPointF at, int notches) {
    QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    send(window, event);
}

// The window manager asks `window` to close (its × or Alt+F4).
inline void closeRequest(QWidget& window) {
    QCloseEvent event;
    send(window, event);
}

// Each character pressed and let go; Enter as '\r', Tab as '\t', Esc as '\x1b'.
inline void type(QWidget& window, const QString& text) {
    for (const QChar c : text) {
        const int key = c == u'\r'     ? Qt::Key_Return
                        : c == u'\t'   ? Qt::Key_Tab
                        : c == u'\x1b' ? Qt::Key_Escape
                                       : QKeySequence(QString(c))[0].key();
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(t, key, Qt::NoModifier, QString(c));
            send(window, event);
        }
    }
}

}  // namespace windowinput
