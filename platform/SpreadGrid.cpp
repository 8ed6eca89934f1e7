#include "platform/SpreadGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QtMath>
#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/FormFontTable.h"
#include "platform/MsgBox.h"
#include "platform/SpreadGridDelegate.h"
#include "platform/SpreadGridModel.h"

namespace {

const QColor kDefaultBack(255, 255, 255);
const QColor kDefaultFore(0, 0, 0);

std::function<void()>& beepHook() {
    static std::function<void()> hook;
    return hook;
}

// One sort key of one row.
struct SortValue {
    bool blank = true;
    bool numeric = false;
    double number = 0;
    QString text;
};

int compareValues(const SortValue& a, const SortValue& b) {
    if (a.numeric && b.numeric) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    // Codes compare without regard to case, as the database orders them.
    return QString::compare(a.text, b.text, Qt::CaseInsensitive);
}

}  // namespace

SpreadGrid::SpreadGrid(QWidget* parent)
    : QTableView(parent),
      m_model(new SpreadGridModel(this)),
      m_delegate(new SpreadGridDelegate(this)),
      m_designFont(FormFontTable::defaultFont()) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Single selection of items keeps a click on a caption from moving the active cell.
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, kDefaultBack);
    p.setColor(QPalette::Text, kDefaultFore);
    setPalette(p);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // Narrow columns keep their width whatever the captions' font.
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(widthInPixels(8.5));
    m_sizes.append(ColumnSize{8.5, horizontalHeader()->defaultSectionSize(), 0, QString()});
    verticalHeader()->setSectionsClickable(true);
    verticalHeader()->setHighlightSections(false);
    // Rows of one fixed height: the view then never measures rows, however many there are.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { emit Click(i.column() + 1, i.row() + 1); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit DblClick(i.column() + 1, i.row() + 1); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { emit Click(c + 1, 0); });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int r) { emit Click(0, r + 1); });
    if (auto* corner = findChild<QAbstractButton*>())
        connect(corner, &QAbstractButton::clicked, this, [this] { emit Click(0, 0); });
    connect(qApp, &QApplication::focusChanged, this, &SpreadGrid::onFocusChanged);
    m_model->setTextMeasure(
        [this](const SpreadGridText& text, bool bold) { return wholeTextWidth(text, bold); });
    connect(m_model, &SpreadGridModel::numberShapesChanged, this, &SpreadGrid::fitColumn);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SpreadGrid::fitRowHeader);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &SpreadGrid::fitRowHeader);
}

SpreadGrid::~SpreadGrid() {
    // Focus moves while the widget is torn down; by then this is no grid any more.
    disconnect(qApp, &QApplication::focusChanged, this, &SpreadGrid::onFocusChanged);
}

SpreadGrid* SpreadGrid::of(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* g = qobject_cast<SpreadGrid*>(w)) return g;
    return nullptr;
}

QString SpreadGrid::RowKey(int row) const {
    if (row < 1 || row > rowCount()) return QString();
    if (m_rowKey) return m_rowKey(row);
    QStringList texts;
    for (int col = 1; col <= columnCount(); ++col) texts << cellValue(col, row);
    return texts.join(QChar(0x1f));
}

int SpreadGrid::RowOfKey(const QString& key, int near) const {
    if (key.isEmpty()) return 0;
    if (RowKey(near) == key) return near;
    for (int row = 1; row <= rowCount(); ++row)
        if (row != near && RowKey(row) == key) return row;
    return 0;
}

// ---- size -------------------------------------------------------------------------------

int SpreadGrid::rowCount() const { return m_model->rows(); }
int SpreadGrid::columnCount() const { return m_model->cols(); }

int SpreadGrid::MaxRows() const { return rowCount(); }

void SpreadGrid::setMaxRows(int rows) {
    rows = std::max(0, rows);
    ++m_programMove;
    m_model->setRows(rows);
    --m_programMove;
    if (m_activeRow > rows) m_activeRow = std::max(1, rows);
    syncCurrent();
}

void SpreadGrid::AddRows(int row, int count) {
    if (count < 1 || row < 1 || row > rowCount() + 1) return;
    const int old = rowCount();
    ++m_programMove;
    m_model->setRows(old + count);
    if (row <= old) m_model->insertEmptyRows(row, count);
    --m_programMove;
    syncCurrent();
}

int SpreadGrid::MaxCols() const { return columnCount(); }

void SpreadGrid::setMaxCols(int cols) {
    cols = std::max(0, cols);
    const int old = columnCount();
    ++m_programMove;
    m_model->setCols(cols);
    --m_programMove;
    m_sizes.resize(cols + 1);
    const int px = horizontalHeader()->defaultSectionSize();
    for (int c = old + 1; c <= cols; ++c) m_sizes[c] = ColumnSize{8.5, px, px, QString()};
    if (m_activeCol > cols) m_activeCol = std::max(1, cols);
    syncCurrent();
}

// ---- addressing ---------------------------------------------------------------------------

bool SpreadGrid::isCell(int col, int row) const { return m_model->isCell(col, row); }

SpreadGrid::Range SpreadGrid::addressed() const {
    Range r{m_col, m_blockMode ? m_col2 : m_col, m_row, m_blockMode ? m_row2 : m_row, m_row == -1};
    if (r.c1 == -1) {
        r.c1 = 1;
        r.c2 = columnCount();
    } else if (r.c2 == -1) {
        r.c2 = columnCount();
    }
    if (r.r1 == -1) {
        r.r1 = 1;
        r.r2 = rowCount();
    } else if (r.r2 == -1) {
        r.r2 = rowCount();
    }
    if (r.c1 > r.c2) std::swap(r.c1, r.c2);
    if (r.r1 > r.r2) std::swap(r.r1, r.r2);
    return r;
}

void SpreadGrid::forEachCell(const Range& r, const std::function<void(int, int)>& fn) {
    const int r1 = std::max(1, r.r1), r2 = std::min(rowCount(), r.r2);
    const int c1 = std::max(1, r.c1), c2 = std::min(columnCount(), r.c2);
    for (int row = r1; row <= r2; ++row)
        for (int col = c1; col <= c2; ++col) fn(col, row);
}

