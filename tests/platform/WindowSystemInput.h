#pragma once

// Clicks and keys as the window system hands them to a window: spontaneous, to its QWindow,
// with the programs' dispatch (LockedInput) in front, whatever the test's application object.
#include <QtTest/qtestspontaneevent.h>

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "platform/LockedInput.h"

namespace windowinput {

inline void send(QWidget& window, QEvent& event) {
    QSpontaneKeyEvent::setSpontaneous(&event);
    if (!LockedInput::takes(window.windowHandle(), &event))
        qApp->notify(window.windowHandle(), &event);
}

// A left click in the middle of `target`, a control of `window`.
inline void click(QWidget& window, QWidget* target) {
    const QPointF at = target->mapTo(&window, target->rect().center());
    const QPointF global = window.mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons down =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, at, at, global, Qt::LeftButton, down, Qt::NoModifier);
        send(window, event);
    }
}

// Each character pressed and let go; Enter as '\r'.
inline void type(QWidget& window, const QString& text) {
    for (const QChar c : text) {
        const int key = c == u'\r' ? Qt::Key_Return : QKeySequence(QString(c))[0].key();
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(t, key, Qt::NoModifier, QString(c));
            send(window, event);
        }
    }
}

}  // namespace windowinput
