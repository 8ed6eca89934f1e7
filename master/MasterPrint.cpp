#include "master/MasterPrint.h"

namespace MasterPrint {

// Label printing joins here once its dialog is built.
void Labels(int labelContext, SpreadGrid* grid, int printCol, const QString& prtCode) {
    Q_UNUSED(labelContext);
    Q_UNUSED(grid);
    Q_UNUSED(printCol);
    Q_UNUSED(prtCode);
}

void KinouSheet(QWidget* parent) { Q_UNUSED(parent); }

}  // namespace MasterPrint
