#pragma once

class QWidget;

// Where a form's focus is, and keeping it while the form is disabled for a time. Disabling a
// form takes the focus from its controls and nothing gives it back: a dialog that is the active
// window again (after a printer's dialog, say) puts it on its first control.
namespace FormFocus {

// The control of `form` with the focus; while the form is not the active window, the one that
// gets the focus when it is again. Null when there is none.
QWidget* Control(const QWidget* form);

// Remembers Control(form) before the form is disabled.
void Keep(QWidget* form);
// Once the form is enabled again, puts the focus back on the control remembered, as on a
// return from another window (a text box keeps its caret and selection).
void GiveBack(QWidget* form);

}  // namespace FormFocus
