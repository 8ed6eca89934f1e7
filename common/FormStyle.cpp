/*
 * Holds the screens' shared focus and current-row colours, a palette change for one colour role,
 * and a button press from code that emits clicked just as a user's click would.
 */
#include "common/FormStyle.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QWidget>

namespace FormStyle {

const QColor& FocusColour() {
    static const QColor colour(0, 255, 255);
    return colour;
}

const QColor& CurrentRowColour() {
    static const QColor colour(192, 192, 192);
    return colour;
}

void Paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(role, colour);
    widget->setPalette(p);
}

void Press(QAbstractButton* button) {
    if (button->isCheckable()) {
        // A radio button only ever turns on when pressed; any other checkable button flips its
        // state.
        if (qobject_cast<QRadioButton*>(button))
            button->setChecked(true);
        else
            button->setChecked(!button->isChecked());
    }
    emit button->clicked(button->isChecked());
}

}  // namespace FormStyle
