#include "storekeep/SqliteDb.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/AccessRight.h"
#include "platform/OtherProgramWait.h"
#include "storekeep/DBCursor.h"
#include "storekeep/SizeLimitWatch.h"
#include "storekeep/SqlText.h"

namespace {

// CDbl(text): the number a text holds, as the Jet engine converts it. A text that holds no
// number is an error (type mismatch), as it was there.
void cdblFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            sqlite3_result_double(ctx, sqlite3_value_double(v));
            return;
        case SQLITE_NULL:
            sqlite3_result_error(ctx, "Invalid use of Null in CDbl", -1);
            return;
        default:
            break;
    }
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v))).trimmed();
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d)) {
        sqlite3_result_error(ctx, "Data type mismatch in CDbl", -1);
        return;
    }
    sqlite3_result_double(ctx, d);
}

bool onlyBlanksOrComments(const char* tail) {
    const char* p = tail;
    while (*p) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            if (!end) return true;
            p = end + 2;
        } else if (*p == ';') {
            ++p;
        } else {
            return false;
        }
    }
    return true;
}

// How long the open's own reads wait for another connection's lock.
constexpr int kOpenWaitMs = 2000;

EngineError fileError(int number, const QString& text) { return EngineError{number, text}; }

// The engine's words for a read or write of a file that failed, with the system's own cause.
QString diskErrorText(int sysErrno) {
    return QStringLiteral("disk I/O error: ") +
           (sysErrno == EngineError::ShortRead
                ? QStringLiteral("a read came back short of what the file holds")
                : QString::fromLocal8Bit(std::strerror(sysErrno)));
}

// A file that exists, may be read and is not empty; the engine itself refuses one that is not
// a database. The file is only looked at, never opened here: closing a descriptor of a file
// would drop every lock this process's other connections hold on it.
bool checkDatabaseFile(const QString& path, EngineError* err) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *err = fileError(EngineErr::CannotFindFile,
                         QStringLiteral("Could not find file '%1'.").arg(path));
        return false;
    }
    if (::access(name.constData(), R_OK) != 0) {
        *err = fileError(EngineErr::NoPermission,
                         QStringLiteral("Cannot open the file '%1': %2")
                             .arg(path, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    if (st.st_size == 0) {
        *err = fileError(EngineErr::NotADatabase,
                         QStringLiteral("Unrecognized database format '%1'.").arg(path));
        return false;
    }
    return true;
}

// A write the engine refused because this user may not write the file or its folder (the
// journal is made there): the cause named, in place of the engine's own words.
bool noWriteRight(sqlite3* db, int primary, EngineError* err) {
    const int sys = db ? sqlite3_system_errno(db) : 0;
    const bool refused =
        primary == SQLITE_READONLY ||
        ((primary == SQLITE_CANTOPEN || primary == SQLITE_PERM) && (sys == EACCES || sys == EPERM));
    if (!refused || !db) return false;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file) return false;
    const QString why = AccessRight::toWrite(QString::fromUtf8(file));
    if (why.isEmpty()) return false;
    *err = EngineError{EngineErr::NoPermission, why};
    return true;
}

}  // namespace

SqliteDb::~SqliteDb() { close(); }

