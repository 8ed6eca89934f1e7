#pragma once

#include <QCoreApplication>
#include <QTimer>

// A program's end asked for outside its loop leaves Qt's quit pending, and every later dialog
// of the test process would then close at once: an application loop that runs and ends clears
// it, and a quit request left queued from that loop goes too.
inline void dropPendingQuit() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
}
