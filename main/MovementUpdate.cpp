#include "main/MovementUpdate.h"

#include <optional>

#include "common/DecimalQty.h"
#include "common/HeldWrite.h"
#include "common/RunBoxes.h"
#include "main/GridRowData.h"
#include "main/ZaikoUpdate.h"
#include "platform/OrvError.h"
#include "storekeep/DBCtl.h"
#include "storekeep/EngineError.h"
#include "storekeep/SqlText.h"
#include "storekeep/WhereCode.h"
#include "storekeep/WriteTurn.h"

namespace {

template <class T>
struct Accessor {
    QString (T::*get)(qint32) const;
    void (T::*set)(qint32, const QString&);
};

QString asDate(const QString& d) { return d.left(4) + u'/' + d.mid(4, 2) + u'/' + d.mid(6, 2); }
QString asTime(const QString& t) { return t.left(2) + u':' + t.mid(2, 2) + u':' + t.mid(4, 2); }

}  // namespace

MovementUpdate::MovementUpdate(DBCtl& db, Kind kind) : m_db(db), m_kind(kind) {
    auto bind = [](auto& table, auto acc) {
        return Field{[&table, acc](qint32 n) { return (table.*acc.get)(n); },
                     [&table, acc](qint32 n, const QString& v) { (table.*acc.set)(n, v); }};
    };
    if (receipt()) {
        TBInput& t = db.TblInp();
        using A = Accessor<TBInput>;
        m_code = bind(t, A{&TBInput::rec_Code, &TBInput::setRec_Code});
        m_name = bind(t, A{&TBInput::rec_Name, &TBInput::setRec_Name});
        m_price = bind(t, A{&TBInput::rec_NyuPrice, &TBInput::setRec_NyuPrice});
        m_suu = bind(t, A{&TBInput::rec_NyuSuu, &TBInput::setRec_NyuSuu});
        m_nebiki = bind(t, A{&TBInput::rec_NyuNebiki, &TBInput::setRec_NyuNebiki});
        m_ret1 = bind(t, A{&TBInput::rec_Henkyaku, &TBInput::setRec_Henkyaku});
        m_date = bind(t, A{&TBInput::rec_NyuDate, &TBInput::setRec_NyuDate});
        m_time = bind(t, A{&TBInput::rec_NyuTime, &TBInput::setRec_NyuTime});
        m_bikou = bind(t, A{&TBInput::rec_Bikou, &TBInput::setRec_Bikou});
        m_partner = bind(t, A{&TBInput::rec_NysName, &TBInput::setRec_NysName});
        m_staff = bind(t, A{&TBInput::rec_TanName, &TBInput::setRec_TanName});
        m_unit = bind(t, A{&TBInput::rec_Unit, &TBInput::setRec_Unit});
        m_stamp = bind(t, A{&TBInput::rec_InpDate, &TBInput::setRec_InpDate});
        m_columns = {{3, Rule::Number, m_price},  {4, Rule::Number, m_suu},
                     {5, Rule::Number, m_nebiki}, {11, Rule::Number, m_ret1},
                     {12, Rule::Date, m_date},    {13, Rule::Time, m_time},
                     {14, Rule::Text, m_bikou}};
    } else {
        TBOutput& t = db.TblOutp();
        using A = Accessor<TBOutput>;
        m_code = bind(t, A{&TBOutput::rec_Code, &TBOutput::setRec_Code});
        m_name = bind(t, A{&TBOutput::rec_Name, &TBOutput::setRec_Name});
        m_price = bind(t, A{&TBOutput::rec_SyuPrice, &TBOutput::setRec_SyuPrice});
        m_suu = bind(t, A{&TBOutput::rec_SyuSuu, &TBOutput::setRec_SyuSuu});
        m_nebiki = bind(t, A{&TBOutput::rec_SyuNebiki, &TBOutput::setRec_SyuNebiki});
        m_ret1 = bind(t, A{&TBOutput::rec_RHenkyaku, &TBOutput::setRec_RHenkyaku});
        m_ret2 = bind(t, A{&TBOutput::rec_FHenkyaku, &TBOutput::setRec_FHenkyaku});
        m_date = bind(t, A{&TBOutput::rec_SyuDate, &TBOutput::setRec_SyuDate});
        m_time = bind(t, A{&TBOutput::rec_SyuTime, &TBOutput::setRec_SyuTime});
        m_bikou = bind(t, A{&TBOutput::rec_Bikou, &TBOutput::setRec_Bikou});
        m_partner = bind(t, A{&TBOutput::rec_SysName, &TBOutput::setRec_SysName});
        m_staff = bind(t, A{&TBOutput::rec_TanName, &TBOutput::setRec_TanName});
        m_unit = bind(t, A{&TBOutput::rec_Unit, &TBOutput::setRec_Unit});
        m_stamp = bind(t, A{&TBOutput::rec_InpDate, &TBOutput::setRec_InpDate});
        m_columns = {{3, Rule::Number, m_price},  {4, Rule::Number, m_suu},
                     {5, Rule::Number, m_nebiki}, {11, Rule::Number, m_ret1},
                     {12, Rule::Number, m_ret2},  {13, Rule::Date, m_date},
                     {14, Rule::Time, m_time},    {15, Rule::Text, m_bikou}};
    }
}

