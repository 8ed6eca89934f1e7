#include "storekeep/CursorLoad.h"

#include <QCoreApplication>
#include <cstring>
#include <memory>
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

// The rows of a pass as read from the engine, kept as UTF-8 in one block until the pass has
// succeeded: far smaller than the texts they become, so a load that replaces a large buffer
// never holds two of them at once.
class RawRows {
public:
    RawRows(const DBCursor& cursor, const QStringList& fields) : m_cursor(cursor) {
        m_columns.reserve(fields.size());
        for (const QString& f : fields) m_columns.append(cursor.columnOf(f));
    }

    void readRow() {
        for (const int column : m_columns) {
            const char* data = nullptr;
            int size = 0;
            if (m_cursor.textAt(column, &data, &size)) {
                append(data, size);
                continue;
            }
            const QString value = m_cursor.Field(column);  // NULL or a number
            if (value.isNull()) {
                m_sizes.push_back(-1);
            } else {
                const QByteArray utf8 = value.toUtf8();
                append(utf8.constData(), static_cast<int>(utf8.size()));
            }
        }
    }

    // Hands each row over as texts. A text equal to the same field's text in the row before
    // shares that row's string: dates, partner and staff names, units and zero amounts repeat
    // row after row, so a large load costs far less time and memory.
    void deliver(const std::function<void(QStringList&& values)>& row) {
        const qsizetype fields = m_columns.size();
        if (fields == 0) return;
        QStringList last(fields);
        std::vector<qint64> lastAt(static_cast<size_t>(fields), -1);
        std::vector<int> lastSize(static_cast<size_t>(fields), -2);
        qint64 at = 0;
        for (size_t i = 0; i < m_sizes.size();) {
            QStringList values;
            values.reserve(fields);
            for (qsizetype f = 0; f < fields; ++f, ++i) {
                const int size = m_sizes[i];
                const size_t k = static_cast<size_t>(f);
                const bool same =
                    size == lastSize[k] &&
                    (size <= 0 || std::memcmp(m_bytes.data() + at, m_bytes.data() + lastAt[k],
                                              static_cast<size_t>(size)) == 0);
                if (!same) {
                    last[f] = size < 0 ? QString() : QString::fromUtf8(m_bytes.data() + at, size);
                    lastSize[k] = size;
                }
                lastAt[k] = at;
                values.append(last[f]);
                if (size > 0) at += size;
            }
            row(std::move(values));
        }
    }

private:
    void append(const char* data, int size) {
        m_bytes.append(data, static_cast<size_t>(size));
        m_sizes.push_back(size);
    }

    const DBCursor& m_cursor;
    QVector<int> m_columns;
    std::string m_bytes;
    std::vector<int> m_sizes;  // per field in row order; -1 for NULL
};

}  // namespace

void CursorLoad::pump(bool doEvents) {
    if (doEvents && QCoreApplication::instance()) QCoreApplication::processEvents();
}

DBResult CursorLoad::run(DBCtl& db, const QString& statement, bool doEvents,
                         const QStringList& fields, const std::function<void()>& begin,
                         const std::function<void(QStringList&& values)>& row) {
    const bool heldTurn = db.holdsWriteLock();
    const DBResult r = db.CurOpen(statement);
    if (r != 0) return r;
    // Kept alive for the whole pass: if something run meanwhile closes it, the next read
    // fails instead of touching freed memory.
    const std::shared_ptr<DBCursor> cursor = db.sharedCursor();
    if (!cursor) return -2;
    std::unique_ptr<RawRows> rows;
    try {
        LoadMark mark(db);
        if (!cursor->atEnd()) {
            rows = std::make_unique<RawRows>(*cursor, fields);
            while (!cursor->atEnd()) {
                pump(doEvents);
                rows->readRow();
                cursor->MoveNext();
            }
        }
    } catch (const OrvError& e) {
        // A failed step names its own cause (its system error among it); anything else only
        // its number.
        const EngineError err = cursor->failure().isSet()
                                    ? cursor->failure()
                                    : EngineError{e.number(), e.description()};
        const bool sizeLimit = cursor->failureSizeLimit();
        db.CurClose();
        db.readFailed(err, sizeLimit, heldTurn);
        db.setStatus(-102);
        db.reportError(err);
        return -102;
    }
    db.CurClose();
    begin();
    if (rows) rows->deliver(row);
    return 0;
}
