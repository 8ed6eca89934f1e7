#pragma once

// A real message box met on the way, as on a desktop: shown (not logged), closed with its
// button `answer` (its default one when none) once it is the active window, and the keyboard then
// given back to the window the user works in, as the window manager gives it.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "tests/EnvVar.h"

namespace boxreturn {

inline bool pumpUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Runs `act`; the title of the box it opened, empty when none did.
inline QString CloseBoxOf(QWidget* window, const std::function<void()>& act,
                          QMessageBox::StandardButton answer = QMessageBox::NoButton) {
    const EnvVar shown("ORV_MSGBOX_LOG", QByteArray());
    QString title;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || QApplication::activeWindow() != box) return;
        QAbstractButton* button =
            answer == QMessageBox::NoButton ? box->defaultButton() : box->button(answer);
        if (!button) return;
        title = box->windowTitle();
        button->click();
    });
    closer.start();
    act();
    closer.stop();
    window->activateWindow();
    pumpUntil([window] { return window->isActiveWindow(); });
    QCoreApplication::processEvents();  // what the focus's arrival queued
    return title;
}

}  // namespace boxreturn