TBTable& MovementUpdate::buffer() const {
    return receipt() ? static_cast<TBTable&>(m_db.TblInp()) : m_db.TblOutp();
}

// ----- period query -------------------------------------------------------------------------

QString MovementUpdate::periodWhere(const QString& from, const QString& to) const {
    const QString column = receipt() ? QStringLiteral("NyuDate") : QStringLiteral("SyuDate");
    return QStringLiteral("WHERE ") + column + QStringLiteral(" >= ") + SqlText::literal(from) +
           QStringLiteral("  AND ") + column + QStringLiteral(" <= ") + SqlText::literal(to);
}

DBResult MovementUpdate::count(const QString& from, const QString& to) {
    const QString where = periodWhere(from, to);
    return receipt() ? m_db.TblInp().GetNum(where) : m_db.TblOutp().GetNum(where);
}

DBResult MovementUpdate::load(const QString& from, const QString& to) {
    return select(periodWhere(from, to));
}

DBResult MovementUpdate::reread() {
    TBTable& buf = buffer();
    if (buf.Kensu() < 1) return 0;
    const TableDef& def = buf.def();
    QStringList keys;
    keys.reserve(buf.Kensu());
    for (qint32 i = 1; i <= buf.Kensu(); ++i) keys << SqlText::literal(buf.KeyData(i).value(0));
    return select(QStringLiteral("WHERE ") + def.columns.at(def.keyColumns.front()) +
                  QStringLiteral(" IN (") + keys.join(u',') + u')');
}

DBResult MovementUpdate::select(const QString& where) {
    const QString order = receipt() ? QStringLiteral(" ORDER BY NyuDate, NyuTime")
                                    : QStringLiteral(" ORDER BY SyuDate, SyuTime");
    return receipt() ? m_db.TblInp().SelectTB(where + order, QString())
                     : m_db.TblOutp().SelectTB(where + order, QString());
}

// "##,###,###,###,##0" of a whole number well inside the 64-bit range.
static QString grouped(qint64 v) {
    const bool negative = v < 0;
    QString digits = QString::number(negative ? -v : v);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
    return negative ? u'-' + digits : digits;
}

QString MovementUpdate::amount(qint32 n) const {
    // Whole figures of up to eight digits, as the grids keep them, go the quick way: their
    // amount stays far inside 64 bits. Anything else goes the exact way.
    constexpr qint64 limit = 99999999;
    const QString texts[5] = {m_price.get(n), m_suu.get(n), m_nebiki.get(n), m_ret1.get(n),
                              receipt() ? QString() : m_ret2.get(n)};
    qint64 v[5] = {};
    bool quick = true;
    for (int i = 0; i < 5 && quick; ++i) {
        bool ok = texts[i].isEmpty();
        if (!ok) v[i] = texts[i].toLongLong(&ok);
        quick = ok && v[i] >= -limit && v[i] <= limit;
    }
    const qint64 biggest = 99999999999999;  // the amount cell's range
    if (quick) {
        const qint64 a = v[0] * (v[1] - v[3] - v[4]) - v[2];
        return a >= -biggest && a <= biggest ? grouped(a) : overflowText();
    }
    std::optional<DecimalQty> f[5];
    for (int i = 0; i < 5; ++i)
        if (!(f[i] = DecimalQty::parseStored(texts[i]))) return QString();
    const DecimalQty a = (*f[0] * (*f[1] - *f[3] - *f[4]) - *f[2]).rounded();
    if (a > GridRowData::numberLimit() || a < -GridRowData::numberLimit()) return overflowText();
    return a.toAmount();
}

