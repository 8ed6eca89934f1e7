/*
 * Wraps one prepared SQLite statement as a forward-only cursor that reads each field as text. The
 * constructor maps lower-case column names to indexes, MoveNext steps the statement and keeps any
 * engine failure for the connection, and Field converts by storage type, sending floats through
 * numberText. Close finalizes the statement; once closed, every read raises 3420.
 */
#include "storekeep/DBCursor.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "platform/OrvError.h"
#include "storekeep/EngineError.h"
#include "storekeep/SizeLimitWatch.h"
#include "storekeep/SqliteDb.h"

namespace {
OrvError closedError() {
    return OrvError(3420, QStringLiteral("Object invalid or no longer set."));
}
}  // namespace

DBCursor::DBCursor(sqlite3_stmt* stmt, bool atEnd) : m_stmt(stmt), m_atEnd(atEnd) {
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, i)).toLower();
        // For duplicate names the first column is kept, so a name resolves to its earliest column.
        if (!m_index.contains(name)) m_index.insert(name, i);
    }
}

DBCursor::~DBCursor() { Close(); }

void DBCursor::Close() {
    if (!m_stmt) return;
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_atEnd = true;
}

void DBCursor::MoveNext() {
    if (!m_stmt) throw closedError();
    if (m_atEnd) throw OrvError(3021, QStringLiteral("No current record."));
    SizeLimitWatch::clear();  // what an earlier call noted is no cause of this step's failure
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return;
    // Any result other than a row ends the pass, an error too, so a later MoveNext raises 3021 and
    // does not step the failed statement again.
    m_atEnd = true;
    if (rc != SQLITE_DONE) {
        // m_failureSizeLimit is passed for errorFor to set alongside the error.
        m_failure = SqliteDb::errorFor(sqlite3_db_handle(m_stmt), rc, &m_failureSizeLimit);
        throw OrvError(m_failure.number, m_failure.description);
    }
}

int DBCursor::fieldCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

QString DBCursor::fieldName(int index) const {
    // A closed cursor is reported here as an index out of range, not as 3420.
    if (!m_stmt || index < 0 || index >= fieldCount()) raiseSubscriptError();
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

int DBCursor::columnOf(const QString& name) const {
    // Looked up lower-cased like the keys, so "ID" and "id" find the same column.
    const auto it = m_index.constFind(name.toLower());
    if (it == m_index.constEnd())
        throw OrvError(3265, QStringLiteral("Item '%1' not found in this collection.").arg(name));
    return it.value();
}

QString DBCursor::Field(const QString& name) const { return Field(columnOf(name)); }

bool DBCursor::textAt(int index, const char** data, int* size) const {
    if (!m_stmt) throw closedError();
    if (m_atEnd) throw OrvError(3021, QStringLiteral("No current record."));
    if (index < 0 || index >= fieldCount()) raiseSubscriptError();
    // Blobs also return false, though Field(index) reads them as text.
    if (sqlite3_column_type(m_stmt, index) != SQLITE_TEXT) return false;
    *data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    *size = sqlite3_column_bytes(m_stmt, index);
    return true;
}

QString DBCursor::Field(int index) const {
    if (!m_stmt) throw closedError();
    if (m_atEnd) throw OrvError(3021, QStringLiteral("No current record."));
    if (index < 0 || index >= fieldCount()) raiseSubscriptError();
    switch (sqlite3_column_type(m_stmt, index)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(m_stmt, index));
        case SQLITE_FLOAT:
            return numberText(sqlite3_column_double(m_stmt, index));
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
            return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index));
        }
    }
}

QString DBCursor::numberText(double value) {
    if (value == 0) return QStringLiteral("0");  // also -0
    if (!std::isfinite(value)) return QString::number(value);
    // Whole values below 9e18 fit a qint64, so 2.0 gives "2".
    if (value == std::floor(value) && std::fabs(value) < 9e18)
        return QString::number(static_cast<qint64>(value));
    // With 15 significant digits 0.1 stays "0.1"; 1.5e-7 comes out as "1.5e-07" and takes the path
    // below.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(u'e')) return text;
    // Very large or very small: the same 15 significant digits, written out without exponent.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // For 1.5e-7 the exponent is -7, so 21 decimals give "0.000000150000000000000", trimmed to
    // "0.00000015"; for 1.5e20 the count is max(0, -6) = 0, giving "150000000000000000000".
    text = QString::number(value, 'f', std::max(0, 14 - exponent));
    // Zeros are trimmed only after a decimal point, or the zeros of a whole number would go too.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}
