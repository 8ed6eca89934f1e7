// The file-management button of the main window.
#include <QPushButton>

#include "master/frmMaster.h"
#include "platform/MsgBox.h"

void frmMaster::CmdBkUp_Click() {
    setEnabled(false);
    ButtonLostFocus(CmdBkUp);
    if (UpdateChk(CurrentPage()) == vbCancel) {
        setEnabled(true);
        return;
    }
    // The backup dialog and the reopening of the database after it come with file management.
    setEnabled(true);
    CmdBkUp->setFocus();
}