MovementUpdate::FigureCell MovementUpdate::figureCell(const QString& stored) {
    FigureCell c;
    if (stored.trimmed().isEmpty()) return c;
    const std::optional<DecimalQty> v = DecimalQty::parse(stored);
    c.number = false;
    if (!v) {
        c.text = stored;
        return c;
    }
    // Beyond the cell's own range the grid shows the figure whole and read-only; only a figure
    // no cell can draw becomes the marker.
    if (*v > GridRowData::numberLimit() || *v < -GridRowData::numberLimit()) {
        c.text = overflowText();
        return c;
    }
    const QString plain = v->toText();
    const qsizetype point = plain.indexOf(u'.');
    const int decimals = point < 0 ? 0 : static_cast<int>(plain.size() - point - 1);
    c.text = plain;
    c.number = decimals <= MaxCellDecimals;
    c.decimals = c.number ? decimals : 0;
    return c;
}

QStringList MovementUpdate::rowCells(qint32 n) const {
    const QString suu = m_suu.get(n);
    QStringList cells{m_code.get(n),   m_name.get(n), m_price.get(n),   suu,
                      m_nebiki.get(n), amount(n),     m_partner.get(n), QStringLiteral("0"),
                      m_staff.get(n),  m_unit.get(n), m_ret1.get(n)};
    if (!receipt()) cells << m_ret2.get(n);  // defective returns
    cells << asDate(m_date.get(n)) << asTime(m_time.get(n)) << m_bikou.get(n);
    if (receipt()) cells << m_ret1.get(n);  // returns as stored (hidden)
    cells << suu << QString::number(n);
    return cells;
}

// ----- editing ------------------------------------------------------------------------------

const MovementUpdate::Column* MovementUpdate::columnOf(int col) const {
    for (const Column& c : m_columns)
        if (c.col == col) return &c;
    return nullptr;
}

MovementUpdate::EditResult MovementUpdate::applyEdit(qint32 n, int col, const QString& value,
                                                     const QString& text) {
    EditResult r;
    const Column* c = columnOf(col);
    if (!c || n < 1 || n > buffer().Kensu()) return r;
    const QString old = c->field.get(n);
    QString stored;
    switch (c->rule) {
        case Rule::Number: {
            r.number = true;
            const QString v = value.trimmed().isEmpty() ? QStringLiteral("0") : value.trimmed();
            if (v != value) r.cellText = v;
            if (v == old) {
                r.edit = Edit::Unchanged;
                return r;
            }
            const std::optional<DecimalQty> q = DecimalQty::parse(v);
            if (!q) {
                // The cell keeps what the buffer holds.
                r.edit = Edit::Refused;
                r.cellText = old;
                return r;
            }
            stored = q->toSevenDigits();
            break;
        }
        case Rule::Date:
        case Rule::Time: {
            const bool date = c->rule == Rule::Date;
            stored = date ? text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2)
                          : text.mid(0, 2) + text.mid(3, 2) + text.mid(6, 2);
            // An emptied date would hide the row from every search; an emptied time too.
            if (text.trimmed().isEmpty() || stored.size() != (date ? 8 : 6)) {
                r.edit = Edit::Refused;
                r.cellText = date ? asDate(old) : asTime(old);
                return r;
            }
            if (stored == old) {
                r.edit = Edit::Unchanged;
                return r;
            }
            break;
        }
        case Rule::Text:
            if (text == old) {
                r.edit = Edit::Unchanged;
                return r;
            }
            stored = text;
            break;
    }
    c->field.set(n, stored);
    r.edit = Edit::Stored;
    return r;
}

// ----- stock changes ------------------------------------------------------------------------

// A figure left as it was stored is no change, whatever its text holds.
static std::optional<DecimalQty> difference(const QString& now, const QString& stored) {
    if (now == stored) return DecimalQty();
    const auto n = DecimalQty::parse(now), s = DecimalQty::parse(stored);
    if (!n || !s) return std::nullopt;
    return *n - *s;
}

QString MovementUpdate::updateChange(const Row& r) const {
    const auto dq = difference(r.current, r.stored);
    if (!dq) return QString();
    if (!receipt()) return (-*dq).toText();
    const auto dr = difference(r.currentReturns, r.storedReturns);
    if (!dr) return QString();
    return (*dq - *dr).toText();
}

QString MovementUpdate::cancelChange(const QString& stored, const QString& storedReturns) const {
    const auto qs = DecimalQty::parse(stored);
    if (!qs) return QString();
    if (!receipt()) return qs->toText();
    const auto rs = DecimalQty::parse(storedReturns);
    if (!rs) return QString();
    return (-(*qs - *rs)).toText();
}

