/*
 * Keeps table rows in memory as text lists numbered from 1 and turns flagged rows into INSERT,
 * UPDATE and DELETE statements sent through DBCtl. Rows arrive through selectRows or AddRecode
 * ("I"), and are flagged by setRec ("U" when clean) or DataDel ("D"); DataUpdate then writes them
 * from the last row to the first. Each row keeps the key it was read or written under, so an
 * update that changes a key column still finds the old row. After DataClear, or after the last row
 * is removed, one empty spare slot stays past the Kensu real rows.
 */
#include "storekeep/TBTable.h"

#include "platform/OrvError.h"
#include "storekeep/CursorLoad.h"
#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"

namespace {
// Values of Row::flag; an empty flag means no write is pending for the row.
const QString kInsert = QStringLiteral("I");
const QString kUpdate = QStringLiteral("U");
const QString kDelete = QStringLiteral("D");
}  // namespace

TBTable::Row TBTable::emptyRow() const {
    Row r;
    r.values.resize(m_def.columns.size());  // one allocation each: loads make many rows
    r.key.resize(static_cast<qsizetype>(m_def.keyColumns.size()));
    return r;
}

TBTable::Row& TBTable::row(qint32 no) {
    // The valid range is 1 to the slot count, not Kensu, so the spare slot of an empty buffer can
    // be read; any other number raises the subscript error.
    if (no < 1 || no > static_cast<qint32>(m_slots.size())) raiseSubscriptError();
    return m_slots[static_cast<size_t>(no - 1)];
}

const TBTable::Row& TBTable::row(qint32 no) const {
    if (no < 1 || no > static_cast<qint32>(m_slots.size())) raiseSubscriptError();
    return m_slots[static_cast<size_t>(no - 1)];
}

// Slot Kensu + 1: the spare slot of an empty buffer, else a new one at the end.
TBTable::Row& TBTable::takeSlot() {
    // Example: after DataClear there is 1 slot and Kensu is 0, so the first row reuses slot 0 and
    // the second is pushed.
    if (static_cast<size_t>(m_kensu) < m_slots.size()) {
        m_slots[static_cast<size_t>(m_kensu)] = emptyRow();
    } else {
        m_slots.push_back(emptyRow());
    }
    return m_slots[static_cast<size_t>(m_kensu)];
}

// Copies the key columns' values in keyColumns order; HSeihinTB's {0, 1} gives {Code, Renban}.
QStringList TBTable::keyOf(const Row& r) const {
    QStringList key;
    for (const int c : m_def.keyColumns) key.append(r.values[c]);
    return key;
}

void TBTable::pump() const { CursorLoad::pump(m_doEvents); }

int TBTable::affected() const { return m_db->g_Affect().toInt(); }

QString TBTable::rec(int column, qint32 no) const { return row(no).values[column]; }

void TBTable::setRec(int column, qint32 no, const QString& value) {
    Row& r = row(no);
    r.values[column] = value;
    // Only a clean row becomes "U": an "I" or "D" flag stays, and the key is left alone so the
    // update still targets the stored row.
    if (r.flag.isEmpty()) r.flag = kUpdate;
}

QString TBTable::rec_UpdFlg(qint32 no) const { return row(no).flag; }

QStringList TBTable::KeyData(qint32 no) const { return row(no).key; }

DBResult TBTable::selectRows(const QString& where_data, bool append) {
    if (!m_db) return -2;
    // The caller's text follows "SELECT * from <table> " as given, so it carries its own WHERE or
    // ORDER words.
    QString statement = QStringLiteral("SELECT * from ") + m_def.table + QLatin1Char(' ');
    if (!where_data.isEmpty()) statement += where_data;
    const DBResult r = CursorLoad::run(
        *m_db, statement, m_doEvents, m_def.columns,
        [&] {
            // A replace discards the old rows along with any unwritten flags.
            if (!append) DataClear();
        },
        [&](QStringList&& values) {
            // Each loaded row is clean and stored, with its key and storedValues taken from the
            // values just read.
            Row& slot = takeSlot();
            slot.values = std::move(values);
            slot.key = keyOf(slot);
            slot.flag.clear();
            slot.stored = true;
            slot.storedValues = slot.values;
            ++m_kensu;
        });
    // On success this is the buffer's total row count: appending 3 rows to 5 returns 8.
    return r != 0 ? r : m_kensu;
}

