#pragma once

#include <QColor>
#include <QList>

class QAbstractButton;
class QWidget;

// The focus colours the forms give their controls, one rule for every program: only the
// control with the focus is cyan. On leaving, a text box turns white, a button or option
// button takes the reference colour (the normal button face), and a check box shows its
// state. Grids paint their own rows.
namespace FocusColours {

const QColor& Cyan();    // RGB 0, 255, 255
const QColor& Yellow();  // RGB 255, 255, 0

// The control has taken the focus.
void Enter(QWidget* control);
// The control has lost the focus.
void Leave(QWidget* control, const QColor& reference);

// A control's background (its face and the area around it), whatever its kind.
void PaintBack(QWidget* control, const QColor& colour);
// A control's text colour.
void PaintText(QWidget* control, const QColor& colour);

// A check box off the focus: ticked, yellow back, red text, 12 pt; clear, the reference
// colour, black text, 11 pt.
void ShowCheckState(QAbstractButton* box, const QColor& reference);
// An option's text by choice: the chosen one red at 12 pt, the other black at 11 pt.
void ShowChoice(QAbstractButton* option, bool chosen);
// Gives a form's controls the focus look of dialogs, where options and check boxes show only
// the focus, not their state: while a control has the focus a text box, button, option button
// or check box is cyan and a list (drop-down or not) shows a focus frame around it, empty or not
// (its own colours are kept); on
// leaving, a text box turns white and the others show the form's background again, as they
// did before they had the focus.
// With `selectText` a box selects its whole text when the focus moves into it (by Enter, Tab,
// code or a click; not on coming back from a menu or another window). The look stays while a
// popup or another window has the keyboard, as the focus does.
void Follow(QWidget* form, const QList<QWidget*>& controls, bool selectText = false);

// Fixes a check box or option at the size its largest look (12 pt) needs, so that a change
// of look never moves it or its neighbours.
void KeepSize(QAbstractButton* box);

}  // namespace FocusColours
