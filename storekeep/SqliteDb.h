#pragma once

#include <QString>
#include <memory>

#include "storekeep/BusyPause.h"
#include "storekeep/EngineError.h"
#include "storekeep/SideFileGuard.h"

struct sqlite3;
struct sqlite3_stmt;

class DBCursor;

// The small SQLite wrapper of the data store. Nothing outside storekeep/ includes it.
// Every statement is prepared on its own and must be exactly one statement; text left after
// it (other than blanks and comments) is refused.
class SqliteDb {
public:
    // How long a statement waits for another connection's lock before it fails with 3218:
    // long enough for another program's unit of work, short enough for a user to wait.
    static constexpr int BusyWaitMs = 5000;

    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens an existing database for reading and writing (never creates one), with a rollback
    // journal, full syncs, the busy wait and the CDbl function. A missing, empty or foreign file is
    // refused. A file this user may not write is opened for reading (see readOnly). With
    // `expected` set, the file opened must be that one (see SideFileGuard::Expect).
    bool open(const QString& path, EngineError* err, SideFileGuard::FileId expected = {});
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // Whether the engine opened the file for reading only, as it does one this user may not
    // write: every write would fail.
    bool readOnly() const;
    // The engine's handle, for bound bulk work inside storekeep/ (HistoryTransfer).
    sqlite3* handle() const { return m_db; }

    // Runs one statement to its end; `changes` gets the rows it inserted, updated or deleted.
    bool exec(const QString& sql, EngineError* err, int* changes = nullptr);

    // Prepares one read-only statement and fetches its first row.
    std::unique_ptr<DBCursor> query(const QString& sql, EngineError* err);

    bool inTransaction() const;

    // How long a statement waits for another connection's lock from now on (BusyWaitMs after
    // the open). The wait pauses through OtherProgramWait, never in the engine's own sleep.
    void setBusyWait(int ms);

    // Copies this open database into the new file `dest` (which must not exist), rebuilt and
    // packed, after checking that it is sound. The database itself is never changed.
    bool vacuumInto(const QString& dest, EngineError* err);

    // True for errors that may pass when tried again (a lock held by another connection, an
    // I/O hiccup); false for a missing, foreign or damaged file and for bad statements.
    static bool isTransient(const EngineError& err);

    // Creates a database file from schema text (used by the build to make the template).
    static bool createFromSchema(const QString& path, const QString& schema, EngineError* err);

    // The error of a failed call on `db`, with the number the callers know. `sizeLimit`, when
    // given, tells whether the limit on the size of a file (`ulimit -f`) stopped a write of it.
    static EngineError errorFor(sqlite3* db, int rc, bool* sizeLimit = nullptr);

    // Whether the last failed call on this connection was a write (to the data file or its
    // journal) that the limit on the size of a file stopped, however much it wanted to add.
    bool sizeLimitStopped() const { return m_sizeLimitStop; }
    // The same noted for a call on handle() made outside this class.
    void noteFailure(bool sizeLimit) { m_sizeLimitStop = sizeLimit; }
    // The same with the system error behind it (EngineError::sysErrno).
    void noteFailure(bool sizeLimit, int sysErrno) {
        m_sizeLimitStop = sizeLimit;
        m_failedErrno = sysErrno;
    }
    // The system error behind the last failed call on this connection when it was a failed read
    // or write of a file (EngineError::sysErrno); 0 otherwise.
    int failedErrno() const { return m_failedErrno; }

private:
    sqlite3_stmt* prepareOne(const QString& sql, EngineError* err);

    EngineError failure(int rc);

    sqlite3* m_db = nullptr;
    BusyPause m_busy;
    bool m_sizeLimitStop = false;
    int m_failedErrno = 0;
};