DBResult TBTable::GetNum(const QString& where_data) {
    if (!m_db) return -2;
    QString statement =
        QStringLiteral("SELECT Count (*) as num from ") + m_def.table + QLatin1Char(' ');
    if (!where_data.isEmpty()) statement += where_data;
    const DBResult r = m_db->CurOpen(statement);
    if (r != 0) return r;
    DBCursor* cursor = m_db->DBCur();
    if (!cursor) return -2;
    DBResult n = 0;
    // The count comes from the num alias of the first result row, 0 when the cursor returns no
    // row.
    if (!cursor->atEnd()) n = cursor->Field(QStringLiteral("num")).toInt();
    m_db->CurClose();
    return n;
}

// Adds `no` empty rows flagged "I", not stored and with empty keys; 0 or less adds nothing. The
// returned Kensu is also the number of the last row added.
DBResult TBTable::AddRecode(qint32 no) {
    for (qint32 i = 0; i < no; ++i) {
        Row& slot = takeSlot();
        slot.flag = kInsert;
        slot.stored = false;
        ++m_kensu;
    }
    return m_kensu;
}

QString TBTable::insertStatement(qint32 no) const {
    const Row& r = row(no);
    const QStringList& cols = m_def.columns;
    QString s = QStringLiteral(" INSERT INTO ") + m_def.table + QStringLiteral(" ( ");
    // Lists every column in schema order, and every value goes in as quoted text, numbers
    // included.
    for (int c = 0; c < cols.size(); ++c)
        s += cols[c] + (c + 1 < cols.size() ? QStringLiteral(" , ") : QStringLiteral("  ) "));
    s += QStringLiteral(" VALUES ( '");
    for (int c = 0; c < cols.size(); ++c) {
        if (c > 0) s += QStringLiteral("','");
        s += SqlText::quote(r.values[c]);
    }
    s += QStringLiteral("' ) ");
    return s;
}

// One part per key column, each falling back to its own empty-or-NULL form; the last part
// of a delete ends with a blank.
QString TBTable::keyCondition(const Row& r, bool forDelete) const {
    // Example for HSeihinTB with key {"A1", ""}: "Code = 'A1' AND (Renban = '' OR Renban Is Null)
    // ".
    QString s;
    const size_t n = m_def.keyColumns.size();
    for (size_t k = 0; k < n; ++k) {
        const QString& col = m_def.columns[m_def.keyColumns[k]];
        // A key list shorter than keyColumns counts the missing parts as empty.
        const QString key =
            k < static_cast<size_t>(r.key.size()) ? r.key[static_cast<int>(k)] : QString();
        const bool last = k + 1 == n;
        if (key.isEmpty()) {
            s += QStringLiteral("(%1 = '' OR %1 Is Null) ").arg(col);
            if (!last) s += QStringLiteral("AND ");
        } else {
            s += col + QStringLiteral(" = '") + SqlText::quote(key) + QLatin1Char('\'');
            if (!last)
                s += QStringLiteral(" AND ");
            else if (forDelete)
                s += QLatin1Char(' ');
        }
    }
    return s;
}

QString TBTable::updateStatement(qint32 no) const {
    const Row& r = row(no);
    const QStringList& cols = m_def.columns;
    // Sets every column, key columns included, and finds the row by its stored key, so changing
    // Code rewrites that row in place.
    QString s = QStringLiteral(" UPDATE ") + m_def.table + QStringLiteral(" SET ");
    for (int c = 0; c < cols.size(); ++c) {
        s += QLatin1Char(' ') + cols[c] + QStringLiteral(" =  '") + SqlText::quote(r.values[c]);
        s += c + 1 < cols.size() ? QStringLiteral("',") : QStringLiteral("'");
    }
    s += QStringLiteral(" WHERE  ") + keyCondition(r, false);
    return s;
}

QString TBTable::deleteStatement(qint32 no) const {
    return QStringLiteral(" DELETE FROM ") + m_def.table + QStringLiteral(" WHERE ") +
           keyCondition(row(no), true);
}

DBResult TBTable::RecodeInsert(qint32 no) {
    const QString flag = rec_UpdFlg(no);
    if (no < 1 || no > m_kensu || flag != kInsert || !m_db) return -2;
    const QString statement = insertStatement(no);
    pump();
    m_db->SQLData(statement);
    const DBResult result = m_db->Status();
    if (result != 0) return result;  // the row stays "I", so a later write tries it again
    // After a good write the row is clean and stored, and its key is taken from the values just
    // inserted.
    Row& r = row(no);
    r.flag.clear();
    r.key = keyOf(r);
    r.stored = true;
    r.storedValues = r.values;
    return 0;
}

