#include "common/MainWindowShell.h"

#include "common/FocusColours.h"
#include "common/FormLock.h"
#include "common/frm_End.h"
#include "platform/MsgBox.h"

void MainWindowShell::HandOverClick(QWidget* button) {
    FocusColours::Leave(button, ReferenceColour());
    setEnabled(false);
    if (UpdateChk(CurrentTab()) == vbCancel) {
        setEnabled(true);
        FocusAfterCancel(CurrentTab(), false);
        return;
    }
    HandingOver() = true;
    Unload();
}

void MainWindowShell::Form_Unload(bool& Cancel) {
    FormLock();
    FocusColours::Leave(EndButton(), ReferenceColour());
    const int page = CurrentTab();
    const short r = UpdateChk(page);
    if (r == vbCancel) {
        Cancel = true;
        setEnabled(true);
        HandingOver() = false;
        FocusAfterCancel(page, true);
        FormUnlock();
        return;
    }
    if (!HandingOver() && !frm_End::ShowModal(this)) {
        Cancel = true;
        setEnabled(true);
        if (r == vbNo) ShowPageAgain(page);
        EndButton()->setFocus();
        FormUnlock();
        return;
    }
    repaint();
    EndProgram();
    FormUnlock();
}
