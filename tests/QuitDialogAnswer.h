#pragma once

#include <QApplication>
#include <QTimer>

#include "common/frm_End.h"

// Answers the quit dialog by its reader letter as soon as it is open ("P" end, "T" back).
inline void answerQuitDialog(const QString& letter) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, letter] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<frm_End*>(w);
            if (d && d->isVisible()) {
                timer->stop();
                timer->deleteLater();
                d->BarEtc(letter);
                return;
            }
        }
    });
    timer->start();
}
