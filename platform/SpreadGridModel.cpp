/*
 * Stores the cells of a Qt table for a grid that numbers rows and columns from 1, while Qt indexes
 * count from 0. A row allocates its values and its own style only when it first needs them. A
 * cell's kind, lock, colours and bold face come from the row's style when that style sets them,
 * and from the cell's column otherwise. Kinds are interned in m_formats and referred to by index.
 * Writes of a value, a kind or a bold face recount the cell's shape key in m_shapes for each
 * column, so the view learns when a column's number shapes change. Signals go out only while
 * m_notify is on, and switching it back on reports everything that was held back.
 */
#include "platform/SpreadGridModel.h"

#include <QBrush>
#include <algorithm>

SpreadGridModel::SpreadGridModel(QObject* parent) : QAbstractTableModel(parent) {
    // Index 0 is the default kind, which format() returns for a column out of range. m_columns and
    // m_unfitted keep an unused slot 0 so that column n sits at index n.
    m_formats.append(SpreadGridCellFormat{});
    m_columns.resize(1);
    m_shapes.setCols(0);
    m_unfitted.assign(1, false);
}

SpreadGridModel::~SpreadGridModel() = default;

int SpreadGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows();
}

// A table item has no children, so any valid parent has no columns.
int SpreadGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cols;
}

Qt::ItemFlags SpreadGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant SpreadGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = index.column() + 1, row = index.row() + 1;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const SpreadGridCellFormat& f = format(col, row);
            // A check box shows no text; the delegate draws the box from the cell's value instead.
            if (f.type == CellTypeCheckBox) return QString();
            return SpreadGridCell::textOf(f, value(col, row));
        }
        case ValueRole:
            return value(col, row);
        case Qt::BackgroundRole:
            return QBrush(backColor(col, row));
        case Qt::ForegroundRole:
            return QBrush(foreColor(col, row));
        case BoldRole:
            return bold(col, row);
        default:
            return {};
    }
}

QVariant SpreadGridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Horizontal) {
        if (section < 0 || section >= m_cols) return {};
        // m_columns is indexed from 1, so header section s reads slot s + 1.
        const QString& c = m_columns.at(section + 1).caption;
        return c.isEmpty() ? QString::number(section + 1) : c;
    }
    if (section < 0 || section >= rows()) return {};
    const RowStyle* s = m_rows[static_cast<size_t>(section)].style.get();
    // A caption set to an empty string still replaces the row number, because hasCaption decides
    // rather than the text.
    return s && s->hasCaption ? s->caption : QString::number(section + 1);
}

// ---- size ------------------------------------------------------------------------------------

void SpreadGridModel::setRows(int count) {
    // Negative counts become 0.
    count = std::max(0, count);
    const int old = rows();
    if (count == old) return;
    if (count > old) {
        beginInsertRows({}, old, count - 1);
        m_rows.resize(static_cast<size_t>(count));
        endInsertRows();
    } else {
        // The shapes must be forgotten before the rows go, because shapeKey reads the rows
        // themselves. For example, going from 10 rows to 7 forgets rows 8..10.
        forgetShapes(count + 1, old);
        beginRemoveRows({}, count, old - 1);
        m_rows.resize(static_cast<size_t>(count));
        endRemoveRows();
    }
}

void SpreadGridModel::setCols(int count) {
    count = std::max(0, count);
    const int old = m_cols;
    if (count == old) return;
    if (count > old)
        beginInsertColumns({}, old, count - 1);
    else
        beginRemoveColumns({}, count, old - 1);
    const int keep = std::min(old, count);
    for (Row& r : m_rows) {
        if (r.values) {
            // Each row that holds values gets a new array of the new width, with the kept columns
            // moved over. A row with no values stays without an array.
            auto values = std::make_unique<SpreadGridText[]>(static_cast<size_t>(count));
            for (int c = 0; c < keep; ++c) values[c] = std::move(r.values[c]);
            r.values = std::move(values);
        }
        // A row style's cell list is resized to the new width; new entries are default CellStyle
        // values.
        if (r.style) r.style->cells.resize(static_cast<size_t>(count));
    }
    m_cols = count;
    m_columns.resize(count + 1);
    m_shapes.setCols(count);
    // Every column is marked unfitted while notifications are off, so setNotifying(true) reports
    // each of them later. While notifications are on, nothing stays marked.
    m_unfitted.assign(size_t(count) + 1, !m_notify);
    for (int c = old + 1; c <= count; ++c) m_columns[c] = Column{};
    if (count > old)
        endInsertColumns();
    else
        endRemoveColumns();
    // After a resize, a row style may hold only plain cells and can be dropped.
    for (size_t r = 0; r < m_rows.size(); ++r) dropPlainStyle(static_cast<int>(r) + 1);
}