// ---- contents ------------------------------------------------------------------------------

const SpreadGridCellFormat& SpreadGrid::formatAt(int col, int row) const {
    return m_model->format(col, row);
}

const SpreadGridCellFormat& SpreadGrid::currentFormat() const { return formatAt(m_col, m_row); }

QString SpreadGrid::cellValue(int col, int row) const {
    if (!isCell(col, row))
        return formatAt(col, row).type == CellTypeCheckBox ? QStringLiteral("0") : QString();
    return m_model->value(col, row);
}

void SpreadGrid::writeCell(int col, int row, const QString& input) {
    if (row == 0 || col == 0) {
        setHeaderText(col, row, input);
        return;
    }
    if (!isCell(col, row)) return;
    m_model->setValue(col, row, SpreadGridCell::valueOf(formatAt(col, row), input));
}

QString SpreadGrid::headerText(int col, int row) const {
    if (row == 0) return m_model->columnCaption(col);
    return m_model->rowCaption(row);
}

void SpreadGrid::setHeaderText(int col, int row, const QString& text) {
    if (row == 0) {
        m_model->setColumnCaption(col, text);
        fitColumn(col);  // a caption is never shown cut
    } else if (col == 0)
        m_model->setRowCaption(row, text);
}

QString SpreadGrid::GetText(int col, int row) const {
    if (row == 0 || col == 0) return headerText(col, row);
    if (!isCell(col, row)) return QString();
    const SpreadGridCellFormat& f = formatAt(col, row);
    if (f.type == CellTypeCheckBox) return cellValue(col, row);
    return SpreadGridCell::textOf(f, m_model->value(col, row));
}

void SpreadGrid::SetText(int col, int row, const QString& text) { writeCell(col, row, text); }

void SpreadGrid::SetRowText(int row, const QStringList& texts, int firstCol) {
    if (!isCell(std::max(1, firstCol), row)) return;
    const int last = std::min(columnCount(), firstCol + static_cast<int>(texts.size()) - 1);
    for (int col = std::max(1, firstCol); col <= last; ++col)
        m_model->setValue(col, row,
                          SpreadGridCell::valueOf(formatAt(col, row), texts[col - firstCol]));
}

QString SpreadGrid::Text() const { return GetText(m_col, m_row); }

void SpreadGrid::setText(const QString& text) { writeCell(m_col, m_row, text); }

QString SpreadGrid::Value() const {
    if (m_row == 0 || m_col == 0) return headerText(m_col, m_row);
    return cellValue(m_col, m_row);
}

void SpreadGrid::setValue(const QString& value) { writeCell(m_col, m_row, value); }

// ---- cell kinds ----------------------------------------------------------------------------

// A new kind shows what the cells showed, read again the way the new kind reads it; cells
// whose kind shows alike keep their values.
void SpreadGrid::setColumnFormat(int col, const SpreadGridCellFormat& f) {
    struct Shown {
        int row;
        QString text;
    };
    QVector<Shown> cells;
    for (int row = 1; row <= rowCount(); ++row)
        if (m_model->hasValue(col, row) && !formatAt(col, row).showsSameAs(f))
            cells.append({row, GetText(col, row)});
    m_model->setColumnFormatId(col, m_model->internFormat(f));
    for (const Shown& s : cells) m_model->setValue(col, s.row, SpreadGridCell::valueOf(f, s.text));
    fitColumn(col);  // a date or a time column is as wide as its form
}

void SpreadGrid::setCellFormat(int col, int row, const SpreadGridCellFormat& f) {
    const SpreadGridCellFormat old = formatAt(col, row);
    const QString text = GetText(col, row);
    m_model->setCellFormatId(col, row, m_model->internFormat(f));
    if (m_model->hasValue(col, row) && !old.showsSameAs(f))
        m_model->setValue(col, row, SpreadGridCell::valueOf(f, text));
}

void SpreadGrid::changeFormat(const std::function<void(SpreadGridCellFormat&)>& change) {
    const Range r = addressed();
    if (r.wholeColumns) {
        for (int col = std::max(1, r.c1); col <= std::min(columnCount(), r.c2); ++col) {
            SpreadGridCellFormat f = m_model->formatById(m_model->columnFormatId(col));
            change(f);
            setColumnFormat(col, f);
        }
        return;
    }
    forEachCell(r, [&](int col, int row) {
        SpreadGridCellFormat f = formatAt(col, row);
        change(f);
        setCellFormat(col, row, f);
    });
}

int SpreadGrid::CellType() const { return currentFormat().type; }
void SpreadGrid::setCellType(int type) {
    changeFormat([type](SpreadGridCellFormat& f) { f.type = type; });
}
int SpreadGrid::TypeMaxEditLen() const { return currentFormat().maxEditLen; }
bool SpreadGrid::TypeMaxEditLenInBytes() const { return currentFormat().lenInBytes; }
void SpreadGrid::setTypeMaxEditLen(int chars) {
    changeFormat([chars](SpreadGridCellFormat& f) {
        f.maxEditLen = std::max(0, chars);
        f.lenInBytes = false;
    });
}
void SpreadGrid::setTypeMaxEditLenBytes(int bytes) {
    changeFormat([bytes](SpreadGridCellFormat& f) {
        f.maxEditLen = std::max(0, bytes);
        f.lenInBytes = true;
    });
}
double SpreadGrid::TypeNumberMin() const { return currentFormat().numberMin; }
void SpreadGrid::setTypeNumberMin(double v) {
    changeFormat([v](SpreadGridCellFormat& f) { f.numberMin = v; });
}
double SpreadGrid::TypeNumberMax() const { return currentFormat().numberMax; }
void SpreadGrid::setTypeNumberMax(double v) {
    changeFormat([v](SpreadGridCellFormat& f) { f.numberMax = v; });
}
int SpreadGrid::TypeNumberDecPlaces() const { return currentFormat().decPlaces; }
void SpreadGrid::setTypeNumberDecPlaces(int places) {
    changeFormat([places](SpreadGridCellFormat& f) { f.decPlaces = std::clamp(places, 0, 9); });
}
bool SpreadGrid::TypeNumberShowSep() const { return currentFormat().showSep; }
void SpreadGrid::setTypeNumberShowSep(bool on) {
    changeFormat([on](SpreadGridCellFormat& f) { f.showSep = on; });
}
QDate SpreadGrid::TypeDateMin() const { return currentFormat().dateMin; }
void SpreadGrid::setTypeDateMin(const QDate& d) {
    changeFormat([d](SpreadGridCellFormat& f) { f.dateMin = d; });
}
QDate SpreadGrid::TypeDateMax() const { return currentFormat().dateMax; }
void SpreadGrid::setTypeDateMax(const QDate& d) {
    changeFormat([d](SpreadGridCellFormat& f) { f.dateMax = d; });
}

