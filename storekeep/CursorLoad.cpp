#include "storekeep/CursorLoad.h"

#include <QCoreApplication>
#include <string>
#include <vector>

#include "platform/OrvError.h"
#include "storekeep/DBCtl.h"

namespace {

// Marks the pass for its whole length, also when it ends by an error.
class LoadMark {
public:
    explicit LoadMark(DBCtl& db) : m_db(db) { m_db.setLoadRunning(true); }
    ~LoadMark() { m_db.setLoadRunning(false); }
    LoadMark(const LoadMark&) = delete;
    LoadMark& operator=(const LoadMark&) = delete;

private:
    DBCtl& m_db;
};

// Reads the named fields of each row. A text equal to the same field's text in the row
// before is not converted again but shares that row's string: dates, partner and staff names,
// units and zero amounts repeat row after row, so a large load costs far less time and memory.
class RowReader {
public:
    RowReader(const DBCursor& cursor, const QStringList& fields)
        : m_cursor(cursor), m_last(fields.size()), m_raw(static_cast<size_t>(fields.size())) {
        m_columns.reserve(fields.size());
        for (const QString& f : fields) m_columns.append(cursor.columnOf(f));
    }

    QStringList read() {
        QStringList row;
        row.reserve(m_columns.size());
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const char* data = nullptr;
            int size = 0;
            if (!m_cursor.textAt(m_columns[i], &data, &size)) {
                row.append(m_cursor.Field(m_columns[i]));
                continue;
            }
            std::string& raw = m_raw[static_cast<size_t>(i)];
            if (raw.size() != static_cast<size_t>(size) ||
                raw.compare(0, raw.size(), data, size) != 0) {
                raw.assign(data, static_cast<size_t>(size));
                m_last[i] = QString::fromUtf8(data, size);
            }
            row.append(m_last[i]);
        }
        return row;
    }

private:
    const DBCursor& m_cursor;
    QVector<int> m_columns;
    QStringList m_last;
    std::vector<std::string> m_raw;
};

}  // namespace

void CursorLoad::pump(bool doEvents) {
    if (doEvents && QCoreApplication::instance()) QCoreApplication::processEvents();
}

DBResult CursorLoad::run(DBCtl& db, const QString& statement, bool doEvents,
                         const QStringList& fields, const std::function<void()>& begin,
                         const std::function<void(QStringList&& values)>& row) {
    const DBResult r = db.CurOpen(statement);
    if (r != 0) return r;
    // Kept alive for the whole pass: if something run meanwhile closes it, the next read
    // fails instead of touching freed memory.
    const std::shared_ptr<DBCursor> cursor = db.sharedCursor();
    if (!cursor) return -2;
    std::vector<QStringList> rows;
    try {
        LoadMark mark(db);
        if (!cursor->atEnd()) {
            RowReader reader(*cursor, fields);
            while (!cursor->atEnd()) {
                pump(doEvents);
                rows.push_back(reader.read());
                cursor->MoveNext();
            }
        }
    } catch (const OrvError& e) {
        db.CurClose();
        db.setStatus(-102);
        db.reportError(EngineError{e.number(), e.description()});
        return -102;
    }
    db.CurClose();
    begin();
    for (QStringList& values : rows) row(std::move(values));
    return 0;
}