// ---- values ----------------------------------------------------------------------------------

QString SpreadGridModel::value(int col, int row) const {
    if (!isCell(col, row)) return {};
    const Row& r = m_rows[static_cast<size_t>(row - 1)];
    if (r.values && !r.values[col - 1].isEmpty()) return r.values[col - 1].toString();
    // A check box with no stored value reads "0", not empty.
    return format(col, row).type == CellTypeCheckBox ? QStringLiteral("0") : QString();
}

bool SpreadGridModel::hasValue(int col, int row) const {
    if (!isCell(col, row)) return false;
    const Row& r = m_rows[static_cast<size_t>(row - 1)];
    return r.values && !r.values[col - 1].isEmpty();
}

void SpreadGridModel::setValue(int col, int row, const QString& v) {
    if (!isCell(col, row)) return;
    Row& r = m_rows[static_cast<size_t>(row - 1)];
    // Writing an empty value into a row without values allocates nothing.
    if (!r.values) {
        if (v.isEmpty()) return;
        r.values = std::make_unique<SpreadGridText[]>(static_cast<size_t>(m_cols));
    }
    SpreadGridText& cell = r.values[col - 1];
    // Key 0 stands for an empty cell; shapeKey is only consulted while the cell holds something.
    const quint64 before = cell.isEmpty() ? 0 : shapeKey(col, row);
    // Emptying a cell keeps the row's value array allocated.
    cell.assign(v);
    const quint64 after = v.isEmpty() ? 0 : shapeKey(col, row);
    if (before != after) recount(col, before, after);
    changed(col, row);
}

void SpreadGridModel::clearValues(int c1, int c2, int r1, int r2) {
    // The block is clamped to the grid; a block lying wholly outside leaves r1 > r2, so nothing
    // changes and no signal goes out.
    r1 = std::max(1, r1);
    r2 = std::min(rows(), r2);
    c1 = std::max(1, c1);
    c2 = std::min(m_cols, c2);
    for (int row = r1; row <= r2; ++row) {
        Row& r = m_rows[static_cast<size_t>(row - 1)];
        if (!r.values) continue;
        for (int c = c1; c <= c2; ++c) {
            // Rows without values were skipped above. recount returns at once when a cell was
            // already empty, since its key 0 equals the new one.
            const quint64 before = shapeKey(c, row);
            r.values[c - 1] = SpreadGridText();
            recount(c, before, 0);
        }
    }
    if (r1 <= r2) changedRows(r1, r2);
}

// ---- kinds -----------------------------------------------------------------------------------

int SpreadGridModel::internFormat(const SpreadGridCellFormat& f) {
    // Equal kinds always receive the same id, so ids can be compared in place of the kinds
    // themselves, as setCellFormatId and setCellBold do with the column's value.
    const qsizetype i = m_formats.indexOf(f);
    if (i >= 0) return static_cast<int>(i);
    m_formats.append(f);
    return static_cast<int>(m_formats.size() - 1);
}

const SpreadGridModel::CellStyle* SpreadGridModel::cellStyle(int col, int row) const {
    if (!isCell(col, row)) return nullptr;
    const RowStyle* s = m_rows[static_cast<size_t>(row - 1)].style.get();
    // Returns null when the row keeps no style, which means every cell follows its column.
    return s ? &s->cells[static_cast<size_t>(col - 1)] : nullptr;
}

// Precondition: col and row are in range; this is not checked here. A new row style starts with
// m_cols plain cells.
SpreadGridModel::CellStyle& SpreadGridModel::ownStyle(int col, int row) {
    std::unique_ptr<RowStyle>& s = m_rows[static_cast<size_t>(row - 1)].style;
    if (!s) {
        s = std::make_unique<RowStyle>();
        s->cells.resize(static_cast<size_t>(m_cols));
    }
    return s->cells[static_cast<size_t>(col - 1)];
}