EngineError SqliteDb::errorFor(sqlite3* db, int rc, bool* sizeLimit) {
    // Taken whatever the error, so that a stop noted here is never told of a later failure.
    const bool stoppedByLimit = SizeLimitWatch::take();
    // The system error of the read or write of a file that failed in the call, if one did.
    const int failedIo = SizeLimitWatch::takeErrno();
    // The engine tells a refused open as a file it cannot open (or, reading, as a journal it
    // may not roll back): the refusal names the file and what it is.
    const EngineError refused = SideFileGuard::take();
    const int primary = (db ? sqlite3_extended_errcode(db) : rc) & 0xff;
    if (refused.isSet() &&
        (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_IOERR)) {
        if (sizeLimit) *sizeLimit = false;
        return refused;
    }
    if (EngineError noRight; noWriteRight(db, primary, &noRight)) {
        if (sizeLimit) *sizeLimit = false;
        return noRight;
    }
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    QString msg =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    int number = EngineErr::Reserved;
    int sysErrno = 0;
    switch (ext & 0xff) {
        case SQLITE_CONSTRAINT:
            if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
                number = EngineErr::DuplicateKey;
            break;
        case SQLITE_CANTOPEN:
            number = EngineErr::CannotFindFile;
            break;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            // The engine takes a read the disk refused, or gave short, for a damaged file: the
            // failed read itself says it was the disk, and a whole file is never called damaged.
            if (failedIo != 0) {
                number = EngineErr::DiskError;
                sysErrno = failedIo;
                msg = diskErrorText(failedIo);
            } else {
                number =
                    (ext & 0xff) == SQLITE_CORRUPT ? EngineErr::Corrupt : EngineErr::NotADatabase;
            }
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            number = EngineErr::Locked;
            break;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            number = EngineErr::NoPermission;
            break;
        case SQLITE_FULL:
            number = EngineErr::DiskFull;
            sysErrno = failedIo != 0 ? failedIo : ENOSPC;
            break;
        case SQLITE_IOERR: {
            // The engine tells only ENOSPC as a full disk; a quota or file-size limit that
            // stops a write is one too for the store's callers, who tell them apart by sysErrno.
            // The failed write itself says what the system answered; the engine's own note may
            // be that of its rollback since.
            const int sys = failedIo != 0 ? failedIo : (db ? sqlite3_system_errno(db) : 0);
            number = stoppedByLimit || sys == ENOSPC || sys == EDQUOT || sys == EFBIG
                         ? EngineErr::DiskFull
                         : EngineErr::DiskError;
            sysErrno = stoppedByLimit ? EFBIG : (sys != 0 ? sys : EIO);
            if (sys == EngineError::ShortRead) msg = diskErrorText(sys);
            break;
        }
        case SQLITE_ERROR:
            if (msg.contains(QLatin1String("no such table")))
                number = EngineErr::UnknownTable;
            else if (msg.contains(QLatin1String("no such column")))
                number = EngineErr::UnknownColumn;
            else if (msg.contains(QLatin1String("type mismatch")) ||
                     msg.contains(QLatin1String("Null in CDbl")))
                number = EngineErr::TypeMismatch;
            else if (msg.contains(QLatin1String("syntax error")) ||
                     msg.contains(QLatin1String("incomplete input")) ||
                     msg.contains(QLatin1String("unrecognized token")))
                number = EngineErr::SyntaxError;
            break;
        default:
            break;
    }
    if (sizeLimit) *sizeLimit = stoppedByLimit && number == EngineErr::DiskFull;
    return EngineError{number, msg, sysErrno};
}

EngineError SqliteDb::failure(int rc) {
    EngineError err = errorFor(m_db, rc, &m_sizeLimitStop);
    m_failedErrno = err.sysErrno;
    return err;
}

bool SqliteDb::isTransient(const EngineError& err) {
    return err.number == EngineErr::Locked || err.number == EngineErr::DiskError ||
           err.number == EngineErr::PathFileAccess;
}

bool SqliteDb::open(const QString& path, EngineError* err, SideFileGuard::FileId expected) {
    close();
    SizeLimitWatch::install();
    // A stop noted before this open is no cause of its failure.
    SizeLimitWatch::clear();
    m_sizeLimitStop = false;
    m_failedErrno = 0;
    SideFileGuard::install();
    SideFileGuard::clear();
    if (!checkDatabaseFile(path, err)) return false;
    // The open's reads are one wait.
    const OtherProgramWait::Scope wait(kOpenWaitMs);
    const QByteArray name = path.toUtf8();
    sqlite3* db = nullptr;
    int rc;
    {
        const SideFileGuard::Expect only(expected);
        rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    if (rc != SQLITE_OK) {
        *err = errorFor(db, rc);
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    // The open is told soon that another program holds the file for good; the statements of an
    // open connection wait out another program's short unit of work.
    setBusyWait(kOpenWaitMs);
    sqlite3_create_function_v2(m_db, "CDbl", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               cdblFunction, nullptr, nullptr, nullptr);
    // Reading the schema here makes a foreign or damaged file fail now, not at first use.
    if (!exec(QStringLiteral("PRAGMA journal_mode=DELETE"), err) ||
        !exec(QStringLiteral("PRAGMA synchronous=FULL"), err) ||
        !exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), err)) {
        close();
        return false;
    }
    setBusyWait(BusyWaitMs);
    return true;
}

