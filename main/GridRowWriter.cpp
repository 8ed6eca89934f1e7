/*
 * Writes rows built in memory into a SpreadGrid, either replacing every row or inserting a block
 * before a 1-based row. Both entry points turn redraw off, reshape the row count so the target
 * rows start blank, hand each row to writeRow, then restore the caller's redraw state. writeRow
 * sets texts, and paints only inks and back colours that differ from a blank row's black on white.
 */
#include "main/GridRowWriter.h"

#include "platform/SpreadGrid.h"
#include "platform/SpreadGridConst.h"

namespace {

// Rows are always fresh here: black text on white is what they have already, so only other
// colours are painted.
void writeRow(SpreadGrid& grid, int r, const GridRowData& row) {
    // Cells beyond the grid's width are skipped: a 20-cell row in a 14-column grid writes columns
    // 1 to 14.
    const int cols = std::min(row.cols(), grid.MaxCols());
    for (int c = 1; c <= cols; ++c) {
        if (!row.text(c).isEmpty()) grid.SetText(c, r, row.text(c));
        const GridRowData::Ink ink = row.ink(c);
        if (ink == GridRowData::Ink::Default || ink == GridRowData::Ink::Black) continue;
        grid.setCol(c);
        grid.setRow(r);
        // Red ink paints pure red; any other coloured ink paints purple, and both are made bold.
        grid.setForeColor(ink == GridRowData::Ink::Red ? QColor(255, 0, 0) : QColor(192, 0, 192));
        grid.setFontBold(true);
    }
    if (row.back.isValid() && row.back != QColor(255, 255, 255)) {
        grid.setBlockMode(true);
        grid.setCol(1);
        grid.setCol2(grid.MaxCols());
        grid.setRow(r);
        grid.setRow2(r);
        grid.setBackColor(row.back);
        grid.setBlockMode(false);
    }
}

}  // namespace

namespace GridRowWriter {

void fill(SpreadGrid& grid, const std::vector<GridRowData>& rows) {
    const bool redraw = grid.ReDraw();
    grid.setReDraw(false);
    // Shrinking to zero first discards the old rows, so each row written afterwards is a fresh
    // one, as writeRow assumes.
    grid.setMaxRows(0);
    grid.setMaxRows(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) writeRow(grid, static_cast<int>(i) + 1, rows[i]);
    grid.setReDraw(redraw);
}

void insert(SpreadGrid& grid, int at, const std::vector<GridRowData>& rows) {
    const bool redraw = grid.ReDraw();
    grid.setReDraw(false);
    const int n = static_cast<int>(rows.size());
    grid.setMaxRows(grid.MaxRows() + n);  // the insert keeps the count: room first
    grid.setBlockMode(true);
    grid.setCol(1);
    grid.setCol2(grid.MaxCols());
    grid.setRow(at);
    grid.setRow2(at + n - 1);
    grid.setAction(ActionInsertRow);
    grid.setBlockMode(false);
    for (int i = 0; i < n; ++i) writeRow(grid, at + i, rows[static_cast<size_t>(i)]);
    grid.setReDraw(redraw);
}

}  // namespace GridRowWriter