// A row whose cells all look as their columns do keeps no style of its own.
void SpreadGridModel::dropPlainStyle(int row) {
    std::unique_ptr<RowStyle>& s = m_rows[static_cast<size_t>(row - 1)].style;
    // A row caption keeps the style alive even when all of its cells are plain.
    if (!s || s->hasCaption) return;
    for (const CellStyle& c : s->cells)
        if (!c.isPlain()) return;
    s.reset();
}

// Applies fn to the cells of each styled row, then drops any row style that the change left plain.
template <typename Fn>
void SpreadGridModel::forEachStyledRow(Fn&& fn) {
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (!m_rows[r].style) continue;
        fn(m_rows[r].style->cells);
        dropPlainStyle(static_cast<int>(r) + 1);
    }
}

int SpreadGridModel::formatId(int col, int row) const {
    const CellStyle* s = cellStyle(col, row);
    // A negative format means the cell follows its column.
    return s && s->format >= 0 ? s->format : m_columns.at(col).format;
}

const SpreadGridCellFormat& SpreadGridModel::format(int col, int row) const {
    if (col < 1 || col > m_cols) return m_formats.front();
    return m_formats.at(formatId(col, row));
}

bool SpreadGridModel::hasOwnFormat(int col, int row) const {
    const CellStyle* s = cellStyle(col, row);
    return s && s->format >= 0;
}

// The column is not range-checked. Every cell's own kind in the column is reset, so all of them
// follow the new one. The column is then recounted because its number shapes depend on the kind.
void SpreadGridModel::setColumnFormatId(int col, int id) {
    m_columns[col].format = id;
    forEachStyledRow([col](std::vector<CellStyle>& cells) { cells[size_t(col - 1)].format = -1; });
    recountColumn(col);
    changedRows(1, rows());
}

void SpreadGridModel::setCellFormatId(int col, int row, int id) {
    if (!isCell(col, row)) return;
    const quint64 before = shapeKey(col, row);
    // Setting the column's own id clears the cell's override rather than storing it, so the row
    // can go back to having no style.
    if (id == m_columns.at(col).format) {
        if (!hasOwnFormat(col, row)) return;
        ownStyle(col, row).format = -1;
        dropPlainStyle(row);
    } else {
        ownStyle(col, row).format = id;
    }
    recount(col, before, shapeKey(col, row));
    changed(col, row);
}

// ---- locks, colours, bold ----------------------------------------------------------------------

bool SpreadGridModel::locked(int col, int row) const {
    if (col < 1 || col > m_cols) return false;
    const CellStyle* s = cellStyle(col, row);
    // lock is -1 to follow the column, 0 for unlocked, and 1 for locked.
    return s && s->lock >= 0 ? s->lock == 1 : m_columns.at(col).locked;
}

void SpreadGridModel::setColumnLocked(int col, bool on) {
    m_columns[col].locked = on;
    forEachStyledRow([col](std::vector<CellStyle>& cells) { cells[size_t(col - 1)].lock = -1; });
}

// Emits nothing, since the lock changes neither the data nor the look that this model reports.
void SpreadGridModel::setCellLocked(int col, int row, bool on) {
    if (!isCell(col, row)) return;
    if (on == m_columns.at(col).locked) {
        if (const CellStyle* s = cellStyle(col, row); s && s->lock >= 0) {
            ownStyle(col, row).lock = -1;
            dropPlainStyle(row);
        }
        return;
    }
    // Reached only when the value differs from the column's setting.
    ownStyle(col, row).lock = on ? 1 : 0;
}

QColor SpreadGridModel::backColor(int col, int row) const {
    // For a column out of range, the colours of a default Column are returned.
    if (col < 1 || col > m_cols) return Column{}.back;
    const CellStyle* s = cellStyle(col, row);
    return s && s->hasBack ? QColor::fromRgb(s->back) : m_columns.at(col).back;
}

QColor SpreadGridModel::foreColor(int col, int row) const {
    if (col < 1 || col > m_cols) return Column{}.fore;
    const CellStyle* s = cellStyle(col, row);
    return s && s->hasFore ? QColor::fromRgb(s->fore) : m_columns.at(col).fore;
}

bool SpreadGridModel::bold(int col, int row) const {
    if (col < 1 || col > m_cols) return false;
    const CellStyle* s = cellStyle(col, row);
    return s && s->bold >= 0 ? s->bold == 1 : m_columns.at(col).bold;
}

void SpreadGridModel::setColumnBack(int col, const QColor& c) {
    m_columns[col].back = c;
    forEachStyledRow(
        [col](std::vector<CellStyle>& cells) { cells[size_t(col - 1)].hasBack = false; });
    changedRows(1, rows());
}