// ---- look and protection ---------------------------------------------------------------------

bool SpreadGrid::isCellLocked(int col, int row) const {
    return m_protect && m_model->locked(col, row);
}

bool SpreadGrid::Lock() const { return m_model->locked(m_col, m_row); }

// A look set on whole columns (Row -1) becomes the columns' own; else each addressed cell's.
template <typename Cell, typename Column>
void SpreadGrid::setLook(Cell&& cell, Column&& column) {
    const Range r = addressed();
    if (r.wholeColumns) {
        for (int col = std::max(1, r.c1); col <= std::min(columnCount(), r.c2); ++col) column(col);
        return;
    }
    forEachCell(r, cell);
}

void SpreadGrid::setLock(bool locked) {
    setLook([&](int col, int row) { m_model->setCellLocked(col, row, locked); },
            [&](int col) { m_model->setColumnLocked(col, locked); });
}

QColor SpreadGrid::BackColor() const { return m_model->backColor(m_col, m_row); }
void SpreadGrid::setBackColor(const QColor& c) {
    setLook([&](int col, int row) { m_model->setCellBack(col, row, c); },
            [&](int col) { m_model->setColumnBack(col, c); });
}
QColor SpreadGrid::ForeColor() const { return m_model->foreColor(m_col, m_row); }
void SpreadGrid::setForeColor(const QColor& c) {
    setLook([&](int col, int row) { m_model->setCellFore(col, row, c); },
            [&](int col) { m_model->setColumnFore(col, c); });
}

bool SpreadGrid::FontBold() const { return m_model->bold(m_col, m_row); }

void SpreadGrid::setFontBold(bool bold) {
    setLook([&](int col, int row) { m_model->setCellBold(col, row, bold); },
            [&](int col) { m_model->setColumnBold(col, bold); });
}

bool SpreadGrid::ColHidden() const {
    return m_col >= 1 && m_col <= columnCount() && isColumnHidden(m_col - 1);
}

void SpreadGrid::setColHidden(bool hidden) {
    if (m_col < 1 || m_col > columnCount()) return;
    setColumnHidden(m_col - 1, hidden);
    fitYieldingColumn();
}

// A character of width is the average character of the design font, as the control the
// forms were drawn with counts it; the width of "0" would make a Japanese proportional font's
// columns a third too wide.
double SpreadGrid::designCharWidth() const {
    return std::max(1.0, QFontMetricsF(m_designFont, this).averageCharWidth());
}

int SpreadGrid::widthInPixels(double chars) const {
    return chars > 0 ? qRound(chars * designCharWidth()) : 0;
}

void SpreadGrid::setDesignFont(const QFont& font) {
    m_designFont = font;
    horizontalHeader()->setDefaultSectionSize(widthInPixels(8.5));
    for (int col = 0; col < m_sizes.size(); ++col)
        if (m_sizes[col].chars > 0) setColWidth(col, m_sizes[col].chars);
}

void SpreadGrid::beep() {
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void SpreadGrid::setBeepHook(std::function<void()> hook) { beepHook() = std::move(hook); }

double SpreadGrid::ColWidth(int col) const {
    return col >= 0 && col < m_sizes.size() ? m_sizes.at(col).chars : 0;
}

void SpreadGrid::setColWidth(int col, double chars) {
    if (col < 0 || col >= m_sizes.size()) return;
    ColumnSize& size = m_sizes[col];
    const double old = size.chars;
    const int px = widthInPixels(chars);
    size.chars = chars;
    size.leastPx = px;
    size.shownPx = 0;
    if (col == 0) {
        m_rowHeaderSet = true;
        verticalHeader()->setVisible(px > 0);
        fitRowHeader();
        return;
    }
    if (px == 0) {
        setColumnHidden(col - 1, true);
        return;
    }
    if (old <= 0) setColumnHidden(col - 1, false);
    fitColumn(col);
}

// Called whenever the shapes of a column's numbers change, so a wider number widens its column
// by any road (a fill, a single write, the user's edit) and the column narrows again, never
// below its own width, when the widest numbers go. A width the user dragged stays until then.
void SpreadGrid::fitColumn(int col) {
    if (col < 1 || col >= m_sizes.size() || m_sizes[col].leastPx <= 0) return;
    ColumnSize& size = m_sizes[col];
    const int frame = cellFrame();
    int px = std::max(size.leastPx, fixedFormWidth(col));
    for (const SpreadGridNumberShapes::Count& c : m_model->numberShapes(col))
        px = std::max(px,
                      (SpreadGridNumberShapes::isText(c.key) ? SpreadGridNumberShapes::textPx(c.key)
                                                             : numberTextWidth(c.key)) +
                          frame);
    if (px == size.shownPx) return;
    size.shownPx = px;
    setColumnWidth(col - 1, px);
    fitYieldingColumn();
}

void SpreadGrid::setColYields(int col) {
    m_yieldCol = col;
    fitYieldingColumn();
}

// Measured against the visible area as it stands; a scroll bar coming or going resizes it,
// and the column is fitted again then.
void SpreadGrid::fitYieldingColumn() {
    const int col = m_yieldCol;
    if (col < 1 || col >= m_sizes.size() || col > columnCount() || isColumnHidden(col - 1) ||
        m_sizes[col].shownPx <= 0)
        return;
    int others = 0;
    for (int c = 1; c <= columnCount(); ++c)
        if (c != col && !isColumnHidden(c - 1)) others += columnWidth(c - 1);
    const int full = m_sizes[col].shownPx;
    const int room = viewport()->width() - others;
    const int px = room < full && room >= fixedFormWidth(col) ? room : full;
    if (columnWidth(col - 1) != px) setColumnWidth(col - 1, px);
}

bool SpreadGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) fitYieldingColumn();
    const bool done = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Paint) notePaintedRows();
    return done;
}