void SqliteDb::close() {
    if (!m_db) return;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqliteDb::setBusyWait(int ms) {
    if (m_db) m_busy.install(m_db, ms);
}

bool SqliteDb::readOnly() const { return m_db && sqlite3_db_readonly(m_db, "main") == 1; }

bool SqliteDb::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

sqlite3_stmt* SqliteDb::prepareOne(const QString& sql, EngineError* err) {
    if (!m_db) {
        *err = EngineError{EngineErr::ObjectNotSet, QStringLiteral("The database is not open.")};
        return nullptr;
    }
    if (OtherProgramWait::pausing()) {
        // Started by something the wait let run: the statement that waits is still inside the
        // store, and this one would run in the middle of its unit of work.
        *err = EngineError{EngineErr::InvalidOperation,
                           QStringLiteral("A statement was started while another one waits for "
                                          "the database; it was not run.")};
        return nullptr;
    }
    if (SqlText::holdsNul(sql)) {
        // The engine would stop reading at the NUL and run, or choke on, a shortened statement.
        *err = EngineError{EngineErr::SyntaxError,
                           QStringLiteral("The statement holds a NUL character, which no text "
                                          "can store; it was not run.")};
        return nullptr;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        *err = failure(rc);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!stmt) {
        *err = EngineError{EngineErr::SyntaxError, QStringLiteral("The statement is empty.")};
        return nullptr;
    }
    if (tail && !onlyBlanksOrComments(tail)) {
        sqlite3_finalize(stmt);
        *err = EngineError{EngineErr::CharsAfterEnd,
                           QStringLiteral("Characters found after end of SQL statement.")};
        return nullptr;
    }
    return stmt;
}

bool SqliteDb::exec(const QString& sql, EngineError* err, int* changes) {
    const OtherProgramWait::Scope wait(m_busy.limitMs());
    SizeLimitWatch::clear();
    SideFileGuard::clear();
    sqlite3_stmt* stmt = prepareOne(sql, err);
    if (!stmt) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    const bool writes = !sqlite3_stmt_readonly(stmt);
    if (rc != SQLITE_DONE) {
        *err = failure(rc);
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    if (changes) *changes = writes ? sqlite3_changes(m_db) : 0;
    return true;
}

std::unique_ptr<DBCursor> SqliteDb::query(const QString& sql, EngineError* err) {
    const OtherProgramWait::Scope wait(m_busy.limitMs());
    SizeLimitWatch::clear();
    SideFileGuard::clear();
    sqlite3_stmt* stmt = prepareOne(sql, err);
    if (!stmt) return nullptr;
    if (!sqlite3_stmt_readonly(stmt)) {
        sqlite3_finalize(stmt);
        *err = EngineError{EngineErr::InvalidOperation,
                           QStringLiteral("Invalid operation: a cursor can only read rows.")};
        return nullptr;
    }
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        *err = failure(rc);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return std::make_unique<DBCursor>(stmt, rc == SQLITE_DONE);
}

bool SqliteDb::vacuumInto(const QString& dest, EngineError* err) {
    {
        std::unique_ptr<DBCursor> check = query(QStringLiteral("PRAGMA quick_check"), err);
        if (!check) return false;
        const QString verdict = check->atEnd() ? QString() : check->Field(0);
        // The check reports a page the disk refused, or gave short, as a damaged one: the failed
        // read itself says it was the disk.
        if (const int failedIo = SizeLimitWatch::takeErrno(); failedIo != 0) {
            *err = EngineError{EngineErr::DiskError, diskErrorText(failedIo), failedIo};
            m_failedErrno = failedIo;
            return false;
        }
        if (verdict != QLatin1String("ok")) {
            *err = EngineError{
                EngineErr::Corrupt,
                QStringLiteral("The database '%1' is damaged: %2")
                    .arg(QString::fromUtf8(sqlite3_db_filename(m_db, "main")), verdict)};
            return false;
        }
    }
    return exec(QStringLiteral("VACUUM INTO ") + SqlText::literal(dest), err);
}

bool SqliteDb::createFromSchema(const QString& path, const QString& schema, EngineError* err) {
    SizeLimitWatch::clear();
    SideFileGuard::install();
    QFile::remove(path);
    sqlite3* db = nullptr;
    const QByteArray name = path.toUtf8();
    int rc =
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray text = schema.toUtf8();
        rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) *err = errorFor(db, rc);
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}