// Components first (receipts), as a scan posts them; each moves by -(Suuryou x change).
bool MovementUpdate::postComponents(const QString& code, const QString& change,
                                    const QString& stamp) {
    TBHSeihin& bom = m_db.TblHSeihin_w();
    const DBResult found = bom.SelectTB(whereCode(code));
    bool ok = found >= 0;
    ZaikoUpdate rule(m_db);
    for (qint32 j = 1; ok && found > 0 && j <= bom.Kensu(); ++j) {
        const std::optional<QString> c = ZaikoUpdate::componentChange(change, bom.rec_Suuryou(j));
        if (!c) {
            ZaikoUpdate::reportNotANumber(code, QString(), QStringLiteral("使用数"),
                                          bom.rec_Suuryou(j));
            ok = false;
            break;
        }
        ok = rule.post(bom.rec_HSeihinCD(j), *c, QString(), stamp) == ZaikoUpdate::Posted;
    }
    bom.DataClear();
    return ok;
}

bool MovementUpdate::postChange(const QString& code, const QString& name, const QString& change,
                                const QString& stamp, bool withComponents) {
    if (withComponents && receipt() && !postComponents(code, change, stamp)) return false;
    return ZaikoUpdate(m_db).post(code, change, name, stamp) == ZaikoUpdate::Posted;
}

void MovementUpdate::rollback() {
    try {
        m_db.DBRollback();
    } catch (const OrvError&) {
        // The connection is past saving; closing it drops what is left.
    }
}

// Takes the write turn; when refused, m_fault says why (None: the store's own box has told it).
bool MovementUpdate::takeTurn() {
    m_fault = HeldWrite::Cause::None;
    return HeldWrite::takeTurn(m_db, &m_fault);
}

// Writing a column sets an empty flag to "U"; the row's values stay as they are.
void MovementUpdate::markUpdated(qint32 n) { m_code.set(n, m_code.get(n)); }

// A run the data store failed: held up (InUse, SizeLimit, WriteFault of the run's outcomes), when
// the store's last error says another program held the data file or a write of the disk failed
// for a cause that is not the user's; else `otherwise`. Notes the cause for the page's box.
template <typename End>
End MovementUpdate::heldOr(End otherwise) {
    m_fault = HeldWrite::lastCause(m_db);
    return heldTurn(otherwise);
}

// The run's end for the cause noted in m_fault.
template <typename End>
End MovementUpdate::heldTurn(End otherwise) const {
    switch (m_fault) {
        case HeldWrite::Cause::InUse:
            return End::InUse;
        case HeldWrite::Cause::SizeLimit:
            return End::SizeLimit;
        case HeldWrite::Cause::DiskFull:
        case HeldWrite::Cause::Quota:
        case HeldWrite::Cause::FileTooBig:
        case HeldWrite::Cause::IoError:
            return End::WriteFault;
        case HeldWrite::Cause::None:
            break;
    }
    return otherwise;
}

// The buffer row's figures as the table holds them, in their stored pattern ("0000005"), where a
// refused posting put the grid's stored figures back.
void MovementUpdate::restoreStoredFigures(qint32 n) {
    const TableDef& def = buffer().def();
    const QStringList stored = buffer().storedValues(n);
    const auto put = [&](const Field& f, const char* column) {
        const qsizetype i = def.columns.indexOf(QLatin1String(column));
        if (i >= 0 && i < stored.size()) f.set(n, stored.at(i));
    };
    put(m_suu, receipt() ? "NyuSuu" : "SyuSuu");
    if (receipt()) put(m_ret1, "Henkyaku");
}

// ----- update -------------------------------------------------------------------------------

