#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "main/GridRowData.h"
#include "storekeep/StoreTypes.h"

class DBCtl;

// The rows of the receiving list (page 3) and the shipping list (page 4): the statement tail
// of a search, the summary rows (one per product, price and unit), the detail rows with a
// subtotal row after each group and the total row, and the sorts of both modes with the
// subtotals rebuilt for the new grouping. Works on the buffers of DBCtl and on rows in
// memory; the pages write the rows into their grids. Every sum is exact.
class MovementList {
public:
    static const QString& SubtotalLabel();  // "　　小計", column 1 of a subtotal row
    static const QString& TotalLabel();     // "　　合計", column 1 of the total row
    static const QString& AllPartners();    // "          －" in column 3 of a summary
    static const QString& AllStaff();       // "       －" in column 9 of a summary
    static QColor SubtotalBack() { return QColor(255, 255, 0); }
    static QColor TotalBack() { return QColor(128, 255, 128); }

    // What a search selects. An unset partner or staff code means "（すべて）".
    struct Filter {
        QString from, to;  // "YYYYMMDD", both inclusive
        QString label;     // the product label: "（すべて）", a pattern or a product name
        QString code;      // the product code or pattern behind the label
        std::optional<QString> partner;
        std::optional<QString> staff;
    };

    explicit MovementList(bool shipping) : m_shipping(shipping) {}

    bool shipping() const { return m_shipping; }
    int cols() const { return m_shipping ? 14 : 13; }
    int recordCol() const { return cols(); }
    int unitCol() const { return m_shipping ? 12 : 11; }
    int remarksCol() const { return m_shipping ? 13 : 12; }
    // The summed columns: quantity, discount, amount and the returns.
    const std::vector<int>& summedCols() const;
    // Columns a header click sorts: in a summary, in a detail list.
    bool sortableSummary(int col) const;
    static bool sortableDetail(int col);

    // The WHERE tail of a search; every value in it quoted.
    QString tail(const Filter& f) const;

    // Loads the summary buffer (ViewIRInp / ViewIROut) or the detail buffer (TblInp_w /
    // TblOutp_w) with the tail in its order; the count, or the store's negative result.
    DBResult loadSummary(DBCtl& db, const QString& tail) const;
    DBResult loadDetail(DBCtl& db, const QString& tail) const;
    // Empties both buffers.
    void clearBuffers(DBCtl& db) const;

    using Progress = std::function<void(int)>;
    // Rows of the loaded summary buffer; partner and staff texts of column 3 and 9 (the
    // combos' texts, or empty for "（すべて）").
    std::vector<GridRowData> summaryRows(DBCtl& db, const QString& partner, const QString& staff,
                                         const Progress& progress = {}) const;
    // Rows of the loaded detail buffer in its order, a subtotal after each date and the
    // total row. `titles` are the column titles (index = column).
    std::vector<GridRowData> detailRows(DBCtl& db, const QStringList& titles,
                                        const Progress& progress = {}) const;

    // Sorts a summary by column `col` (largest first except names and codes); false when the
    // column does not sort.
    bool sortSummary(std::vector<GridRowData>& rows, int col) const;
    // Sorts a detail list by column `col` and rebuilds its subtotals grouped by that column.
    bool sortDetail(std::vector<GridRowData>& rows, int col, const QStringList& titles) const;
    // Drops subtotal and total rows and adds them again, grouping by column `col`.
    void regroup(std::vector<GridRowData>& rows, int col, const QStringList& titles) const;

    static bool isSumRow(const GridRowData& row);
    // The group label of column 2 of a subtotal row grouped by column `col`.
    static QString groupLabel(int col, const QStringList& titles);

private:
    GridRowData sumRow(const QString& label, const QString& group,
                       const std::vector<DecimalQty>& sums, const QColor& back) const;
    void addSums(std::vector<DecimalQty>& sums, const GridRowData& row) const;

    bool m_shipping;
};
