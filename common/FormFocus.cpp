/*
 * Keeps a form's focused control in a named child object of the form between Keep and GiveBack.
 * The QPointer inside goes null if that control is deleted meanwhile.
 */
#include "common/FormFocus.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace FormFocus {

namespace {

// The control a form keeps, as a child of the form: it goes with the form.
class Kept : public QObject {
public:
    static constexpr const char* Name = "FormFocusKept";
    Kept(QWidget* form, QWidget* control) : QObject(form), control(control) {
        setObjectName(QLatin1String(Name));
    }
    QPointer<QWidget> control;
};

Kept* keptOf(const QWidget* form) {
    return static_cast<Kept*>(
        form->findChild<QObject*>(QLatin1String(Kept::Name), Qt::FindDirectChildrenOnly));
}

}  // namespace

QWidget* Control(const QWidget* form) {
    QWidget* focus = QApplication::focusWidget();
    // Falls back to the form's own remembered focus widget when the application's focus lies
    // outside the form, as in another window.
    if (focus == nullptr || !form->isAncestorOf(focus)) focus = form->focusWidget();
    return focus != nullptr && form->isAncestorOf(focus) ? focus : nullptr;
}

void Keep(QWidget* form) {
    delete keptOf(form);
    new Kept(form, Control(form));
}

void GiveBack(QWidget* form) {
    Kept* kept = keptOf(form);
    if (kept == nullptr) return;
    QWidget* control = kept->control;
    // The record is dropped before any check, so a second GiveBack does nothing.
    delete kept;
    if (control == nullptr || !form->isEnabled() || !control->isVisible() || !control->isEnabled())
        return;
    control->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace FormFocus
