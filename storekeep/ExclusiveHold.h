#pragma once

#include <QString>

#include "storekeep/EngineError.h"
#include "storekeep/SqliteDb.h"

// A connection that holds a database file exclusively. While it is held no other connection
// reads or writes the file, so the file may be replaced by a rename: a connection that still
// had it open would go on writing into the old file, and those writes would be lost.
class ExclusiveHold {
public:
    // Opens `path` and takes it, waiting a moment for other connections to let go. 3196 while
    // another connection holds the file; the open's own error for a missing, foreign or
    // damaged one.
    EngineError take(const QString& path);

    // Lets go of the file.
    void release() { m_db.close(); }

    // The holding connection, for work on the file under the hold.
    SqliteDb& db() { return m_db; }

private:
    SqliteDb m_db;
};
