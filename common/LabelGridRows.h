#pragma once

#include <QList>

#include "common/LabelPlan.h"

class SpreadGrid;

// The rows of a caller's grid as the label plan sees them: code (column 1), name (column 2),
// print mark and quantity.
namespace LabelGridRows {

// Rows first..last (within the grid); with `marksOnly` a row counts as ticked when its
// mark cell reads as true (a non-zero number or the word True), else every row does.
QList<LabelPlan::Row> read(const SpreadGrid& grid, int first, int last, int markCol,
                           int quantityCol, bool marksOnly, bool withNames);

}  // namespace LabelGridRows
