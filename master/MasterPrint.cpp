#include "master/MasterPrint.h"

#include "common/frm_PriCheck.h"

namespace MasterPrint {

void Labels(int labelContext, SpreadGrid* grid, int printCol, const QString& prtCode) {
    frm_PriCheck::g_PrtCode = prtCode;
    frm_PriCheck::MstBarCodePrintOut(static_cast<short>(labelContext), grid,
                                     static_cast<short>(printCol));
}

// The function-barcode sheet dialog joins here once it is built.
void KinouSheet(QWidget* parent) { Q_UNUSED(parent); }

}  // namespace MasterPrint
