#include "storekeep/ExclusiveHold.h"

#include <sqlite3.h>

EngineError ExclusiveHold::take(const QString& path) {
    release();
    EngineError err;
    if (m_db.open(path, &err)) {
        m_db.setBusyWait(EngineErr::HoldWaitMs);
        // In this locking mode the exclusive lock outlives the commit, so the holder can still
        // run what refuses to run inside a transaction (VACUUM).
        if (m_db.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), &err) &&
            m_db.exec(QStringLiteral("BEGIN EXCLUSIVE"), &err) &&
            m_db.exec(QStringLiteral("COMMIT"), &err))
            return {};
        release();
    }
    if (err.number == EngineErr::Locked) return EngineErr::inUse(path);
    return err;
}
