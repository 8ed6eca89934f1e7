#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QHash>
#include <QMap>
#include <QTableView>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

#include "platform/SpreadGridCell.h"
#include "platform/SpreadGridConst.h"

class QFontMetricsF;
class QLineEdit;
class SpreadGridDelegate;
class SpreadGridModel;
class SpreadGridText;

// The spreadsheet grid of the forms. Rows and columns count from 1; row 0 is the caption row
// and column 0 the row-number column. As with the control the forms were written for, most
// properties act on the current cell chosen with setRow() / setCol() (Row -1: the whole column,
// Col -1: the whole row; with block mode on, the block from (Col, Row) to (Col2, Row2)).
//
// The grid is a view over its own model (SpreadGridModel), which keeps each cell as a compact
// value and works out what it shows only when painted, so a grid of 200,000 rows fills in
// about the time its query takes. Fill it with redraw off: writes then tell the view nothing.
//
// Only the user's own edits raise Change and ButtonClicked; nothing the program writes does,
// so a form can fill the grid without its handlers running. Handlers that take a reference
// (KeyPress, LeaveCell) must be connected directly.
class SpreadGrid : public QTableView {
    Q_OBJECT
public:
    explicit SpreadGrid(QWidget* parent = nullptr);
    ~SpreadGrid() override;

    // The grid that `w` is or lies in (a cell's editor lies in its grid), or nullptr: the
    // focused widget is the editor while a cell is edited, yet the active control is the grid.
    static SpreadGrid* of(QWidget* w);

    // Size. A smaller row count drops the rows beyond it; a larger one adds empty rows.
    int MaxRows() const;
    void setMaxRows(int rows);
    // Adds `count` empty rows before row `row` (1 to MaxRows + 1); the row count grows. The
    // rows below move down with their values, kinds, locks, colours and captions.
    void AddRows(int row, int count = 1);
    int MaxCols() const;
    void setMaxCols(int cols);

    // What a row shows the record of, so that input aimed at it while the window was busy
    // finds it wherever it stands then (LockedInput). By default the texts of its cells; a form
    // whose rows change under the user (a scan adds a top row) names the record itself.
    void setRowKey(std::function<QString(int row)> key) { m_rowKey = std::move(key); }
    QString RowKey(int row) const;
    // The row whose key is `key`, looked for at `near` first; 0 when none.
    int RowOfKey(const QString& key, int near) const;
    // A row as the viewport last painted it: what a click made since was aimed at, though the
    // rows may have moved before the screen showed it.
    struct PaintedRow {
        int top = 0, height = 0;  // in the viewport
        int row = 0;
        QString key;
    };
    // The painted row at height `y` of the viewport, or nullptr.
    const PaintedRow* PaintedRowAt(int y) const;
    // The active row (its number and record) as the viewport last painted it, which a button
    // acting on the active row was aimed at; the active row now while none was painted.
    PaintedRow PaintedActiveRow() const;
    // Makes `row` the active row as the user's move there does: the form hears of it
    // (LeaveCell) and may refuse. Whether `row` is the active row then.
    bool MoveActiveRow(int row);

    // Addressing.
    int Row() const { return m_row; }
    void setRow(int row) { m_row = row; }
    int Col() const { return m_col; }
    void setCol(int col) { m_col = col; }
    int Row2() const { return m_row2; }
    void setRow2(int row) { m_row2 = row; }
    int Col2() const { return m_col2; }
    void setCol2(int col) { m_col2 = col; }
    bool BlockMode() const { return m_blockMode; }
    void setBlockMode(bool on) { m_blockMode = on; }

    // Contents: Text is what the cell shows, Value what it keeps (numbers without separators,
    // dates "YYYYMMDD", times "HHMMSS", check boxes "1" / "0").
    QString Text() const;
    void setText(const QString& text);
    QString Value() const;
    void setValue(const QString& value);
    QString GetText(int col, int row) const;
    void SetText(int col, int row, const QString& text);
    // Writes `texts` into row `row` from column `firstCol` on, as SetText does cell by cell.
    void SetRowText(int row, const QStringList& texts, int firstCol = 1);

    // Cell kind.
    int CellType() const;
    void setCellType(int type);
    int TypeMaxEditLen() const;
    void setTypeMaxEditLen(int chars);       // limit in characters
    void setTypeMaxEditLenBytes(int bytes);  // limit in code-page-932 bytes
    bool TypeMaxEditLenInBytes() const;
    double TypeNumberMin() const;
    void setTypeNumberMin(double v);
    double TypeNumberMax() const;
    void setTypeNumberMax(double v);
    int TypeNumberDecPlaces() const;
    void setTypeNumberDecPlaces(int places);
    bool TypeNumberShowSep() const;
    void setTypeNumberShowSep(bool on);
    QDate TypeDateMin() const;
    void setTypeDateMin(const QDate& d);
    QDate TypeDateMax() const;
    void setTypeDateMax(const QDate& d);

