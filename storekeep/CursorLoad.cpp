#include "storekeep/CursorLoad.h"

#include <QCoreApplication>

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

}  // namespace

void CursorLoad::pump(bool doEvents) {
    if (doEvents && QCoreApplication::instance()) QCoreApplication::processEvents();
}

DBResult CursorLoad::run(DBCtl& db, const QString& statement, bool doEvents,
                         const std::function<void()>& begin,
                         const std::function<void(const DBCursor&)>& row) {
    const DBResult r = db.CurOpen(statement);
    if (r != 0) return r;
    // Kept alive for the whole pass: if something run meanwhile closes it, the next read
    // fails instead of touching freed memory.
    const std::shared_ptr<DBCursor> cursor = db.sharedCursor();
    if (!cursor) return -2;
    LoadMark mark(db);
    begin();
    while (!cursor->atEnd()) {
        pump(doEvents);
        row(*cursor);
        cursor->MoveNext();
    }
    db.CurClose();
    return 0;
}
