/*
 * Thin wrappers the pages print through: Labels passes the label mark to frm_PriCheck through its
 * static g_PrtCode, then prints the grid, and KinouSheet runs the sheet dialog modally.
 */
#include "master/MasterPrint.h"

#include "common/frmPriCheck_Kinou.h"
#include "common/frm_PriCheck.h"
#include "master/MasterMain.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"

namespace MasterPrint {

void Labels(int labelContext, SpreadGrid* grid, int printCol, const QString& prtCode) {
    // Set before the print call because the mark reaches the printer through this shared static,
    // not as an argument.
    frm_PriCheck::g_PrtCode = prtCode;
    frm_PriCheck::MstBarCodePrintOut(static_cast<short>(labelContext), grid,
                                     static_cast<short>(printCol));
}

void KinouSheet(QWidget* parent) {
    frmPriCheck_Kinou dialog(parent, &*g_ListIniFileIO);
    dialog.exec();
}

}  // namespace MasterPrint
