#pragma once

#include <QString>

class CLabeljetCtrl;
class QKeyEvent;
class QLineEdit;
class QWidget;
class ScanConsumer;

// What the two label dialogs do alike with their boxes: the keys a box takes and how a stored
// module width is read; and their busy state while they print.
namespace LabelFields {

// True when `key` must not reach `box`. A millimetre box takes digits, "-", "." (anywhere),
// Backspace, Ctrl+C and Enter; a number box what KeyChkNum passes. A box already holding
// `limit` characters takes nothing but Backspace unless some of its text is selected.
bool refuses(const QLineEdit* box, const QKeyEvent* key, bool mmBox, int limit);

// The module width a stored text gives: its nearest whole number when that is 1 to 20, else 3.
int storedPich(const QString& text);

// The busy state of a dialog while it prints: disabled, no scans, the hourglass; its end gives
// the focus back to the control that had it. Opening the printer (the setup dialog preset to
// `orientation`) ends it again unless a printer is ready.
void beginPrinting(QWidget* dialog, ScanConsumer& scans);
void endPrinting(QWidget* dialog, ScanConsumer& scans, bool scanning);
bool openPrinter(CLabeljetCtrl& ctl, long orientation, QWidget* dialog, ScanConsumer& scans,
                 bool scanning);

// The box for a printer that failed on the way: nothing was printed.
void printerFailedBox(const QString& error);

}  // namespace LabelFields