void SpreadGridModel::setColumnFore(int col, const QColor& c) {
    m_columns[col].fore = c;
    forEachStyledRow(
        [col](std::vector<CellStyle>& cells) { cells[size_t(col - 1)].hasFore = false; });
    changedRows(1, rows());
}

void SpreadGridModel::setColumnBold(int col, bool on) {
    m_columns[col].bold = on;
    forEachStyledRow([col](std::vector<CellStyle>& cells) { cells[size_t(col - 1)].bold = -1; });
    recountColumn(col);
    changedRows(1, rows());
}

// The member pointers let back and fore colours share one path. Colours are compared and stored as
// QRgb values, and a colour equal to the column's clears the cell's own one.
void SpreadGridModel::setCellColour(int col, int row, const QColor& c, const QColor& columns,
                                    bool CellStyle::*has, QRgb CellStyle::*rgb) {
    if (!isCell(col, row)) return;
    if (c.rgb() == columns.rgb()) {  // the column's own: the cell keeps none
        const CellStyle* s = cellStyle(col, row);
        if (!s || !(s->*has)) return;
        ownStyle(col, row).*has = false;
        dropPlainStyle(row);
    } else {
        CellStyle& s = ownStyle(col, row);
        s.*has = true;
        s.*rgb = c.rgb();
    }
    changed(col, row);
}

void SpreadGridModel::setCellBack(int col, int row, const QColor& c) {
    if (col >= 1 && col <= m_cols)
        setCellColour(col, row, c, m_columns.at(col).back, &CellStyle::hasBack, &CellStyle::back);
}

void SpreadGridModel::setCellFore(int col, int row, const QColor& c) {
    if (col >= 1 && col <= m_cols)
        setCellColour(col, row, c, m_columns.at(col).fore, &CellStyle::hasFore, &CellStyle::fore);
}

void SpreadGridModel::setCellBold(int col, int row, bool on) {
    if (!isCell(col, row)) return;
    // Bold face is part of a cell's shape key, so the key before the change is taken here and
    // recounted afterwards.
    const quint64 before = shapeKey(col, row);
    if (on == m_columns.at(col).bold) {
        const CellStyle* s = cellStyle(col, row);
        if (!s || s->bold < 0) return;
        ownStyle(col, row).bold = -1;
        dropPlainStyle(row);
    } else {
        ownStyle(col, row).bold = on ? 1 : 0;
    }
    recount(col, before, shapeKey(col, row));
    changed(col, row);
}

// ---- captions --------------------------------------------------------------------------------

QString SpreadGridModel::columnCaption(int col) const {
    // Column 0 stands for the corner caption.
    if (col == 0) return m_corner;
    return col >= 1 && col <= m_cols ? m_columns.at(col).caption : QString();
}

void SpreadGridModel::setColumnCaption(int col, const QString& text) {
    if (col == 0) {
        m_corner = text;
        return;
    }
    if (col < 1 || col > m_cols) return;
    m_columns[col].caption = text;
    if (m_notify) emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
}

QString SpreadGridModel::rowCaption(int row) const {
    if (row < 1 || row > rows()) return {};
    const RowStyle* s = m_rows[static_cast<size_t>(row - 1)].style.get();
    return s && s->hasCaption ? s->caption : QString();
}

void SpreadGridModel::setRowCaption(int row, const QString& text) {
    if (row < 1 || row > rows()) return;
    std::unique_ptr<RowStyle>& s = m_rows[static_cast<size_t>(row - 1)].style;
    if (!s) {
        s = std::make_unique<RowStyle>();
        s->cells.resize(static_cast<size_t>(m_cols));
    }
    s->caption = text;
    s->hasCaption = true;
    // Once any row has a caption, changedRows also refreshes the vertical header, because captions
    // move with their rows.
    m_rowCaptions = true;
    if (m_notify) emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
}

// ---- rows ------------------------------------------------------------------------------------

// The count stays, so the view needs no row signals: only the moved rows repaint.
void SpreadGridModel::insertEmptyRows(int row, int count) {
    // The row count stays the same, so rows pushed past the end are lost. Example: with 10 rows,
    // inserting 3 at row 4 forgets the shapes of rows 8..10, rotates those rows to 4..6, empties
    // them, and repaints rows 4..10. The moved rows keep their keys, which are counted per column
    // and not per row.
    if (row < 1 || row > rows() || count < 1) return;
    count = std::min(count, rows() - row + 1);
    forgetShapes(rows() - count + 1, rows());  // the last rows drop off
    const auto first = m_rows.begin() + (row - 1);
    std::rotate(first, m_rows.end() - count, m_rows.end());
    for (auto it = first; it != first + count; ++it) *it = Row{};
    changedRows(row, rows());
}