void SpreadGrid::notePaintedRows() {
    m_painted.clear();
    const int height = viewport()->height();
    for (int r = rowAt(0); r >= 0 && r < rowCount() && rowViewportPosition(r) < height; ++r)
        if (!isRowHidden(r))
            m_painted.push_back({rowViewportPosition(r), rowHeight(r), r + 1, RowKey(r + 1)});
    m_paintedActive = PaintedRow{0, 0, m_activeRow, RowKey(m_activeRow)};
}

SpreadGrid::PaintedRow SpreadGrid::PaintedActiveRow() const {
    return m_paintedActive.value_or(PaintedRow{0, 0, m_activeRow, RowKey(m_activeRow)});
}

bool SpreadGrid::MoveActiveRow(int row) {
    if (!isCell(m_activeCol, row)) return false;
    if (row != m_activeRow) setCurrentIndex(model()->index(row - 1, m_activeCol - 1));
    return m_activeRow == row;
}

const SpreadGrid::PaintedRow* SpreadGrid::PaintedRowAt(int y) const {
    for (const PaintedRow& p : m_painted)
        if (y >= p.top && y < p.top + p.height) return &p;
    return nullptr;
}

// The row-number column is as wide as set, and wider while its largest row number would not
// fit: a row number is never shown cut.
void SpreadGrid::fitRowHeader() {
    const int least = m_sizes.isEmpty() ? 0 : m_sizes[0].leastPx;
    if (!m_rowHeaderSet || least <= 0) return;
    const QFontMetrics fm(verticalHeader()->font());
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, verticalHeader());
    const int need = fm.horizontalAdvance(QString::number(std::max(1, rowCount()))) + margin + 2;
    const int px = std::max(least, need);
    if (verticalHeader()->width() != px || verticalHeader()->minimumWidth() != px)
        verticalHeader()->setFixedWidth(px);
}

int SpreadGrid::cellFrame() const {
    return 2 * SpreadGridDelegate::textMargin(this) + (showGrid() ? 1 : 0);
}

void SpreadGrid::setColSample(int col, const QString& sample) {
    if (col < 1 || col >= m_sizes.size()) return;
    m_sizes[col].sample = sample;
    m_sizes[col].shownPx = 0;
    fitColumn(col);
}

void SpreadGrid::setColWhole(int col, int leastChars, Widest widest) {
    if (col < 1 || col >= m_sizes.size()) return;
    m_sizes[col].wholeChars = leastChars;
    m_sizes[col].widest = widest;
    m_sizes[col].shownPx = 0;
    m_model->setColumnWhole(col, true);
    fitColumn(col);
}

void SpreadGrid::setColLimitsTypingOnly(int col) {
    if (col < 1 || col > columnCount()) return;
    SpreadGridCellFormat f = m_model->formatById(m_model->columnFormatId(col));
    f.limitsTypingOnly = true;
    setColumnFormat(col, f);
}

// The room of what a column shows in a fixed form, measured in the fonts it is shown in: its
// sample, else the form of its kind (a date, a time), and its caption; for texts shown whole,
// the longest allowed text.
int SpreadGrid::fixedFormWidth(int col) {
    const ColumnSize& size = m_sizes[col];
    QString form = size.sample;
    const QFontMetricsF fm(font());
    if (m_model->columnWhole(col)) {
        const QString widest =
            size.widest == Widest::Digit ? QString(widestDigit(fm)) : widestFullWidth(fm);
        const QString least = widest.repeated(size.wholeChars);
        if (fm.horizontalAdvance(least) > fm.horizontalAdvance(form)) form = least;
    }
    if (form.isEmpty()) {
        const int type = m_model->formatById(m_model->columnFormatId(col)).type;
        const QChar d = widestDigit(fm);
        if (type == CellTypeDate)
            form =
                QString(4, d) + QLatin1Char('/') + QString(2, d) + QLatin1Char('/') + QString(2, d);
        else if (type == CellTypeTime)
            form =
                QString(2, d) + QLatin1Char(':') + QString(2, d) + QLatin1Char(':') + QString(2, d);
    }
    int px = form.isEmpty() ? 0 : qCeil(fm.horizontalAdvance(form)) + cellFrame();
    if (!m_model->columnCaption(col).trimmed().isEmpty())
        px = std::max(px, horizontalHeader()->sectionSizeHint(col - 1));
    return px;
}

QChar SpreadGrid::widestDigit(const QFontMetricsF& fm) {
    QChar digit(u'0');
    for (char16_t c = u'1'; c <= u'9'; ++c)
        if (fm.horizontalAdvance(QChar(c)) > fm.horizontalAdvance(digit)) digit = QChar(c);
    return digit;
}

// Full-width characters are the widest a text can hold; in a proportional font they differ,
// and a character the font lacks comes from another.
QString SpreadGrid::widestFullWidth(const QFontMetricsF& fm) {
    static const QStringList candidates{
        QStringLiteral("漢"), QStringLiteral("Ｗ"), QStringLiteral("Ｍ"), QStringLiteral("＠"),
        QStringLiteral("■"),  QStringLiteral("ー"), QStringLiteral("𠮷")};
    QString widest = candidates.first();
    for (const QString& c : candidates)
        if (fm.horizontalAdvance(c) > fm.horizontalAdvance(widest)) widest = c;
    return widest;
}

