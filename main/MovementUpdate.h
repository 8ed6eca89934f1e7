#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "common/HeldWrite.h"
#include "storekeep/StoreTypes.h"

class DBCtl;
class TBTable;

// What the receiving and shipping pages do to their stored movements without a widget: the
// period query into the page's row buffer (TblInp / TblOutp) and the grid rows made from it,
// a cell edit stored into its buffer row, the update of edited rows and the cancellation of
// one movement, each with its stock changes and one commit (or one rollback).
//
// Every stock change is an exact decimal (DecimalQty): a receipt, its corrections and its
// cancellation cancel out to the digit, fractions included. Bill-of-materials components move
// only with receipts; returns of a shipment never move stock.
class MovementUpdate {
public:
    enum class Kind { Receipt, Shipment };

    // Grid columns of both movement grids (17 columns; the last three from the end).
    static constexpr int ColCode = 1;
    static constexpr int ColPrice = 3;
    static constexpr int ColSuu = 4;
    static constexpr int ColAmount = 6;
    static constexpr int ColLabel = 8;
    static constexpr int ColReturns = 11;        // receiving: Henkyaku
    static constexpr int ColStoredReturns = 15;  // receiving only (hidden)
    static constexpr int ColStoredSuu = 16;      // hidden
    static constexpr int ColRow = 17;            // hidden: the buffer row
    static constexpr int ColumnCount = 17;

    MovementUpdate(DBCtl& db, Kind kind);

    Kind kind() const { return m_kind; }
    bool receipt() const { return m_kind == Kind::Receipt; }
    TBTable& buffer() const;
    QString code(qint32 n) const { return m_code.get(n); }
    // The movement's creation stamp (InpDate), its identity.
    QString stamp(qint32 n) const { return m_stamp.get(n); }

    // ----- period query -----
    // "WHERE NyuDate >= 'from'  AND NyuDate <= 'to'" (SyuDate for shipments), dates quoted.
    QString periodWhere(const QString& from, const QString& to) const;
    // Rows of the period (the buffer is not touched), or a negative code.
    DBResult count(const QString& from, const QString& to);
    // Loads the period into the buffer, oldest first; on failure the buffer stays as it was.
    DBResult load(const QString& from, const QString& to);
    // Reads the buffer's rows again as the table holds them, unmarked, in the order of a
    // search: what discarded edits leave. A row gone from the table drops out. On failure the
    // buffer stays as it was.
    DBResult reread();
    // The 17 cells of the grid row that shows buffer row `n`; the label mark "0".
    QStringList rowCells(qint32 n) const;
    // Unit price x (quantity - returns) - discount of buffer row `n`, "##,###,###,###,##0",
    // worked out exactly whatever the stored figures hold: beyond the amount cell's range it
    // reads overflowText(); with a figure that is no number it is empty (no figure at all).
    QString amount(qint32 n) const;
    static QString overflowText() { return QStringLiteral("（桁落ち）"); }

    // How a stored figure (price, quantity, discount, returns) goes into a number cell: as a
    // number with as many decimals as it holds (beyond the cell's range the grid shows it whole
    // and read-only), or as a read-only text: overflowText() beyond 14 digits, the exact figure
    // when it has more decimals than a cell shows, the stored text when it is no number.
    struct FigureCell {
        bool number = true;  // false: a read-only text cell
        int decimals = 0;    // decimal places of a number cell
        QString text;        // what to write into the cell
    };
    static FigureCell figureCell(const QString& stored);
    static constexpr int MaxCellDecimals = 9;

    // ----- editing -----
    enum class Edit {
        NotEditable,  // a column without a rule: nothing to do
        Unchanged,    // the cell equals the buffer
        Stored,       // stored into the buffer row (marked "U")
        Refused,      // an emptied date or time, or a figure that is no number: not stored
    };
    struct EditResult {
        Edit edit = Edit::NotEditable;
        bool number = false;  // a figure column: the amount is to be shown again
        QString cellText;     // what the cell is to show now ("" when it stays)
    };
    // The cell (`col` of the grid) now holds `value` (numbers without separators) and shows
    // `text`; stores it into buffer row `n` by the column's rule.
    EditResult applyEdit(qint32 n, int col, const QString& value, const QString& text);

