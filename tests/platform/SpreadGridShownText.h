#pragma once

// Whether a grid cell shows its whole text: the cell as the grid paints it on screen against
// the same text painted with room to spare, by the width of their ink. A number cut at its
// left loses ink there (its leading digits, its minus sign), so the widths differ.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include "platform/SpreadGrid.h"
#include "platform/SpreadGridDelegate.h"
#include "tests/TextWidth.h"

namespace SpreadGridShownText {

// Columns of `image` holding a pixel other than `back`: first and last, or -1, -1.
inline std::pair<int, int> inkColumns(const QImage& image, QRgb back) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

inline QFont cellFont(const SpreadGrid& grid, const QModelIndex& index) {
    QFont f = grid.font();
    if (index.data(SpreadGrid::BoldRole).toBool()) f.setBold(true);
    return f;
}

// The room a cell needs for `text`: the text in the cell's font, its margins and the grid line.
inline int neededWidth(const SpreadGrid& grid, int col, int row) {
    const QModelIndex i = grid.model()->index(row - 1, col - 1);
    return TextWidth(cellFont(grid, i), grid.GetText(col, row)) +
           2 * SpreadGridDelegate::textMargin(&grid) + (grid.showGrid() ? 1 : 0);
}

// The grid must be shown; the cell is scrolled into view and must not be the active one (its
// focus frame would add ink).
inline testing::AssertionResult showsWhole(SpreadGrid& grid, int col, int row) {
    const QModelIndex i = grid.model()->index(row - 1, col - 1);
    const QString text = grid.GetText(col, row);
    if (text.isEmpty()) return testing::AssertionFailure() << "the cell is empty";
    QApplication::processEvents();  // a fill lays out its rows late
    grid.scrollTo(i);
    QApplication::processEvents();
    const QRect cell = grid.visualRect(i);
    if (!grid.viewport()->rect().contains(cell))
        return testing::AssertionFailure() << "the cell is not in view";
    const QRgb back = i.data(Qt::BackgroundRole).value<QBrush>().color().rgb();
    const QImage shown = grid.viewport()->grab(cell).toImage();
    const auto [first, last] = inkColumns(shown, back);

    QImage whole(cell.width() + 2000, cell.height(), QImage::Format_RGB32);
    whole.fill(back);
    {
        QPainter p(&whole);
        p.setFont(cellFont(grid, i));
        p.setPen(Qt::black);
        p.drawText(whole.rect(), Qt::AlignCenter, text);
    }
    const auto [wFirst, wLast] = inkColumns(whole, back);
    const int shownInk = first < 0 ? 0 : last - first + 1;
    const int wholeInk = wLast - wFirst + 1;
    if (first > 0 && std::abs(shownInk - wholeInk) <= 1) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "\"" << text.toStdString() << "\" in a cell " << cell.width() << " px wide: ink "
           << shownInk << " px from x=" << first << ", the whole text's ink " << wholeInk << " px";
}

// Both checks at once: the column leaves the room the text needs, and the screen shows it all.
inline testing::AssertionResult fitsItsColumn(SpreadGrid& grid, int col, int row) {
    const int need = neededWidth(grid, col, row);
    if (grid.columnWidth(col - 1) < need)
        return testing::AssertionFailure()
               << "column " << col << " is " << grid.columnWidth(col - 1) << " px wide, \""
               << grid.GetText(col, row).toStdString() << "\" needs " << need;
    return showsWhole(grid, col, row);
}

// The same for a cell that must show `text`.
inline testing::AssertionResult fitsItsColumn(SpreadGrid& grid, int col, int row,
                                              const QString& text) {
    if (grid.GetText(col, row) != text)
        return testing::AssertionFailure()
               << "the cell shows \"" << grid.GetText(col, row).toStdString() << "\", not \""
               << text.toStdString() << "\"";
    return fitsItsColumn(grid, col, row);
}

}  // namespace SpreadGridShownText