void SpreadGridModel::deleteRows(int row, int count) {
    if (row < 1 || row > rows() || count < 1) return;
    // Example: with 10 rows, deleting 5 at row 8 deletes only 3. Rows 8..10 are forgotten, rotated
    // to the end and emptied, and rows 8..10 repaint.
    count = std::min(count, rows() - row + 1);
    forgetShapes(row, row + count - 1);
    const auto first = m_rows.begin() + (row - 1);
    std::rotate(first, first + count, m_rows.end());
    for (auto it = m_rows.end() - count; it != m_rows.end(); ++it) *it = Row{};
    changedRows(row, rows());
}

void SpreadGridModel::moveCell(Row& to, const Row& from, int col) {
    const size_t c = static_cast<size_t>(col - 1);
    // Copies the value and the style of one column from one row to another; an empty source
    // empties the target's value.
    if (from.values && !from.values[c].isEmpty()) {
        if (!to.values) to.values = std::make_unique<SpreadGridText[]>(static_cast<size_t>(m_cols));
        to.values[c] = from.values[c];
    } else if (to.values) {
        to.values[c] = SpreadGridText();
    }
    const CellStyle plain;
    const CellStyle& s = from.style ? from.style->cells[c] : plain;
    // A style is created or written only when either side is not plain, so copying plain cells
    // into a row without a style creates none.
    if (!s.isPlain() || (to.style && !to.style->cells[c].isPlain())) {
        if (!to.style) {
            to.style = std::make_unique<RowStyle>();
            to.style->cells.resize(static_cast<size_t>(m_cols));
        }
        to.style->cells[c] = s;
    }
}

// order[i] is the offset from r1 of the row that ends up at r1 + i. For example, with r1 = 5 and
// order {2,0,1}, row 7 moves to 5, row 5 to 6, and row 6 to 7. No recount is needed because the
// cells stay in their columns, so each column keeps the same set of keys.
void SpreadGridModel::permuteRows(int c1, int c2, int r1, const std::vector<int>& order) {
    const int n = static_cast<int>(order.size());
    if (n == 0) return;
    const auto first = m_rows.begin() + (r1 - 1);
    if (c1 <= 1 && c2 >= m_cols) {  // whole rows: move them, captions and all
        std::vector<Row> moved;
        moved.reserve(order.size());
        for (int i : order) moved.push_back(std::move(*(first + i)));
        std::move(moved.begin(), moved.end(), first);
    } else {
        // A partial block goes through a temporary copy, so no source cell is overwritten before
        // it has been read.
        std::vector<Row> block(order.size());
        for (int i = 0; i < n; ++i)
            for (int c = c1; c <= c2; ++c)
                moveCell(block[size_t(i)], *(first + order[size_t(i)]), c);
        for (int i = 0; i < n; ++i) {
            for (int c = c1; c <= c2; ++c) moveCell(*(first + i), block[size_t(i)], c);
            dropPlainStyle(r1 + i);
        }
    }
    changedRows(r1, r1 + n - 1);
}

// ---- number shapes ---------------------------------------------------------------------------

// The shape of the number in a cell, 0 when it holds none; in a column of texts shown whole,
// and for a figure standing as text in a number column, the text's width.
// Taken twice for each write of a fill, hence the one look at the cell's style for both kind
// and bold face.
quint64 SpreadGridModel::shapeKey(int col, int row) const {
    // Precondition: col and row are in range. Bold face is resolved from the style looked up here,
    // and the kind is resolved from that same style further down.
    const Row& r = m_rows[static_cast<size_t>(row - 1)];
    if (!r.values || r.values[col - 1].isEmpty()) return 0;
    const CellStyle* s = r.style ? &r.style->cells[static_cast<size_t>(col - 1)] : nullptr;
    const Column& column = m_columns.at(col);
    const bool isBold = s && s->bold >= 0 ? s->bold == 1 : column.bold;
    // In a column shown whole, and with a measuring function set, the key comes from the measured
    // width of the text, whatever the cell's kind.
    if (column.whole && m_measureText)
        return SpreadGridNumberShapes::textKeyOf(m_measureText(r.values[col - 1], isBold));
    const int id = s && s->format >= 0 ? s->format : column.format;
    const int type = m_formats.at(id).type;
    // A figure its number cell cannot hold stands as text, and is shown whole all the same.
    if (type == CellTypeStaticText && m_measureText &&
        m_formats.at(column.format).type == CellTypeNumber)
        return SpreadGridNumberShapes::textKeyOf(m_measureText(r.values[col - 1], isBold));
    if (type != CellTypeNumber) return 0;
    const SpreadGridDecimal::Shape shape =
        r.values[col - 1].visit([](auto v) { return SpreadGridDecimal::shapeOf(v); });
    return SpreadGridNumberShapes::keyOf(id, isBold, shape);
}

