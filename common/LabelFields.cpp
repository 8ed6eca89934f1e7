/*
 * Shared helpers for the label dialogs: key checks for their input boxes, reading a stored module
 * width, and switching a dialog into and out of its printing state around opening the printer.
 */
#include "common/LabelFields.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "common/Check_Csv.h"
#include "common/FormFocus.h"
#include "common/LabelPlan.h"
#include "labeljet/CLabeljetCtrl.h"
#include "platform/MsgBox.h"
#include "platform/ScanConsumer.h"

namespace LabelFields {

bool refuses(const QLineEdit* box, const QKeyEvent* key, bool mmBox, int limit) {
    short code = KeyAsciiOf(key);
    if (code == 0) return false;  // keys that type nothing (arrows, Delete)
    if (mmBox) {
        const bool ok = (code >= '0' && code <= '9') || code == '-' || code == '.' || code == 8 ||
                        code == 3 || code == 13;
        if (!ok) return true;
    } else if (KeyChkNum(code) == 0) {
        return true;
    }
    // Enter (13) and Ctrl+C (3) also count against the limit. With limit 6 and six unselected
    // characters, Enter is refused but Backspace passes.
    return code != 8 && !box->hasSelectedText() && box->text().size() >= limit;
}

int storedPich(const QString& text) {
    const auto p = LabelPlan::whole(text);
    // Rounds a half to the even neighbour: "2.5" gives 2, "21" or "abc" gives 3.
    return p && *p >= 1 && *p <= 20 ? static_cast<int>(*p) : 3;
}

void beginPrinting(QWidget* dialog, ScanConsumer& scans) {
    FormFocus::Keep(dialog);
    dialog->setEnabled(false);
    scans.setScanning(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Undoes beginPrinting step by step in reverse order; `scanning` restores the scan state from
// before.
void endPrinting(QWidget* dialog, ScanConsumer& scans, bool scanning) {
    QApplication::restoreOverrideCursor();
    scans.setScanning(scanning);
    dialog->setEnabled(true);
    FormFocus::GiveBack(dialog);
}

bool openPrinter(CLabeljetCtrl& ctl, long orientation, QWidget* dialog, ScanConsumer& scans,
                 bool scanning) {
    beginPrinting(dialog, scans);
    ctl.setOrientation(orientation);
    long hdc = 0;
    // Only a return of 1 counts as a ready printer. On failure the printing state is undone here,
    // so the caller ends it only after success.
    if (ctl.SetPrtHdc(hdc) == 1) return true;
    endPrinting(dialog, scans, scanning);
    return false;
}

void printerFailedBox(const QString& error) {
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(QStringLiteral("プリンタで エラーが発生したため、印刷できませんでした。　　　") + crlf +
               crlf + error + crlf + crlf +
               QStringLiteral("プリンタを確認した後に、再度、印刷して下さい。"),
           vbCritical, QStringLiteral("印刷 エラー"));
}

}  // namespace LabelFields