// A text shown whole (a code, a unit) is measured as the sum of its characters' advances, from
// a table kept per font: a fill measures every text it writes. Text beyond Latin-1 is measured
// whole, once per text: a list repeats its few units on every row.
int SpreadGrid::wholeTextWidth(const SpreadGridText& text, bool bold) {
    const auto shown = [this, bold] {
        QFont f = font();
        f.setBold(bold);
        return QFontMetricsF(f);
    };
    QVector<qreal>& advances = m_latinPx[bold ? 1 : 0];
    if (advances.isEmpty()) {
        const QFontMetricsF fm = shown();
        advances.resize(256);
        for (int c = 0; c < 256; ++c) advances[c] = fm.horizontalAdvance(QChar(c));
    }
    const qreal* px = advances.constData();
    return text.visit([&](auto chars) {
        qreal sum = 0;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const char16_t c = QChar(chars[i]).unicode();
            if (c > 0xFF) return wideTextWidth(text.toString(), bold);
            sum += px[c];
        }
        return qCeil(sum);
    });
}

int SpreadGrid::wideTextWidth(const QString& text, bool bold) {
    QHash<QString, int>& known = m_widePx[bold ? 1 : 0];
    if (const auto it = known.constFind(text); it != known.cend()) return *it;
    QFont f = font();
    f.setBold(bold);
    const int px = qCeil(QFontMetricsF(f).horizontalAdvance(text));
    known.insert(text, px);
    return px;
}

void SpreadGrid::fitColumns() {
    for (int col = 1; col <= columnCount(); ++col) fitColumn(col);
}

// Measured once per shape and font: the number of that shape made of the font's widest digit.
int SpreadGrid::numberTextWidth(quint64 shape) {
    if (const auto it = m_numberPx.constFind(shape); it != m_numberPx.cend()) return *it;
    const SpreadGridNumberShapes::Shape s = SpreadGridNumberShapes::shapeOf(shape);
    const SpreadGridCellFormat& f = m_model->formatById(s.format);
    QFont shown = font();
    if (s.bold) shown.setBold(true);
    const QFontMetricsF fm(shown);
    if (s.wholeDigits > SpreadGridCell::kMaxWholeDigits) {
        const int px = qCeil(fm.horizontalAdvance(SpreadGridCell::beyondDigitsText()));
        m_numberPx.insert(shape, px);
        return px;
    }
    const QChar digit = widestDigit(fm);
    QString text = s.negative ? QStringLiteral("-") : QString();
    const int whole = std::max(1, s.wholeDigits);
    for (int i = 0; i < whole; ++i) {
        if (f.showSep && i > 0 && (whole - i) % 3 == 0) text += QLatin1Char(',');
        text += digit;
    }
    if (f.decPlaces > 0) text += QLatin1Char('.') + QString(f.decPlaces, digit);
    const int px = qCeil(fm.horizontalAdvance(text));
    m_numberPx.insert(shape, px);
    return px;
}

void SpreadGrid::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    if (e->type() != QEvent::FontChange && e->type() != QEvent::StyleChange) return;
    m_numberPx.clear();
    m_latinPx[0].clear();
    m_latinPx[1].clear();
    m_widePx[0].clear();
    m_widePx[1].clear();
    for (int col = 1; col < m_sizes.size(); ++col) m_sizes[col].shownPx = 0;
    m_model->remeasureWhole();
    fitColumns();
    fitRowHeader();
}

// ---- active cell and operations
// -------------------------------------------------------------------

void SpreadGrid::syncCurrent() {
    if (rowCount() < 1 || columnCount() < 1) return;
    const int row = std::clamp(m_activeRow, 1, rowCount());
    const int col = std::clamp(m_activeCol, 1, columnCount());
    ++m_programMove;
    selectionModel()->setCurrentIndex(model()->index(row - 1, col - 1),
                                      QItemSelectionModel::ClearAndSelect);
    --m_programMove;
}

void SpreadGrid::SetActiveCell(int col, int row) {
    if (col < 1 || row < 1) return;
    m_activeCol = std::min(col, std::max(1, columnCount()));
    m_activeRow = std::min(row, std::max(1, rowCount()));
    syncCurrent();
    if (isCell(m_activeCol, m_activeRow))
        scrollTo(model()->index(m_activeRow - 1, m_activeCol - 1));
}

void SpreadGrid::setAction(int action) {
    m_action = action;
    switch (action) {
        case ActionActiveCell:
            SetActiveCell(m_col, m_row);
            break;
        case ActionGotoCell:
            if (isCell(m_col, m_row)) scrollTo(model()->index(m_row - 1, m_col - 1));
            break;
        case ActionClear:
        case ActionClearText: {
            const Range r = addressed();
            m_model->clearValues(r.c1, r.c2, r.r1, r.r2);
            break;
        }
        case ActionDeleteRow: {
            const Range r = addressed();
            deleteRows(r.r1, r.r2 - r.r1 + 1);
            break;
        }
        case ActionInsertRow: {
            const Range r = addressed();
            insertRows(r.r1, r.r2 - r.r1 + 1);
            break;
        }
        case ActionSort: {
            if (m_sortBy != SortByRow) break;  // the forms sort rows only
            QList<int> keys, orders;
            for (auto it = m_sortKeys.cbegin(); it != m_sortKeys.cend(); ++it) {
                keys.append(it.value());
                orders.append(SortKeyOrder(it.key()));
            }
            Sort(m_col, m_row, m_col2, m_row2, keys, orders);
            break;
        }
        default:
            break;
    }
}

void SpreadGrid::deleteRows(int row, int count) {
    if (row < 1 || row > rowCount()) return;
    count = std::min(count, rowCount() - row + 1);
    ++m_programMove;
    m_model->deleteRows(row, count);
    --m_programMove;
    syncCurrent();
}