    // ----- update -----
    struct Row {
        int gridRow = 0;
        qint32 n = 0;            // buffer row (grid column 17)
        QString code;            // grid column 1
        QString stored;          // stored quantity (column 16)
        QString current;         // quantity in the grid (column 4)
        QString storedReturns;   // receiving: column 15
        QString currentReturns;  // receiving: column 11
    };
    enum class Outcome {
        Done,            // every edited row written with its stock changes, committed
        PostingRefused,  // a stock posting failed or a figure is no number: rolled back
        WriteFailed,     // a row could not be written twice, or another program changed or
                         // removed it since this page read or wrote it: rolled back
        CommitFailed,    // the commit failed: rolled back; the page must read its rows again
        InUse,           // another program held the data file past the wait, for the write turn,
                         // a statement or the commit: nothing stored, the edits kept for
                         // another try
        SizeLimit,       // a write went past the limit on the size of a file: the same
        WriteFault,      // a write of the disk failed (full, quota, largest file, I/O error;
                         // fault() says which): the same
        NoTurn,          // no write turn for a reason of the store's own (its box has told
                         // why): nothing written
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        int failedRow = 0;         // grid row of the failure
        std::vector<int> written;  // grid rows written (committed only when Done)
    };
    // Writes the rows flagged "U" among `rows` (grid order) with stamp `stamp`, each only
    // while the table still holds it as this page last read or wrote it. After a rollback
    // the buffer agrees with the database again: rows written before the failure get their
    // "U" back, and a refused row's quantity (and returns) return to the stored texts, its
    // other edits kept. A run shows its boxes only once the write lock is given up.
    Result update(const std::vector<Row>& rows, const QString& stamp);

    // ----- cancellation -----
    enum class Cancel {
        Done,            // deleted with its stock changes, committed; the buffer row is gone
        PostingRefused,  // rolled back; nothing changed
        DeleteFailed,    // gone, changed by another program, or not deleted: rolled back; the
                         // buffer row keeps its flag
        CommitFailed,    // rolled back; the buffer row stays (the page must read its rows again)
        InUse,           // another program held the data file past the wait: nothing changed
        SizeLimit,       // a write went past the limit on the size of a file: nothing changed
        WriteFault,      // a write of the disk failed (fault() says why): nothing changed
    };
    // Cancels the movement of buffer row `n` whose stored quantity (and returns) are given,
    // only while the table still holds it as this page last read or wrote it.
    Cancel cancel(qint32 n, const QString& stored, const QString& storedReturns,
                  const QString& stamp);

    // Why the last update or cancellation that ended held up stored nothing (InUse, SizeLimit,
    // WriteFault); None after any other end.
    HeldWrite::Cause fault() const { return m_fault; }

    // Stock change of an update ((Qn - Qs) - (Rn - Rs) receiving, -(Qn - Qs) shipping) and of a
    // cancellation (-(Qs - Rs) receiving, +Qs shipping), as plain decimal text; "" when a
    // figure is no number.
    QString updateChange(const Row& r) const;
    QString cancelChange(const QString& stored, const QString& storedReturns) const;

private:
    struct Field {
        std::function<QString(qint32)> get;
        std::function<void(qint32, const QString&)> set;
    };
    enum class Rule { Number, Date, Time, Text };
    struct Column {
        int col;
        Rule rule;
        Field field;
    };

    const Column* columnOf(int col) const;
    DBResult select(const QString& where);
    bool postChange(const QString& code, const QString& name, const QString& change,
                    const QString& stamp, bool withComponents);
    bool postComponents(const QString& code, const QString& change, const QString& stamp);
    void rollback();
    void markUpdated(qint32 n);
    void restoreStoredFigures(qint32 n);
    bool takeTurn();
    template <typename End>
    End heldOr(End otherwise);
    template <typename End>
    End heldTurn(End otherwise) const;

    DBCtl& m_db;
    const Kind m_kind;
    Field m_code, m_name, m_price, m_suu, m_nebiki, m_ret1, m_ret2, m_date, m_time, m_bikou;
    Field m_partner, m_staff, m_unit, m_stamp;
    std::vector<Column> m_columns;
    HeldWrite::Cause m_fault = HeldWrite::Cause::None;
};