    // Look and protection. Locked cells refuse edits while Protect is on (the default).
    bool Lock() const;
    void setLock(bool locked);
    bool Protect() const { return m_protect; }
    void setProtect(bool on) { m_protect = on; }
    QColor BackColor() const;
    void setBackColor(const QColor& c);
    QColor ForeColor() const;
    void setForeColor(const QColor& c);
    bool FontBold() const;
    void setFontBold(bool bold);
    bool ColHidden() const;
    void setColHidden(bool hidden);
    // In characters; 0 hides the column. A number column is shown at least this wide, and
    // wider while it holds a number that would not fit: a number is never shown cut.
    double ColWidth(int col) const;
    void setColWidth(int col, double chars);
    // A text of fixed form the column always shows whole (a serial, a post code, a phone
    // number), measured in the font the cells are shown in. Date and time columns take the
    // form of their kind; every column shows its caption whole.
    void setColSample(int col, const QString& sample);
    // The column lists texts that are always shown whole: it is never narrower than its
    // longest allowed text, `leastChars` of the widest character of kind `widest` in its font,
    // and widens to its widest text (and narrows again), so no text is shown cut.
    enum class Widest { Digit, FullWidth };
    void setColWhole(int col, int leastChars, Widest widest);
    // Codes (a product's, a partner's, a staff user's) have room for kCodeDigits digits: codes
    // of one maker differ only in their last digits.
    static constexpr int kCodeDigits = 13;
    void setColCode(int col) { setColWhole(col, kCodeDigits, Widest::Digit); }
    // The length limit of the column's text cells binds only what the user types: a longer
    // text the program writes (one another program stored) is kept whole. An edit of such a
    // text is taken once it is back within the limit.
    void setColLimitsTypingOnly(int col);
    // The column (a free text, such as a name) gives up room, down to its caption's width,
    // when that lets every column show whole in the grid's visible area; otherwise it keeps
    // its width and the grid scrolls sideways. One column of a grid yields.
    void setColYields(int col);
    // The font the forms' widths were drawn in: a character of width is its average
    // character, whatever font the cells are shown in. "ＭＳ Ｐゴシック" 9 pt unless a form
    // says otherwise.
    QFont DesignFont() const { return m_designFont; }
    void setDesignFont(const QFont& font);
    double designCharWidth() const;

    // The platform's beep for a refused key or edit; a test may count them through a hook.
    static void beep();
    static void setBeepHook(std::function<void()> hook);

    // The active cell: the one the user works in.
    int ActiveRow() const { return m_activeRow; }
    int ActiveCol() const { return m_activeCol; }
    void SetActiveCell(int col, int row);

    // Operations (SpreadAction) and sorting.
    int Action() const { return m_action; }
    void setAction(int action);
    int SortBy() const { return m_sortBy; }
    void setSortBy(int by) { m_sortBy = by; }
    int SortKey(int key) const { return m_sortKeys.value(key, -1); }
    void setSortKey(int key, int col) { m_sortKeys[key] = col; }
    int SortKeyOrder(int key) const { return m_sortOrders.value(key, SortKeyOrderNone); }
    void setSortKeyOrder(int key, int order) { m_sortOrders[key] = order; }
    void Sort(int col, int row, int col2, int row2, const QList<int>& keys,
              const QList<int>& orders);

    // Redraw switch: off while a form fills the grid, so nothing is painted per cell.
    bool ReDraw() const { return m_redraw; }
    void setReDraw(bool on);
    int EditEnterAction() const { return m_enterAction; }
    void setEditEnterAction(int action) { m_enterAction = action; }

    // For the editors.
    const SpreadGridCellFormat& formatAt(int col, int row) const;
    bool isCellLocked(int col, int row) const;
    QString cellValue(int col, int row) const;
    void applyUserEdit(const QModelIndex& index, QLineEdit* editor);
    bool acceptsEditor(QLineEdit* editor) const;
    bool editorKey(QLineEdit* editor, QKeyEvent* event);
    QString filterTyped(const QString& typed, QLineEdit* editor = nullptr);
    void flushChange();

