#pragma once

// Whether a form's grid shows all its columns at the form's size: filled with values as wide
// as their columns' own widths hold, with rows enough for a vertical scroll bar, nothing
// stands behind the right edge and no horizontal scroll bar is needed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

#include "platform/SpreadGrid.h"

namespace SpreadGridDesignFit {

// The widest number of '8's that its column shows in its own width.
inline QString designNumber(SpreadGrid& g, int col) {
    g.setCol(col);
    g.setRow(1);
    const int own = g.columnWidth(col - 1);
    QString fits = QStringLiteral("8");
    for (int digits = 1; digits <= 14; ++digits) {
        QString plain(digits, QLatin1Char('8'));
        if (plain.toDouble() > g.TypeNumberMax()) break;
        g.SetText(col, 1, plain);
        if (g.columnWidth(col - 1) > own) break;
        fits = plain;
    }
    g.SetText(col, 1, fits);
    return fits;
}

inline void fillDesignValues(SpreadGrid& g, int rows) {
    g.setMaxRows(rows);
    QStringList values;
    for (int col = 1; col <= g.MaxCols(); ++col) {
        const int type = g.formatAt(col, 1).type;
        values << (type == CellTypeNumber     ? designNumber(g, col)
                   : type == CellTypeCheckBox ? QStringLiteral("1")
                                              : QStringLiteral("x"));
    }
    g.setReDraw(false);
    for (int row = 1; row <= rows; ++row) g.SetRowText(row, values);
    g.setReDraw(true);
    QApplication::processEvents();
}

// The design's width of the grid's columns in pixels, in design characters.
inline double designWidth(const SpreadGrid& g) {
    double chars = 0;
    for (int col = 1; col <= g.MaxCols(); ++col)
        if (!g.isColumnHidden(col - 1)) chars += g.ColWidth(col);
    return chars * g.designCharWidth();
}

inline testing::AssertionResult showsAllColumns(SpreadGrid& g, bool withScrollBar = true) {
    QApplication::processEvents();
    if (g.verticalScrollBar()->isVisible() != withScrollBar)
        return testing::AssertionFailure()
               << "the vertical scroll bar should " << (withScrollBar ? "show" : "not show");
    int last = 0;
    for (int col = 1; col <= g.MaxCols(); ++col)
        if (!g.isColumnHidden(col - 1))
            last = std::max(last, g.columnViewportPosition(col - 1) + g.columnWidth(col - 1));
    if (g.horizontalScrollBar()->maximum() == 0 && last <= g.viewport()->width())
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "columns end at " << last << " px in a viewport " << g.viewport()->width()
           << " px wide (design " << designWidth(g) << " px, a character " << g.designCharWidth()
           << " px)";
}

}  // namespace SpreadGridDesignFit