void SpreadGridModel::recount(int col, quint64 before, quint64 after) {
    if (before == after) return;
    // The old key is removed before the new one is added; a change from either step reports the
    // column.
    const bool removed = m_shapes.remove(col, before);
    if (m_shapes.add(col, after) || removed) shapesChanged(col);
}

// Rows r1..r2 are about to go.
void SpreadGridModel::forgetShapes(int r1, int r2) {
    for (int col = 1; col <= m_cols; ++col) {
        if (!m_shapes.holdsAny(col)) continue;
        bool changedShapes = false;
        // When every row goes, clearing the column costs less than removing each row's key.
        if (r1 <= 1 && r2 >= rows()) {
            m_shapes.clearColumn(col);
            changedShapes = true;
        } else {
            for (int row = r1; row <= r2; ++row)
                changedShapes = m_shapes.remove(col, shapeKey(col, row)) || changedShapes;
        }
        if (changedShapes) shapesChanged(col);
    }
}

void SpreadGridModel::setColumnWhole(int col, bool on) {
    // Setting the value a column already has is a no-op that triggers no recount.
    if (col < 1 || col > m_cols || m_columns[col].whole == on) return;
    m_columns[col].whole = on;
    recountColumn(col);
}

void SpreadGridModel::remeasureWhole() {
    for (int col = 1; col <= m_cols; ++col) {
        const auto& counts = m_shapes.counts(col);
        // Columns holding any key made from measured text are recounted, because their keys depend
        // on the measurement; plain number columns are left alone.
        const bool measured = std::any_of(counts.begin(), counts.end(), [](const auto& c) {
            return SpreadGridNumberShapes::isText(c.key);
        });
        if (m_columns.at(col).whole || measured) recountColumn(col);
    }
}

void SpreadGridModel::recountColumn(int col) {
    // Rebuilds the column's counts from every row, and always reports the column, even if nothing
    // changed.
    m_shapes.clearColumn(col);
    for (int row = 1; row <= rows(); ++row) m_shapes.add(col, shapeKey(col, row));
    shapesChanged(col);
}

// Told at once while notifications are on, else once for each column when they come back on:
// a fill writes a number and then makes it bold, row after row.
void SpreadGridModel::shapesChanged(int col) {
    if (m_notify)
        emit numberShapesChanged(col);
    else
        m_unfitted[size_t(col)] = true;
}

// ---- notifications ---------------------------------------------------------------------------

void SpreadGridModel::changed(int col, int row) {
    if (!m_notify) return;
    // A single-cell dataChanged, emitted only while notifications are on.
    const QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i);
}

void SpreadGridModel::changedRows(int r1, int r2) {
    // Without columns there is no valid index to name.
    if (!m_notify || r1 > r2 || m_cols < 1) return;
    emit dataChanged(index(r1 - 1, 0), index(r2 - 1, m_cols - 1));
    // Row numbers stay where they are; only captions of the forms' own move with rows.
    if (m_rowCaptions) emit headerDataChanged(Qt::Vertical, r1 - 1, r2 - 1);
}

// Switching notifications off only stops the signals. Switching them on sends one
// numberShapesChanged for each column marked while they were off, then one dataChanged covering
// every row.
void SpreadGridModel::setNotifying(bool on) {
    if (m_notify == on) return;
    m_notify = on;
    if (!on) return;
    for (int col = 1; col <= m_cols; ++col) {
        if (!m_unfitted[size_t(col)]) continue;
        m_unfitted[size_t(col)] = false;
        emit numberShapesChanged(col);
    }
    changedRows(1, rows());
}