MovementUpdate::Result MovementUpdate::update(const std::vector<Row>& rows, const QString& stamp) {
    Result result;
    TBTable& buf = buffer();
    if (!takeTurn()) {
        result.outcome = heldTurn(Outcome::NoTurn);
        return result;
    }
    RunBoxes boxes;
    // Rows written in this run, with what the table held of them before.
    std::vector<std::pair<qint32, QStringList>> before;
    auto undo = [&](Outcome outcome, int gridRow) {
        rollback();
        for (const auto& [n, values] : before) {
            buf.setStoredValues(n, values);
            markUpdated(n);
        }
        if (outcome == Outcome::InUse || outcome == Outcome::SizeLimit ||
            outcome == Outcome::WriteFault)
            boxes.rolledBackUntold();  // the page says why in its own words
        else
            boxes.rolledBack();
        result.outcome = outcome;
        result.failedRow = gridRow;
        return result;
    };
    for (const Row& r : rows) {
        if (r.n < 1 || r.n > buf.Kensu() || buf.rec_UpdFlg(r.n) != QStringLiteral("U")) continue;
        m_db.setDBErrorNo(QString());  // what fails for this row says its own number
        // A row changed or removed by another program since this page read or wrote it is
        // not written over: its stored figures are no longer what the change is worked from.
        if (const DBResult same = buf.stillAsStored(r.n); same != 1)
            return undo(same < 0 ? heldOr(Outcome::WriteFailed) : Outcome::WriteFailed, r.gridRow);
        const QString change = updateChange(r);
        bool posted = false;
        if (change.isEmpty()) {
            ZaikoUpdate::reportNotANumber(m_code.get(r.n), m_name.get(r.n), QStringLiteral("数量"),
                                          r.current);
        } else {
            // Components go by the grid's code, the product by the buffer row's.
            posted = (!receipt() || postComponents(r.code, change, stamp)) &&
                     ZaikoUpdate(m_db).post(m_code.get(r.n), change, m_name.get(r.n), stamp) ==
                         ZaikoUpdate::Posted;
        }
        if (!posted) {
            if (const Outcome held = heldOr(Outcome::PostingRefused);
                held != Outcome::PostingRefused)
                return undo(held, r.gridRow);
            // The grid shows the stored figures again, so the buffer holds them too, as stored.
            restoreStoredFigures(r.n);
            return undo(Outcome::PostingRefused, r.gridRow);
        }
        const QStringList old = buf.storedValues(r.n);
        if (buf.RecodeUpdate(r.n) != 0 && buf.RecodeUpdate(r.n) != 0)
            return undo(heldOr(Outcome::WriteFailed), r.gridRow);
        before.emplace_back(r.n, old);
        result.written.push_back(r.gridRow);
    }
    // Another program still reading past the wait stored nothing of this run: the rows written
    // get their stored values and marks back, so another try posts the same edits.
    if (const EngineError err = WriteTurn::commit(m_db); err.isSet()) {
        m_db.setDBErrorNo(QString::number(err.number));
        return undo(heldOr(Outcome::CommitFailed), 0);
    }
    boxes.committed();
    return result;
}

// ----- cancellation -------------------------------------------------------------------------

MovementUpdate::Cancel MovementUpdate::cancel(qint32 n, const QString& stored,
                                              const QString& storedReturns, const QString& stamp) {
    TBTable& buf = buffer();
    const QString code = m_code.get(n), name = m_name.get(n);
    const QString change = cancelChange(stored, storedReturns);
    if (!takeTurn()) return heldTurn(Cancel::PostingRefused);
    m_db.setDBErrorNo(QString());  // what fails below says its own number
    RunBoxes boxes;
    auto undo = [&](Cancel outcome) {
        rollback();
        if (outcome == Cancel::InUse || outcome == Cancel::SizeLimit ||
            outcome == Cancel::WriteFault)
            boxes.rolledBackUntold();  // the page says why in its own words
        else
            boxes.rolledBack();
        return outcome;
    };
    if (change.isEmpty()) {
        ZaikoUpdate::reportNotANumber(code, name, QStringLiteral("数量"), stored);
        return undo(Cancel::PostingRefused);
    }
    // Only the movement as this page read it is taken back; one another program changed or
    // removed since is left alone.
    if (const DBResult same = buf.stillAsStored(n); same != 1)
        return undo(same < 0 ? heldOr(Cancel::DeleteFailed) : Cancel::DeleteFailed);
    // The product first, then its components.
    if (ZaikoUpdate(m_db).post(code, change, name, stamp) != ZaikoUpdate::Posted ||
        (receipt() && !postComponents(code, change, stamp)))
        return undo(heldOr(Cancel::PostingRefused));
    // The buffer row leaves only once the delete is committed.
    m_db.SQLData(buf.deleteStatement(n));
    if (m_db.Status() != 0) return undo(heldOr(Cancel::DeleteFailed));
    if (m_db.g_Affect() != QStringLiteral("1")) return undo(Cancel::DeleteFailed);
    if (const EngineError err = WriteTurn::commit(m_db); err.isSet()) {
        m_db.setDBErrorNo(QString::number(err.number));
        return undo(heldOr(Cancel::CommitFailed));
    }
    buf.DropRecode(n);
    boxes.committed();
    return Cancel::Done;
}
