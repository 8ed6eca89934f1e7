#include "storekeep/InPlaceCopy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/FilePlace.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/SafeFileCopy.h"
#include "storekeep/SqliteDb.h"

namespace InPlaceCopy {

namespace {

bool allowed(const QString& path, int mode) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

// A failure of the write in the box's terms: a file the system refused by its own code.
EngineError failure(sqlite3* db, int rc, const QString& live) {
    const int primary = rc & 0xff;
    int sysErrno = sqlite3_system_errno(db);
    if (primary == SQLITE_READONLY && sysErrno == 0) sysErrno = EACCES;
    if (primary == SQLITE_FULL && sysErrno == 0) sysErrno = ENOSPC;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return EngineErr::inUse(live);
    if ((primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN ||
         primary == SQLITE_READONLY) &&
        sysErrno != 0)
        return EngineError{DbFileReplace::fileErrorNumber(sysErrno, false),
                           QStringLiteral("Path/File access error: '%1': %2")
                               .arg(live, QString::fromLocal8Bit(std::strerror(sysErrno)))};
    return SqliteDb::errorFor(db, rc);
}

QString journalOf(const QString& live) { return live + QStringLiteral("-journal"); }

bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A write cut short (a full disk midway) can leave part of the new pages in the file and the old
// ones in its journal, hot beside it: a byte copy taken then would be no database, and the room
// would stay taken until some program opened the file. Any read plays such a journal back into
// the file (its old bytes and length) and deletes it; it runs here, while the caller still holds
// the file against the suite's other programs.
bool rollBack(sqlite3* db) {
    for (int attempt = 0; attempt < 3; ++attempt)
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
            SQLITE_OK)
            return true;
    return false;
}

// A journal the write made but never filled (its first write found no room) is not hot: the
// engine leaves it where it is. Removed while this connection holds the write lock, so no
// other connection can be making one at that name.
void removeStaleJournal(sqlite3* db, const QString& live) {
    if (!isRegularFile(journalOf(live))) return;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    ::unlink(QFile::encodeName(journalOf(live)).constData());
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// After a failed write: the file as it was, nothing beside it; else what is left, said.
EngineError undone(sqlite3* db, const QString& live, EngineError err) {
    if (rollBack(db)) removeStaleJournal(db, live);
    if (QFileInfo::exists(journalOf(live)))
        err.description += QStringLiteral(
                               " The journal '%1' could not be rolled back now; the next open of "
                               "the file rolls it back.")
                               .arg(journalOf(live));
    return err;
}

}  // namespace

bool needed(const QString& live) {
    const QString file = FilePlace::target(live);
    if (!QFileInfo::exists(file)) return false;
    SafeFileCopy::Failure fail;
    return !SafeFileCopy::canKeepOwner(file, &fail);
}

bool mayWrite(const QString& live) {
    const QString file = FilePlace::target(live);
    return allowed(file, W_OK) && allowed(QFileInfo(file).absolutePath(), W_OK | X_OK);
}

EngineError write(SqliteDb& dest, const QString& source) {
    sqlite3* from = nullptr;
    const QByteArray name = QFile::encodeName(source);
    int rc = sqlite3_open_v2(name.constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        const EngineError err = SqliteDb::errorFor(from, rc);
        sqlite3_close_v2(from);
        return err;
    }
    sqlite3* to = dest.handle();
    const QString live = QString::fromUtf8(sqlite3_db_filename(to, "main"));
    // The hold keeps its lock past each transaction, and with it a journal emptied, not deleted:
    // back to the usual mode, the lock (already held) goes only when the backup's transaction
    // ends, and the journal with it.
    sqlite3_exec(to, "PRAGMA locking_mode=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        rc = sqlite3_errcode(to);
    } else {
        // All pages in one step: one transaction on the file, committed through its journal.
        rc = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (rc == SQLITE_DONE) rc = finished;
    }
    EngineError err;
    if (rc != SQLITE_OK && rc != SQLITE_DONE) err = undone(to, live, failure(to, rc, live));
    sqlite3_close_v2(from);
    return err;
}

}  // namespace InPlaceCopy
