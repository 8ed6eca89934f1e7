#pragma once

// Typed keys for tests of what a window does with keys the user types quickly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/MsgBox.h"

// How a key moves: pressed and released at once, or held down, repeating, and let go.
enum class KeyMove {
    Tap,     // press, and release 30 ms later
    Down,    // press only
    Repeat,  // a repeat of the key held down: a release and a press marked as repeats
    Up,      // release only
};

struct TypedKey {
    Qt::Key key;
    ulong time;  // ms of the window system's clock; 0 for a key the program sends itself
    KeyMove move = KeyMove::Tap;
};

// Keys as the window system hands them over when they were typed quicker than the program reads
// them: queued at once, each goes to the widget that has the focus when its turn comes, in the
// open modal dialog or else in `window` (which the window manager activates again once a dialog
// has gone). A key carries the time it was typed, as typed keys do.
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
                const bool repeat = k.move == KeyMove::Repeat;
                const auto send = [&](QEvent::Type type, ulong time) {
                    QKeyEvent key(type, k.key, Qt::NoModifier, text, repeat);
                    key.setTimestamp(time);
                    QApplication::sendEvent(target(), &key);
                };
                if (repeat) send(QEvent::KeyRelease, k.time);
                if (k.move != KeyMove::Up) send(QEvent::KeyPress, k.time);
                if (k.move == KeyMove::Tap) send(QEvent::KeyRelease, k.time ? k.time + 30 : 0);
                if (k.move == KeyMove::Up) send(QEvent::KeyRelease, k.time);
            },
            Qt::QueuedConnection);
}

// The titles of the boxes shown. The first gets `closing` typed as it opens; every later one
// closes at once (a key that opened one more would otherwise wait for an answer).
class BoxTitles {
public:
    BoxTitles(QWidget* window, TypedKey closing) {
        m_outer =
            MsgBoxSetKeeper([this, window, closing](const QString&, int, const QString& title) {
                m_titles << title;
                if (m_titles.size() == 1)
                    typeOnceUp(window, closing);
                else
                    QTimer::singleShot(0, qApp, [] {
                        if (QWidget* box = QApplication::activeModalWidget()) box->close();
                    });
                return false;
            });
    }
    ~BoxTitles() { MsgBoxSetKeeper(std::move(m_outer)); }
    const QStringList& titles() const { return m_titles; }

private:
    // Typed once the box is up: keys made before it opens belong to the window behind it, which
    // takes them after the box.
    static void typeOnceUp(QWidget* window, TypedKey key, int tries = 1000) {
        QTimer::singleShot(tries == 1000 ? 0 : 10, qApp, [window, key, tries] {
            if (QApplication::activeModalWidget() || tries == 0)
                typeAhead(window, {key});
            else
                typeOnceUp(window, key, tries - 1);
        });
    }

    QStringList m_titles;
    MsgBoxKeeper m_outer;
};

// Runs until `window` is enabled again and every queued key has gone out; the window is then the
// active one with its focus control, as the window manager makes it once a box has gone.
inline void settleWindow(QWidget& window) {
    bool drained = false;
    QMetaObject::invokeMethod(
        qApp, [&drained] { drained = true; }, Qt::QueuedConnection);
    QElapsedTimer spent;
    spent.start();
    while ((!drained || !window.isEnabled()) && spent.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(window.isEnabled());
    QApplication::setActiveWindow(&window);
    if (!QApplication::focusWidget() && window.focusWidget()) window.focusWidget()->setFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
}

// Runs `scan`, whose box is closed by Enter typed at `time`, then two more presses 150 ms apart
// that land once the window takes keys again; the titles of the boxes shown.
inline QStringList closedByTriplePress(QWidget& window, ulong time,
                                       const std::function<void()>& scan) {
    BoxTitles boxes(&window, {Qt::Key_Return, time});
    scan();
    settleWindow(window);
    typeAhead(&window, {{Qt::Key_Return, time + 150}, {Qt::Key_Return, time + 300}});
    settleWindow(window);
    settleWindow(window);  // a box the keys opened has closed
    return boxes.titles();
}
