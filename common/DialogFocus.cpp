#include "common/DialogFocus.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

#include "common/FormStyle.h"

DialogFocus::DialogFocus(QWidget* dialog, bool selectText)
    : QObject(dialog), m_dialog(dialog), m_selectText(selectText) {}

void DialogFocus::install(QWidget* dialog, std::initializer_list<QWidget*> widgets,
                          bool selectText) {
    auto* focus = new DialogFocus(dialog, selectText);
    for (QWidget* w : widgets) {
        if (qobject_cast<QLineEdit*>(w)) FormStyle::Paint(w, QPalette::Base, Qt::white);
        w->installEventFilter(focus);
    }
}

bool DialogFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    const bool in = type == QEvent::FocusIn;
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        FormStyle::Paint(box, QPalette::Base, in ? FormStyle::FocusColour() : Qt::white);
        if (in && m_selectText) {
            box->selectAll();
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    } else {
        FormStyle::Paint(
            widget, QPalette::Button,
            in ? FormStyle::FocusColour() : m_dialog->palette().color(QPalette::Window));
    }
    return false;
}
