/*
 * Describes a grid's fixed columns as Column values, starting from the defaults in the header. The
 * factories fill in only what differs from those defaults. apply writes every column to a
 * SpreadGrid in one pass, with redrawing held off.
 */
#include "main/GridLayout.h"

#include <QString>

#include "common/ProductUnit.h"
#include "platform/SpreadGrid.h"

namespace GridLayout {

// A maxLen of 0 sets no edit length limit in apply.
Column text(double width, bool locked, int maxLen) {
    return {width, CellTypeEdit, 0, 0, locked, maxLen};
}
// The range is symmetric. For example, GridLayout::Price gives -9999999 to 9999999.
Column number(double width, double limit, bool locked) {
    return {width, CellTypeNumber, -limit, limit, locked};
}
Column date(double width, const QDate& from, const QDate& to) {
    return {width, CellTypeDate, 0, 0, false, 0, from, to};
}
Column time(double width) { return {width, CellTypeTime, 0, 0, false}; }
Column check(double width) { return {width, CellTypeCheckBox, 0, 0, false}; }
// Width 0 makes apply hide the column. Its kind and lock are still set.
Column hidden() { return {0, CellTypeEdit, 0, 0, true}; }
Column dateText(double width) {
    Column c = text(width);
    c.sample = "0000/00/00";
    return c;
}
Column code(double width) {
    Column c = text(width);
    c.code = true;
    return c;
}
Column unit(double width, bool locked) {
    Column c = text(width, locked);
    c.units = true;
    return c;
}

// Redrawing stays off until every column is set, so the grid repaints once instead of once per
// setting. Existing rows are cleared to 0.
void apply(SpreadGrid* grid, const std::vector<Column>& cols,
           const std::vector<const char*>& ownHeaders) {
    grid->setReDraw(false);
    grid->setMaxCols(static_cast<int>(cols.size()));
    grid->setMaxRows(0);
    for (int c = 1; c <= static_cast<int>(cols.size()); ++c) {
        const Column& l = cols[c - 1];
        grid->setCol(c);
        grid->setRow(-1);
        grid->setCellType(l.type);
        if (l.type == CellTypeNumber) {
            grid->setTypeNumberMin(l.min);
            grid->setTypeNumberMax(l.max);
            // Number columns show whole numbers with thousands separators.
            grid->setTypeNumberDecPlaces(0);
            grid->setTypeNumberShowSep(true);
        } else if (l.type == CellTypeDate) {
            grid->setTypeDateMin(l.dateMin);
            grid->setTypeDateMax(l.dateMax);
        } else if (l.type == CellTypeEdit && l.maxLen > 0) {
            grid->setTypeMaxEditLen(l.maxLen);
        }
        grid->setLock(l.locked);
        grid->setColWidth(c, l.width);
        if (l.sample) grid->setColSample(c, QString::fromUtf8(l.sample));
        if (l.code) grid->setColCode(c);
        if (l.units) ProductUnit::ShowWhole(*grid, c);
        if (l.width == 0) grid->setColHidden(true);
        // Only the first columns get a caption. Extra captions beyond the column count are
        // ignored.
        if (c <= static_cast<int>(ownHeaders.size()))
            grid->SetText(c, 0, QString::fromUtf8(ownHeaders[c - 1]));
    }
    grid->setReDraw(true);
}

}  // namespace GridLayout
