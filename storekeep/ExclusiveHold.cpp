#include "storekeep/ExclusiveHold.h"

#include <sqlite3.h>

namespace {

// Long enough for another program's single statement to finish, short enough that an open
// of a file held for good does not keep the user waiting.
constexpr int kWaitMs = 500;

}  // namespace

EngineError ExclusiveHold::take(const QString& path) {
    release();
    EngineError err;
    if (m_db.open(path, &err)) {
        sqlite3_busy_timeout(m_db.handle(), kWaitMs);
        // In this locking mode the exclusive lock outlives the commit, so the holder can still
        // run what refuses to run inside a transaction (VACUUM).
        if (m_db.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), &err) &&
            m_db.exec(QStringLiteral("BEGIN EXCLUSIVE"), &err) &&
            m_db.exec(QStringLiteral("COMMIT"), &err))
            return {};
        release();
    }
    if (err.number == EngineErr::Locked)
        return EngineError{
            EngineErr::InUse,
            QStringLiteral("The database '%1' is in use by another program.").arg(path)};
    return err;
}
