#pragma once

#include <QString>

class QWidget;
class SpreadGrid;

// What the pages print: barcode labels of the ticked rows of a list page, and the sheet of
// function barcodes. The caller disables its window around the call and enables it after.
namespace MasterPrint {

// Labels of `grid`'s rows ticked in `printCol`, for label context `labelContext`; each code is
// printed between two `prtCode` marks (none for products).
void Labels(int labelContext, SpreadGrid* grid, int printCol, const QString& prtCode);

// The function-barcode sheet dialog.
void KinouSheet(QWidget* parent);

}  // namespace MasterPrint