void SpreadGrid::insertRows(int row, int count) {
    if (row < 1 || row > rowCount()) return;
    count = std::min(count, rowCount() - row + 1);
    ++m_programMove;
    m_model->insertEmptyRows(row, count);
    --m_programMove;
    syncCurrent();
}

void SpreadGrid::Sort(int col, int row, int col2, int row2, const QList<int>& keys,
                      const QList<int>& orders) {
    if (col == -1) col = 1;
    if (col2 == -1) col2 = columnCount();
    if (row == -1) row = 1;
    if (row2 == -1) row2 = rowCount();
    if (col > col2) std::swap(col, col2);
    if (row > row2) std::swap(row, row2);
    sortRows(std::max(1, col), std::min(columnCount(), col2), std::max(1, row),
             std::min(rowCount(), row2), keys, orders);
}

void SpreadGrid::sortRows(int c1, int c2, int r1, int r2, const QList<int>& keys,
                          const QList<int>& orders) {
    const int n = r2 - r1 + 1;
    if (n < 2 || c1 > c2) return;
    QVector<QVector<SortValue>> values;
    QVector<bool> descending;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const int order = k < orders.size() ? orders[k] : SortKeyOrderNone;
        const int col = keys[k];
        if (order == SortKeyOrderNone || col < 0 || col > columnCount()) continue;
        QVector<SortValue> column(n);
        for (int i = 0; i < n; ++i) {
            SortValue& v = column[i];
            if (col == 0) {  // the row-number column orders by position
                v = SortValue{false, true, double(r1 + i), QString()};
                continue;
            }
            const int type = formatAt(col, r1 + i).type;
            v.text = cellValue(col, r1 + i);
            v.blank = v.text.isEmpty();
            v.numeric = type == CellTypeNumber || type == CellTypeCheckBox;
            if (v.numeric) v.number = SpreadGridCell::parseNumber(v.text).value_or(0);
        }
        values.append(column);
        descending.append(order == SortKeyOrderDescending);
    }
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (qsizetype k = 0; k < values.size(); ++k) {
            const SortValue& va = values[k][a];
            const SortValue& vb = values[k][b];
            if (va.blank != vb.blank) return vb.blank;  // empty cells go last either way
            if (va.blank) continue;
            const int c = compareValues(va, vb);
            if (c != 0) return descending[k] ? c > 0 : c < 0;
        }
        return false;
    });
    if (std::is_sorted(order.begin(), order.end())) return;
    ++m_programMove;
    m_model->permuteRows(c1, c2, r1, order);
    --m_programMove;
}

void SpreadGrid::setReDraw(bool on) {
    if (m_redraw == on) return;
    m_redraw = on;
    m_model->setNotifying(on);
    setUpdatesEnabled(on);
    if (on) viewport()->update();
}

// ---- the user at work --------------------------------------------------------------------

void SpreadGrid::flushChange() {
    if (m_pendingCol < 0) return;
    const int col = m_pendingCol, row = m_pendingRow;
    m_pendingCol = m_pendingRow = -1;
    emit Change(col, row);
}

void SpreadGrid::applyUserEdit(const QModelIndex& index, QLineEdit* editor) {
    if (!editor->isModified()) return;
    const int col = index.column() + 1, row = index.row() + 1;
    const std::optional<QString> v =
        m_scanRefused ? std::nullopt
                      : SpreadGridCell::userValueOf(formatAt(col, row), editor->text());
    if (!v) {  // refused: the cell keeps what it held, and a box says why once it is closed
        m_refusedCol = col;
        m_refusedRow = row;
        m_refusedInput = editor->text();
        return;
    }
    m_model->setValue(col, row, *v);
    m_pendingCol = col;
    m_pendingRow = row;
}

bool SpreadGrid::acceptsEditor(QLineEdit* editor) const {
    const QModelIndex i = currentIndex();
    if (!i.isValid()) return true;
    if (m_scanRefused) return false;
    return !editor->isModified() ||
           SpreadGridCell::userValueOf(formatAt(i.column() + 1, i.row() + 1), editor->text());
}

// Keys inside an open editor, step by step: Enter's KeyPress, the keys that leave the cell,
// Esc, and typed characters. Returns true when the key is used up here.
bool SpreadGrid::editorKey(QLineEdit* editor, QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const int key = e->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !enterPassesKeyPress()) return true;
    if (isLeavingKey(key)) {
        leaveEditor(editor, key, e->modifiers());
        return true;
    }
    if (key == Qt::Key_Escape) {
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    }
    return typedKey(editor, e);
}

bool SpreadGrid::isLeavingKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
           key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Enter goes to the KeyPress handlers first; false when one of them took it.
bool SpreadGrid::enterPassesKeyPress() {
    int k = 13;
    emit KeyPress(k);
    return k != 0;
}

