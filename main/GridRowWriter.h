#pragma once

#include <vector>

#include "main/GridRowData.h"

class SpreadGrid;

// Writes rows built in memory into a grid: texts, inks and back colours, with redraw off.
namespace GridRowWriter {

// Replaces every row of the grid with `rows`.
void fill(SpreadGrid& grid, const std::vector<GridRowData>& rows);
// Inserts `rows` before grid row `at` (1-based).
void insert(SpreadGrid& grid, int at, const std::vector<GridRowData>& rows);

}  // namespace GridRowWriter
