#pragma once

#include <QColor>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QWidget;

// What the two label dialogs do alike with their boxes: the keys a box takes, the focus
// colours, and how a stored module width is read.
namespace LabelFields {

// True when `key` must not reach `box`. A millimetre box takes digits, "-", "." (anywhere),
// Backspace, Ctrl+C and Enter; a number box what KeyChkNum passes. A box already holding
// `limit` characters takes nothing but Backspace unless some of its text is selected.
bool refuses(const QLineEdit* box, const QKeyEvent* key, bool mmBox, int limit);

// Cyan while a control has the focus; `out` when it leaves (boxes white, others the dialog's).
void paintFocus(QWidget* widget, bool in, const QColor& out);

// The module width a stored text gives: its nearest whole number when that is 1 to 20, else 3.
int storedPich(const QString& text);

}  // namespace LabelFields