    // Item data of a cell besides its shown text and colours.
    enum Role { ValueRole = Qt::UserRole + 1, BoldRole };

signals:
    void Change(int col, int row);
    void Click(int col, int row);
    void DblClick(int col, int row);
    void KeyPress(int& keyAscii);
    void Advance(bool forward);
    void LeaveCell(int col, int row, int newCol, int newRow, bool& cancel);
    void ButtonClicked(int col, int row, int buttonDown);
    void GotFocus();
    void LostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyboardSearch(const QString&) override {}
    void inputMethodEvent(QInputMethodEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Range {
        int c1, c2, r1, r2;
        bool wholeColumns;  // Row -1: the columns themselves, also for rows added later
    };
    int rowCount() const;
    int columnCount() const;
    bool isCell(int col, int row) const;
    Range addressed() const;
    void forEachCell(const Range& r, const std::function<void(int, int)>& fn);
    template <typename Cell, typename Column>
    void setLook(Cell&& cell, Column&& column);
    void writeCell(int col, int row, const QString& input);
    void changeFormat(const std::function<void(SpreadGridCellFormat&)>& change);
    void setCellFormat(int col, int row, const SpreadGridCellFormat& f);
    void setColumnFormat(int col, const SpreadGridCellFormat& f);
    const SpreadGridCellFormat& currentFormat() const;
    QString headerText(int col, int row) const;
    void setHeaderText(int col, int row, const QString& text);

    void deleteRows(int row, int count);
    void insertRows(int row, int count);
    void syncCurrent();
    void moveTo(int col, int row);
    bool moveNext(bool forward);
    void tabOn(bool forward);
    void keepFirstColumnWhole();
    static bool isLeavingKey(int key);
    bool enterPassesKeyPress();
    void leaveEditor(QLineEdit* editor, int key, Qt::KeyboardModifiers mods);
    bool typedKey(QLineEdit* editor, QKeyEvent* event);
    bool cellTakesKey(QLineEdit* editor, char32_t c, bool byHand) const;
    bool typedTextFits(QLineEdit* editor, const QString& typed) const;
    bool editable(int col, int row) const;
    void refuseEdit(int col, int row, const QString& input = QString());
    void moveByEnter();
    void toggleCheck(int col, int row);
    QLineEdit* openEditor() const;
    void onFocusChanged(QWidget* old, QWidget* now);
    void sortRows(int c1, int c2, int r1, int r2, const QList<int>& keys, const QList<int>& orders);
    int widthInPixels(double chars) const;
    void fitColumn(int col);
    void fitRowHeader();
    void fitColumns();
    void notePaintedRows();
    void fitYieldingColumn();
    int numberTextWidth(quint64 shape);
    int cellFrame() const;
    int fixedFormWidth(int col);
    static QChar widestDigit(const QFontMetricsF& fm);
    static QString widestFullWidth(const QFontMetricsF& fm);
    int wholeTextWidth(const SpreadGridText& text, bool bold);
    int wideTextWidth(const QString& text, bool bold);

    struct ColumnSize {
        double chars = 8.5;
        int leastPx = 0;  // the width set in characters, in pixels
        int shownPx = 0;  // at least leastPx, its fixed forms', and its widest number's
        QString sample;   // a fixed-form text shown whole
        // Texts shown whole: the length of the longest allowed, and its widest character.
        int wholeChars = 0;
        Widest widest = Widest::Digit;
    };

    SpreadGridModel* m_model;
    SpreadGridDelegate* m_delegate;
    QVector<ColumnSize> m_sizes;     // index 0: the row-number column
    QHash<quint64, int> m_numberPx;  // text width of each number shape in the grid's font
    QVector<qreal> m_latinPx[2];     // advance of each Latin-1 character, plain and bold
    // Width of each other text shown whole, plain and bold.
    QHash<QString, int> m_widePx[2];
    int m_row = 1, m_col = 1, m_row2 = 1, m_col2 = 1;
    std::function<QString(int)> m_rowKey;
    std::vector<PaintedRow> m_painted;
    std::optional<PaintedRow> m_paintedActive;
    bool m_blockMode = false;
    int m_activeRow = 1, m_activeCol = 1;
    int m_action = ActionActiveCell;
    int m_sortBy = SortByRow;
    QMap<int, int> m_sortKeys, m_sortOrders;
    bool m_redraw = true;
    bool m_protect = true;
    int m_enterAction = EditEnterActionNone;
    int m_programMove = 0;
    bool m_keyFiltered = false;  // the key being handed to a new editor went through KeyPress
    bool m_keyByHand = false;    // ... and came from the keyboard, not from a scan
    bool m_scanRefused = false;  // a form's KeyPress refused a key of the scan being entered
    QFont m_designFont;
    bool m_rowHeaderSet = false;               // the form gave the row-number column its width
    int m_yieldCol = 0;                        // the column that gives up room, 0 for none
    int m_refusedCol = -1, m_refusedRow = -1;  // an edit refused as the editor lost the focus
    QString m_refusedInput;                    // and what it held
    int m_pendingCol = -1, m_pendingRow = -1;
};