// Ends the edit with the value taken whole, or refused whole with a box (never a trap: the
// entry goes and the cell keeps its value), then moves as the key says.
void SpreadGrid::leaveEditor(QLineEdit* editor, int key, Qt::KeyboardModifiers mods) {
    if (!acceptsEditor(editor)) {
        const QString refused = editor->text();
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        refuseEdit(m_activeCol, m_activeRow, refused);
        return;
    }
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        moveByEnter();
    else if (key == Qt::Key_Up)
        moveTo(m_activeCol, m_activeRow - 1);
    else if (key == Qt::Key_Down)
        moveTo(m_activeCol, m_activeRow + 1);
    else
        tabOn(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
}

// A typed character: through KeyPress (unless it came through it on its way into a new
// editor), then through the kind's filter. True when the editor must not take it as it is.
bool SpreadGrid::typedKey(QLineEdit* editor, QKeyEvent* e) {
    const char32_t typed = SpreadGridCell::characterOf(e->text());
    if (!typed || !(QChar::isPrint(typed) || typed == U'\b')) return false;
    char32_t c = typed;
    bool byHand = e->spontaneous();
    if (m_keyFiltered) {
        m_keyFiltered = false;
        byHand = m_keyByHand;
    } else {
        // A key typed by hand starts the user's own value: a refused scan key before it no
        // longer counts against it.
        if (byHand) m_scanRefused = false;
        int k = static_cast<int>(c);
        emit KeyPress(k);
        if (k <= 0 || k > QChar::LastValidCodePoint) {
            if (!byHand && c != U'\b') m_scanRefused = true;
            return true;
        }
        if (static_cast<char32_t>(k) != c) {
            c = static_cast<char32_t>(k);
            if (QChar::isPrint(c) && cellTakesKey(editor, c, byHand))
                editor->insert(QString::fromUcs4(&c, 1));
            return true;
        }
    }
    if (c == U'\b') return false;
    return !cellTakesKey(editor, c, byHand);
}

// A key typed by hand passes the kind's filter: a character the kind never holds, or one that
// would take a number out of its range or a text beyond its length, is refused with a beep.
// A scan's keys all go in, so that a scanned value is never changed on its way: the cell
// takes it whole or refuses it whole as it is entered.
bool SpreadGrid::cellTakesKey(QLineEdit* editor, char32_t c, bool byHand) const {
    if (!byHand) return true;
    if (SpreadGridCell::acceptsChar(formatAt(m_activeCol, m_activeRow), c) &&
        typedTextFits(editor, QString::fromUcs4(&c, 1)))
        return true;
    beep();
    return false;
}

bool SpreadGrid::typedTextFits(QLineEdit* editor, const QString& typed) const {
    const SpreadGridCellFormat& f = formatAt(m_activeCol, m_activeRow);
    if (f.type != CellTypeNumber && !(f.type == CellTypeEdit && f.maxEditLen > 0)) return true;
    QString after = editor->text();
    if (editor->hasSelectedText())
        after.replace(editor->selectionStart(), editor->selectedText().size(), typed);
    else
        after.insert(editor->cursorPosition(), typed);
    if (f.type == CellTypeNumber) return SpreadGridCell::typedNumberFits(f, after);
    return SpreadGridCell::withinLength(f, after);
}

void SpreadGrid::refuseEdit(int col, int row, const QString& input) {
    MsgBox(SpreadGridCell::refusalText(formatAt(col, row), input), vbOKOnly | vbExclamation,
           QStringLiteral("入力エラー"));
}

// Text committed by an input method: each character goes through KeyPress and the kind's
// filter, as typed keys do; what would pass the editor's length limit is left out.
QString SpreadGrid::filterTyped(const QString& typed, QLineEdit* editor) {
    const SpreadGridCellFormat f = formatAt(m_activeCol, m_activeRow);
    QString kept;
    bool full = false;
    for (const char32_t c : QStringView(typed).toUcs4()) {
        int k = static_cast<int>(c);
        emit KeyPress(k);
        if (k <= 0 || k > QChar::LastValidCodePoint) continue;
        const char32_t taken = static_cast<char32_t>(k);
        if (!SpreadGridCell::acceptsChar(f, taken) || !QChar::isPrint(taken) || full) continue;
        const QString one = QString::fromUcs4(&taken, 1);
        if (editor && !typedTextFits(editor, kept + one)) {
            full = true;
            beep();
            continue;
        }
        kept += one;
    }
    return kept;
}

void SpreadGrid::keyPressEvent(QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QTableView::keyPressEvent(e);
        return;
    }
    e->accept();
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!enterPassesKeyPress()) return;
            if (m_scanRefused) {  // every key of the scan was refused: the cell keeps its value
                m_scanRefused = false;
                refuseEdit(m_activeCol, m_activeRow);
                return;
            }
            moveByEnter();
            return;
        case Qt::Key_Tab:
            tabOn(!(e->modifiers() & Qt::ShiftModifier));
            return;
        case Qt::Key_Backtab:
            tabOn(false);
            return;
        default:
            break;
    }
    // A character beyond the basic plane is one key, as the window system types it.
    const char32_t typed = SpreadGridCell::characterOf(e->text());
    if (!typed || !(QChar::isPrint(typed) || typed == U'\b')) {
        QTableView::keyPressEvent(e);
        return;
    }
    int k = static_cast<int>(typed);
    emit KeyPress(k);
    const QModelIndex cur = currentIndex();
    const bool byHand = e->spontaneous();
    if (byHand) m_scanRefused = false;  // as in typedKey
    if (!cur.isValid()) return;
    const int col = cur.column() + 1, row = cur.row() + 1;
    if (k <= 0 || k > QChar::LastValidCodePoint) {
        // A scan whose key a form refused is refused whole as it is entered.
        if (!byHand && typed != U'\b' && editable(col, row)) m_scanRefused = true;
        return;
    }
    const char32_t c = static_cast<char32_t>(k);
    const SpreadGridCellFormat& f = formatAt(col, row);
    if (f.type == CellTypeCheckBox) {
        if (c == U' ' && !isCellLocked(col, row)) toggleCheck(col, row);
        return;
    }
    if (c != U'\b' && byHand && !SpreadGridCell::acceptsChar(f, c)) {
        beep();
        return;
    }
    QKeyEvent forEditor(QEvent::KeyPress, c == typed ? e->key() : 0, e->modifiers(),
                        QString::fromUcs4(&c, 1));
    m_keyFiltered = true;
    m_keyByHand = byHand;
    if (!edit(cur, AnyKeyPressed, &forEditor)) m_keyFiltered = false;
    m_keyFiltered = false;
}

QLineEdit* SpreadGrid::openEditor() const {
    for (QLineEdit* e : viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (e->isVisible()) return e;
    return nullptr;
}

// Input-method text typed on a cell that is not being edited opens its editor and goes there,
// where the editor's filter passes it through KeyPress.
void SpreadGrid::inputMethodEvent(QInputMethodEvent* e) {
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || (e->commitString().isEmpty() && e->preeditString().isEmpty())) {
        e->ignore();
        return;
    }
    QLineEdit* editor = openEditor();
    if (!editor && edit(cur, AnyKeyPressed, nullptr)) editor = openEditor();
    if (!editor) {
        filterTyped(e->commitString());  // a locked cell still reports the keys
        e->ignore();
        return;
    }
    QApplication::sendEvent(editor, e);
}

