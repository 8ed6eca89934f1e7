#include "common/KeyFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

#include "common/Check_Csv.h"

KeyFilter::KeyFilter(QWidget* box, Check check) : QObject(box), m_check(check) {}

KeyFilter* KeyFilter::install(QWidget* box, Check check) {
    auto* filter = new KeyFilter(box, check);
    box->installEventFilter(filter);
    return filter;
}

bool KeyFilter::refusesInput(QObject* box, QEvent* event, Check check) {
    if (event->type() != QEvent::InputMethod) return false;
    const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
    for (const QChar c : text) {
        short code = static_cast<short>(c.unicode());
        if (check(code) == 0) {
            // Refused whole; an empty event ends the composition the box may still show.
            QInputMethodEvent cleared;
            QCoreApplication::sendEvent(box, &cleared);
            return true;
        }
    }
    return false;
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod) return refusesInput(watched, event, m_check);
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    short code = KeyAsciiOf(static_cast<QKeyEvent*>(event));
    if (code == 0) return false;  // types nothing: arrows, Delete, Tab, Esc
    return m_check(code) == 0;    // refused: swallowed
}
