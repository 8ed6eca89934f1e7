#pragma once

// What the key tests share: waiting for events, keys sent to the focused widget as the
// reader's keystrokes go, and the check that Tab and Esc leave a box whatever guards it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

namespace keytest {

// Lets events run until `done` holds or `ms` have passed; whether it holds.
template <typename Pred>
bool pumpUntil(Pred done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Gives `w` the focus and waits until it has it.
inline bool focusOn(QWidget* w) {
    w->setFocus();
    return pumpUntil([w] { return w->hasFocus(); });
}

// One key press to the widget that has the focus.
inline void pressKey(int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent event(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
}

// `box` of the shown `dialog` holds `full`, as many characters as it takes, with nothing
// selected: Tab still moves the focus to `next`, and Esc there closes the dialog.
inline void expectTabAndEscLeave(QDialog& dialog, QLineEdit* box, const QString& full,
                                 QWidget* next) {
    QApplication::setActiveWindow(&dialog);
    for (int key : {Qt::Key_Tab, Qt::Key_Escape}) {
        ASSERT_TRUE(focusOn(box));
        box->setText(full);
        box->deselect();
        pressKey(key, Qt::NoModifier,
                 key == Qt::Key_Tab ? QStringLiteral("\t") : QStringLiteral("\x1b"));
        EXPECT_EQ(box->text(), full);
        if (key == Qt::Key_Tab) {
            EXPECT_EQ(QApplication::focusWidget(), next) << "Tab moves on";
        }
    }
    EXPECT_FALSE(dialog.isVisible()) << "Esc closes the dialog";
}

}  // namespace keytest
