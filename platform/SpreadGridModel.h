#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "platform/SpreadGridCell.h"
#include "platform/SpreadGridNumberShapes.h"
#include "platform/SpreadGridText.h"

// The cells of a SpreadGrid. Rows and columns count from 1 as in the grid. Each row keeps its
// values in one array of compact texts (allocated at its first write); what a cell shows is
// worked out from its value and kind only when it is painted. Kind, lock, colours and bold
// belong to the column; a cell keeps its own only where it differs from its column's.
//
// While notifications are off (the grid's redraw switch) writes tell the view nothing; turning
// them on tells it once that everything may have changed.
class SpreadGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { ValueRole = Qt::UserRole + 1, BoldRole };

    explicit SpreadGridModel(QObject* parent = nullptr);
    ~SpreadGridModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int rows() const { return static_cast<int>(m_rows.size()); }
    int cols() const { return m_cols; }
    void setRows(int rows);
    void setCols(int cols);
    bool isCell(int col, int row) const {
        return col >= 1 && col <= m_cols && row >= 1 && row <= rows();
    }

    // Values (the grid's Value: numbers without separators, dates "YYYYMMDD" ...).
    QString value(int col, int row) const;
    bool hasValue(int col, int row) const;
    void setValue(int col, int row, const QString& value);

    // Kinds: interned, so equal kinds share one id.
    int internFormat(const SpreadGridCellFormat& f);
    const SpreadGridCellFormat& formatById(int id) const { return m_formats.at(id); }
    const SpreadGridCellFormat& format(int col, int row) const;
    int columnFormatId(int col) const { return m_columns.at(col).format; }
    void setColumnFormatId(int col, int id);  // drops the column's cell kinds
    bool hasOwnFormat(int col, int row) const;
    void setCellFormatId(int col, int row, int id);

    bool locked(int col, int row) const;
    bool columnLocked(int col) const { return m_columns.at(col).locked; }
    void setColumnLocked(int col, bool locked);  // drops the column's cell locks
    void setCellLocked(int col, int row, bool locked);

    // Colours and bold of a cell: its own, else its column's.
    QColor backColor(int col, int row) const;
    QColor foreColor(int col, int row) const;
    bool bold(int col, int row) const;
    void setColumnBack(int col, const QColor& c);
    void setColumnFore(int col, const QColor& c);
    void setColumnBold(int col, bool bold);
    void setCellBack(int col, int row, const QColor& c);
    void setCellFore(int col, int row, const QColor& c);
    void setCellBold(int col, int row, bool bold);

    // Captions: row 0 / column 0 texts.
    QString columnCaption(int col) const;
    void setColumnCaption(int col, const QString& text);
    QString rowCaption(int row) const;
    void setRowCaption(int row, const QString& text);

    // The row count stays: rows from `row` move down `count` places and the last `count`
    // rows go; or rows `row`..`row + count - 1` go and empty rows come in at the end.
    void insertEmptyRows(int row, int count);
    void deleteRows(int row, int count);
    // Empties the cells (values) of the block; kinds and colours stay.
    void clearValues(int c1, int c2, int r1, int r2);
    // Puts rows r1..r2 in the order `order` (order[i]: the old offset of the row that comes
    // to offset i), moving only columns c1..c2 unless the block spans every column.
    void permuteRows(int c1, int c2, int r1, const std::vector<int>& order);

    bool notifying() const { return m_notify; }
    void setNotifying(bool on);

    // The shapes of the numbers in column `col`, for sizing it to its widest number; in a
    // column of texts shown whole, the widths of its texts.
    const std::vector<SpreadGridNumberShapes::Count>& numberShapes(int col) const {
        return m_shapes.counts(col);
    }

    // Columns of texts shown whole (codes, units): each text is measured as it is written
    // (bold or not), in pixels.
    using TextMeasure = std::function<int(const SpreadGridText& text, bool bold)>;
    void setTextMeasure(TextMeasure measure) { m_measureText = std::move(measure); }
    bool columnWhole(int col) const { return col >= 1 && col <= m_cols && m_columns.at(col).whole; }
    void setColumnWhole(int col, bool on);
    // Measures every such text again, and the figures standing as text in number columns (the
    // font changed).
    void remeasureWhole();

signals:
    // Column `col` got a number of a new shape or lost the last of one: its widest number may
    // be another now. While notifications are off, raised when they come back on.
    void numberShapesChanged(int col);

private:
    struct CellStyle {
        int format = -1;  // -1: the column's
        qint8 lock = -1;
        qint8 bold = -1;
        bool hasBack = false, hasFore = false;
        QRgb back = 0, fore = 0;
        bool isPlain() const { return format < 0 && lock < 0 && bold < 0 && !hasBack && !hasFore; }
    };
    struct RowStyle {
        std::vector<CellStyle> cells;  // one per column
        QString caption;
        bool hasCaption = false;
    };
    struct Row {
        std::unique_ptr<SpreadGridText[]> values;  // nullptr: every cell empty
        std::unique_ptr<RowStyle> style;           // nullptr: the columns' looks only
    };
    struct Column {
        int format = 0;
        bool locked = false;
        bool bold = false;
        QColor back = QColor(255, 255, 255);
        QColor fore = QColor(0, 0, 0);
        QString caption;
        bool whole = false;  // holds texts shown whole: sized to the widest
    };

    const CellStyle* cellStyle(int col, int row) const;
    int formatId(int col, int row) const;
    quint64 shapeKey(int col, int row) const;
    void recount(int col, quint64 before, quint64 after);
    void forgetShapes(int r1, int r2);
    void recountColumn(int col);
    void shapesChanged(int col);
    CellStyle& ownStyle(int col, int row);
    void dropPlainStyle(int row);
    template <typename Fn>
    void forEachStyledRow(Fn&& fn);
    void setCellColour(int col, int row, const QColor& c, const QColor& columns,
                       bool CellStyle::*has, QRgb CellStyle::*rgb);
    void changed(int col, int row);
    void changedRows(int r1, int r2);
    void moveCell(Row& to, const Row& from, int col);

    std::vector<Row> m_rows;
    int m_cols = 0;
    QVector<Column> m_columns;  // index 0 unused: columns count from 1
    QVector<SpreadGridCellFormat> m_formats;
    SpreadGridNumberShapes m_shapes;
    TextMeasure m_measureText;
    std::vector<bool> m_unfitted;  // shapes changed while notifications were off
    QString m_corner;
    bool m_notify = true;
    bool m_rowCaptions = false;  // some row has a caption of its own
};