DBResult TBTable::RecodeUpdate(qint32 no) {
    const QString flag = rec_UpdFlg(no);
    if (no < 1 || no > m_kensu || flag != kUpdate || !m_db) return -2;
    const QString statement = updateStatement(no);
    pump();
    m_db->SQLData(statement);
    DBResult result = m_db->Status();
    // For InpTB and OutTB an update that matched no row also fails; for other tables Status alone
    // decides.
    if (m_def.judgeByAffectedRows && (result != 0 || affected() == 0)) result = -2;
    // On failure the row keeps "U" and its old key, so a later write can try it again.
    if (result != 0) return result;
    Row& r = row(no);
    r.flag.clear();
    r.key = keyOf(r);
    r.storedValues = r.values;
    return 0;
}

DBResult TBTable::RecodeDelete(qint32 no) {
    const QString flag = rec_UpdFlg(no);
    if (no < 1 || no > m_kensu || flag != kDelete || !m_db) return -2;
    if (!row(no).stored) {
        // Added and never written: the table does not hold it, so there is nothing to send
        // (its empty key would match every stored row with an empty key).
        removeRow(no);
        return 0;
    }
    const QString statement = deleteStatement(no);
    pump();
    m_db->SQLData(statement);
    const DBResult result = m_db->Status();
    // With no row matched, the flag is cleared, so the row stays in the buffer as clean and later
    // DataUpdate calls skip it.
    if (m_def.judgeByAffectedRows && (result != 0 || affected() == 0)) {
        row(no).flag.clear();
        return -2;
    }
    if (result != 0) return result;
    removeRow(no);
    return 0;
}

void TBTable::removeRow(qint32 no) {
    m_slots.erase(m_slots.begin() + (no - 1));
    --m_kensu;
    for (size_t i = static_cast<size_t>(no - 1); i < m_slots.size(); ++i)
        m_slots[i].key = keyOf(m_slots[i]);
    // Removing the last row leaves one empty spare slot, as DataClear does.
    if (m_kensu == 0) m_slots.assign(1, emptyRow());
}

DBResult TBTable::DataUpdate() {
    // Going from the last row down means a delete's removeRow shifts only rows already handled:
    // with row 3 "D" and row 1 "U", row 3 goes first and row 1 keeps its number. The first failure
    // stops the walk, leaving lower rows flagged.
    for (qint32 i = m_kensu; i >= 1; --i) {
        const QString flag = rec_UpdFlg(i);
        DBResult r = 0;
        if (flag == kInsert)
            r = RecodeInsert(i);
        else if (flag == kUpdate)
            r = RecodeUpdate(i);
        else if (flag == kDelete)
            r = RecodeDelete(i);
        if (r != 0) return r;
    }
    return 0;
}

QStringList TBTable::storedValues(qint32 no) const { return row(no).storedValues; }

void TBTable::setStoredValues(qint32 no, const QStringList& values) {
    row(no).storedValues = values;
}

DBResult TBTable::stillAsStored(qint32 no) {
    if (no < 1 || no > m_kensu || !m_db) return -2;
    // A row never stored gives 0 without a read.
    if (!row(no).stored) return 0;
    const QString statement = QStringLiteral("SELECT * from ") + m_def.table +
                              QStringLiteral(" WHERE ") + keyCondition(row(no), false);
    std::vector<QStringList> found;
    const DBResult r = CursorLoad::run(
        *m_db, statement, false, m_def.columns, [] {},
        [&](QStringList&& values) { found.push_back(std::move(values)); });
    if (r != 0) return r;
    // Exactly one match, equal column by column to storedValues, gives 1; two matches, as an empty
    // key can produce, give 0.
    return found.size() == 1 && found.front() == row(no).storedValues ? 1 : 0;
}

DBResult TBTable::DataDel(qint32 no) {
    if (no < 1 || no > m_kensu) return -2;
    // Any earlier flag, "I" included, becomes "D"; RecodeDelete then drops an unstored row without
    // sending anything.
    row(no).flag = kDelete;
    return 0;
}

DBResult TBTable::DropRecode(qint32 no) {
    if (no < 1 || no > m_kensu) return -2;
    removeRow(no);
    return 0;
}

TBTable::Rows TBTable::rows() const {
    Rows out;
    // Copies the slots with their flags, keys and storedValues; restore puts back slots and count
    // together, undoing rows added or removed since in the buffer only.
    out.saved = m_slots;
    out.kensu = m_kensu;
    return out;
}

void TBTable::restore(const Rows& rows) {
    m_slots = rows.saved;
    m_kensu = rows.kensu;
}

void TBTable::DataClear() {
    // Unwritten flags of the dropped rows are lost.
    m_slots.assign(1, emptyRow());
    m_kensu = 0;
}
