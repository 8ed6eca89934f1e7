#pragma once

#include <QColor>
#include <QPalette>

class QAbstractButton;
class QWidget;

// The screens' one style: the control with the focus turns cyan and gets its colour back on
// leaving; the current grid row is grey. And pressing a control from code, as the function
// letters of the reader do.
namespace FormStyle {

const QColor& FocusColour();       // RGB 0, 255, 255
const QColor& CurrentRowColour();  // RGB 192, 192, 192

// Sets one colour role of a widget's palette.
void Paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour);

// Pressing a button (or choosing an option, ticking a box) from code: what a click runs,
// whatever the control's state, like setting the control's value from code.
void Press(QAbstractButton* button);

}  // namespace FormStyle