void SpreadGrid::mousePressEvent(QMouseEvent* e) {
    QTableView::mousePressEvent(e);
    if (e->button() != Qt::LeftButton) return;
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid() || i != currentIndex()) return;  // a cancelled move
    const int col = i.column() + 1, row = i.row() + 1;
    if (formatAt(col, row).type == CellTypeCheckBox && !isCellLocked(col, row))
        toggleCheck(col, row);
}

void SpreadGrid::toggleCheck(int col, int row) {
    const bool on = cellValue(col, row) != QLatin1String("1");
    m_model->setValue(col, row, on ? QStringLiteral("1") : QStringLiteral("0"));
    emit ButtonClicked(col, row, on ? 1 : 0);
    emit Change(col, row);
}

// A cell the user may edit: not a check box or static text, not locked, and not holding a
// figure stored beyond its range (shown whole, but an edit could only lose it).
bool SpreadGrid::editable(int col, int row) const {
    const SpreadGridCellFormat& f = formatAt(col, row);
    return f.type != CellTypeCheckBox && f.type != CellTypeStaticText && !isCellLocked(col, row) &&
           SpreadGridCell::holds(f, cellValue(col, row));
}

bool SpreadGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (index.isValid() && !editable(index.column() + 1, index.row() + 1)) return false;
    return QTableView::edit(index, trigger, event);
}

void SpreadGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    m_scanRefused = false;
    flushChange();
    if (m_refusedCol < 0) return;
    const int col = m_refusedCol, row = m_refusedRow;
    m_refusedCol = m_refusedRow = -1;
    refuseEdit(col, row, std::exchange(m_refusedInput, QString()));
}

// Scrolled to its end, the view would lay its last column against the right edge and cut
// the first one shown, whose text (at its left) then vanishes and leaves a blank sliver. The
// first column shown always starts whole, as at every other step of the scroll bar.
void SpreadGrid::keepFirstColumnWhole() {
    if (horizontalScrollMode() != ScrollPerItem) return;
    const QScrollBar* bar = horizontalScrollBar();
    if (bar->maximum() <= 0 || bar->value() != bar->maximum()) return;
    const int offset = horizontalHeader()->offset();
    horizontalHeader()->setOffsetToSectionPosition(bar->value());
    if (horizontalHeader()->offset() != offset) viewport()->update();
}

void SpreadGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0) keepFirstColumnWhole();
}

void SpreadGrid::updateGeometries() {
    QTableView::updateGeometries();
    keepFirstColumnWhole();
}

void SpreadGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    m_scanRefused = false;
    if (m_programMove > 0 || !current.isValid()) return;
    const int col = current.column() + 1, row = current.row() + 1;
    if (col == m_activeCol && row == m_activeRow) return;
    bool cancel = false;
    emit LeaveCell(m_activeCol, m_activeRow, col, row, cancel);
    if (!cancel) {
        m_activeCol = col;
        m_activeRow = row;
    }
    // A handler may have moved or removed rows meanwhile: keep the active cell a real one.
    if (cancel || !isCell(col, row)) {
        m_activeCol = std::clamp(m_activeCol, 1, std::max(1, columnCount()));
        m_activeRow = std::clamp(m_activeRow, 1, std::max(1, rowCount()));
        syncCurrent();
    }
}

void SpreadGrid::onFocusChanged(QWidget* old, QWidget* now) {
    const bool wasIn = old && (old == this || isAncestorOf(old));
    const bool isIn = now && (now == this || isAncestorOf(now));
    if (wasIn && !isIn) {
        bool cancel = false;
        emit LeaveCell(m_activeCol, m_activeRow, -1, -1, cancel);
        emit LostFocus();
    } else if (!wasIn && isIn) {
        emit GotFocus();
    }
}

void SpreadGrid::moveTo(int col, int row) {
    if (!isCell(col, row)) return;
    const QModelIndex i = model()->index(row - 1, col - 1);
    setCurrentIndex(i);
    scrollTo(i);
}

// The next visible cell, or Advance past the first or last one. False when there was no
// cell to move to.
bool SpreadGrid::moveNext(bool forward) {
    if (rowCount() < 1 || columnCount() < 1) return false;
    int col = m_activeCol, row = m_activeRow;
    for (int step = 0; step <= columnCount(); ++step) {
        col += forward ? 1 : -1;
        if (col > columnCount()) {
            col = 1;
            ++row;
        } else if (col < 1) {
            col = columnCount();
            --row;
        }
        if (row > rowCount() || row < 1) {
            emit Advance(forward);
            return false;
        }
        if (!isColumnHidden(col - 1)) break;
    }
    moveTo(col, row);
    return true;
}

// Tab and Shift+Tab walk the cells; an empty grid, and the last or first cell, pass them on
// to the window's next or previous control, so the focus never sinks into a grid. When the
// Advance handler moved the user elsewhere (a new entry row), the grid keeps the focus.
void SpreadGrid::tabOn(bool forward) {
    const int col = m_activeCol, row = m_activeRow;
    if (moveNext(forward)) return;
    const QWidget* focus = QApplication::focusWidget();
    const bool stillHere = focus && (focus == this || isAncestorOf(focus));
    if (!stillHere || col != m_activeCol || row != m_activeRow) return;
    QAbstractScrollArea::focusNextPrevChild(forward);
}

void SpreadGrid::moveByEnter() {
    switch (m_enterAction) {
        case EditEnterActionDown:
            moveTo(m_activeCol, m_activeRow + 1);
            break;
        case EditEnterActionRight:
            moveTo(m_activeCol + 1, m_activeRow);
            break;
        case EditEnterActionNext:
            moveNext(true);
            break;
        default:
            break;
    }
}
static_assert(int(SpreadGrid::ValueRole) == int(SpreadGridModel::ValueRole) &&
              int(SpreadGrid::BoldRole) == int(SpreadGridModel::BoldRole));
