#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "main/GridRowData.h"

class DBCtl;
class VwZaiko;

// The rows of the stock grid (page 2), built from the stock query's buffer: one product row
// per buffer row, and in the detail view its breakdown below it: receipts per price (①), the
// stock carried over from the history (②), their total, shipments per price (③), the
// consumption that makes the figures agree with the stock (④) and their total. All figures
// are exact; the pages write the rows into the grid.
class StockRows {
public:
    static constexpr int Cols = 10;
    static constexpr int KeyCol = 10;  // the product row's number in the buffer

    // Words of the breakdown labels: the receiving and shipping pages' caption words and
    // the bill-of-materials page's caption word.
    struct Labels {
        QString receiving;
        QString shipping;
        QString components;
    };

    // The statement tail of a search for `text` (a code or a pattern) with the two filters.
    static QString tail(const QString& text, bool lowOnly, bool withZero);
    // The same condition after "from ZaikoTB" with its join, for counting the rows first.
    static QString joinedWhere(const QString& text, bool lowOnly, bool withZero);

    // Product row of buffer row `n`, with the stock coloured by the minimum stock.
    static GridRowData productRow(const VwZaiko& view, int n);
    // The breakdown lines of buffer row `n`; a failed breakdown query leaves its half out.
    static std::vector<GridRowData> breakdown(DBCtl& db, int n, const Labels& labels);
    // The product row of buffer row `n`, yellow and followed by its breakdown in the detail
    // view.
    static std::vector<GridRowData> productBlock(DBCtl& db, int n, bool detail,
                                                 const Labels& labels);
    // Every buffer row in buffer order; `progress` gets each buffer row number.
    static std::vector<GridRowData> allRows(DBCtl& db, bool detail, const Labels& labels,
                                            const std::function<void(int)>& progress = {});

    // Sorts the rows of the normal view by column `col` (codes, names and units ascending,
    // the figures largest first; then code, then name). False for columns that do not sort.
    static bool sortNormal(std::vector<GridRowData>& rows, int col);
    static bool sortable(int col) { return col >= 1 && col <= Cols && col != 6 && col != 7; }
    static bool isProductRow(const GridRowData& row) { return !row.text(1).isEmpty(); }

private:
    static QString where(const QString& text, bool lowOnly, bool withZero);
    static void receipts(DBCtl& db, int n, const Labels& labels, std::vector<GridRowData>& out,
                         DecimalQty& total);
    static void shipments(DBCtl& db, int n, const Labels& labels, const DecimalQty& total,
                          std::vector<GridRowData>& out);
};
