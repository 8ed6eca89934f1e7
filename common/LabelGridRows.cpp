/*
 * Copies grid rows into LabelPlan::Row values, clipping the requested range to the grid and
 * deciding each row's tick from its mark cell.
 */
#include "common/LabelGridRows.h"

#include <algorithm>

#include "platform/SpreadGrid.h"

namespace {

bool truthOf(const QString& value) {
    if (value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
    const auto v = LabelPlan::number(value);
    return v && *v != 0;
}

}  // namespace

QList<LabelPlan::Row> LabelGridRows::read(const SpreadGrid& grid, int first, int last, int markCol,
                                          int quantityCol, bool marksOnly, bool withNames) {
    QList<LabelPlan::Row> rows;
    // Clamps the range to start at row 1 and end at the grid's last row. An empty range yields no
    // rows, and reserve never gets a negative size.
    const int from = std::max(1, first);
    const int to = std::min(last, grid.MaxRows());
    rows.reserve(std::max(0, to - from + 1));
    for (int r = from; r <= to; ++r) {
        LabelPlan::Row row;
        row.line = r;
        row.code = grid.GetText(1, r);
        if (withNames) row.name = grid.GetText(2, r);
        row.ticked = !marksOnly || truthOf(grid.cellValue(markCol, r));
        // Column 0 means no quantity column, so the quantity stays "".
        if (quantityCol != 0) row.quantity = grid.GetText(quantityCol, r);
        rows.append(std::move(row));
    }
    return rows;
}
