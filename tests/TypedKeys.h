#pragma once

// Keys as the window system hands them over when they were typed quicker than the program reads
// them: queued at once, each goes to the widget that has the focus when its turn comes, in the
// open modal dialog or else in `window` (which the window manager activates again once a dialog
// has gone). A key carries the time it was typed, as typed keys do.
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>
#include <vector>

struct TypedKey {
    Qt::Key key;
    ulong time;  // ms of the window system's clock; 0 for a key the program sends itself
};

inline void typeAhead(QWidget* window, const std::vector<TypedKey>& keys) {
    QPointer<QWidget> behind(window);
    for (const TypedKey& k : keys)
        QMetaObject::invokeMethod(
            qApp,
            [k, behind] {
                QWidget* modal = QApplication::activeModalWidget();
                QWidget* focus = modal ? modal : behind.data();
                if (!focus) return;
                const auto target = [focus] {
                    return focus->focusWidget() ? focus->focusWidget() : focus;
                };
                const QString text = k.key == Qt::Key_Return  ? QStringLiteral("\r")
                                     : k.key == Qt::Key_Space ? QStringLiteral(" ")
                                     : k.key == Qt::Key_Tab   ? QStringLiteral("\t")
                                                              : QKeySequence(k.key).toString();
                QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, text);
                press.setTimestamp(k.time);
                QApplication::sendEvent(target(), &press);
                QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier, text);
                release.setTimestamp(k.time ? k.time + 30 : 0);
                QApplication::sendEvent(target(), &release);
            },
            Qt::QueuedConnection);
}
