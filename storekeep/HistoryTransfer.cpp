#include "storekeep/HistoryTransfer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/FilePlace.h"
#include "platform/KeptFileReplace.h"
#include "platform/NewFile.h"
#include "platform/NoReplaceRename.h"
#include "platform/ShopDataRights.h"
#include "storekeep/DBCtl.h"
#include "storekeep/DbFileLock.h"
#include "storekeep/HistorySaveMark.h"
#include "storekeep/SideFileGuard.h"
#include "storekeep/SizeLimitWatch.h"
#include "storekeep/SqlText.h"
#include "storekeep/SqliteDb.h"

namespace {

struct TableInfo {
    const char* name;
    const char* dateColumn;
    QStringList columns;
    int keyColumn;  // InpDate, the row's identity
};

const TableInfo& info(HistoryTransfer::Table table) {
    static const TableInfo inp{
        "InpTB", "NyuDate",
        QStringList{"Code", "Name", "NameKN", "NyuSuu", "NyuPrice", "NyuSakiCD", "NysName",
                    "NyuDate", "NyuTime", "Unit", "NyuNebiki", "Henkyaku", "TanCD", "TanName",
                    "Bikou", "InpDate", "UpdDate"},
        15};
    static const TableInfo out{
        "OutTB", "SyuDate",
        QStringList{"Code",      "Name",      "NameKN",    "SyuSuu",  "SyuPrice",
                    "SyuSakiCD", "SysName",   "SyuDate",   "SyuTime", "Unit",
                    "SyuNebiki", "RHenkyaku", "FHenkyaku", "TanCD",   "TanName",
                    "Bikou",     "TyoDate",   "TyoTime",   "InpDate", "UpdDate"},
        18};
    return table == HistoryTransfer::Table::Inp ? inp : out;
}

// A prepared statement, finalized however the caller leaves.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_rc == SQLITE_OK && m_stmt; }
    int rc() const { return m_rc; }
    sqlite3_stmt* get() const { return m_stmt; }
    void bind(int index, const QByteArray& value) {
        sqlite3_bind_text(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    QString text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
};

// The classic run-time error number of a failed file operation.
int runtimeNumber(int err, bool isTemplate) {
    switch (err) {
        case ENOENT:
            return isTemplate ? 53 : 76;
        case ENOTDIR:
            return 76;
        case EACCES:
        case EPERM:
        case EROFS:
            return 70;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return 61;
        case ENOMEM:
            return 7;
        case EEXIST:
            return 58;
        case EIO:
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return 52;
        default:
            return 75;
    }
}

// The same for an engine failure while writing the history file.
int runtimeNumberOfEngine(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return 61;
        case SQLITE_CANTOPEN:
            return 76;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return 70;
        case SQLITE_NOMEM:
            return 7;
        case SQLITE_IOERR:
            return 57;  // the disk failed a read or write: no right is missing
        default:
            return 75;
    }
}

// Writes the file's pages out a few megabytes at a time, pumping in between, so that the
// fsync that follows (its own or the engine's) has little left to wait for.
void writeOut(int fd, const HistoryTransfer::Pump& pump) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    constexpr off_t chunk = 4 << 20;
    for (off_t at = 0; at < st.st_size; at += chunk) {
        ::sync_file_range(
            fd, at, chunk,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        if (pump) pump();
    }
}

bool syncPath(const QString& path, int flags, const HistoryTransfer::Pump& pump = {}) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    if (pump) writeOut(fd, pump);
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// Calls the pump from inside long statements, at most every 40 ms.
class HistoryTransfer::Progress {
public:
    Progress(const Pump& pump, std::initializer_list<sqlite3*> dbs) : m_pump(pump) {
        if (!m_pump) return;
        m_clock.start();
        for (sqlite3* db : dbs)
            if (db) {
                sqlite3_progress_handler(db, 2000, &Progress::tick, this);
                m_dbs.append(db);
            }
    }
    ~Progress() {
        for (sqlite3* db : m_dbs) sqlite3_progress_handler(db, 0, nullptr, nullptr);
    }

private:
    static int tick(void* self) {
        auto* p = static_cast<Progress*>(self);
        if (p->m_clock.elapsed() >= 40) {
            p->m_pump();
            p->m_clock.restart();
        }
        return 0;
    }

    const Pump& m_pump;
    QElapsedTimer m_clock;
    QList<sqlite3*> m_dbs;
};

HistoryTransfer::HistoryTransfer(DBCtl& live, Pump pump) : m_live(live), m_pump(std::move(pump)) {}

HistoryTransfer::~HistoryTransfer() { close(); }

sqlite3* HistoryTransfer::liveHandle() const {
    return m_live.m_db ? m_live.m_db->handle() : nullptr;
}

// At the start of each step: a stop noted by an earlier step is no cause of this one's failure.
void HistoryTransfer::clearError() {
    SizeLimitWatch::clear();
    m_error = {};
    m_systemError = 0;
    m_failedFile.clear();
    m_fileError = false;
    m_limitStop = LimitStop::None;
}

bool HistoryTransfer::engineFailure(sqlite3* db, int rc) {
    bool sizeLimit = false;
    m_error = SqliteDb::errorFor(db, rc, &sizeLimit);
    m_failedFile = SizeLimitWatch::failedFile();
    m_fileError = false;
    // The live connection writes only its own file: an attached history file is only read.
    const bool live = db && db == liveHandle();
    m_limitStop = !sizeLimit ? LimitStop::None
                  : live     ? LimitStop::DataFile
                             : LimitStop::HistoryFile;
    if (live) {
        m_live.setStatus(-101);
        m_live.setDBErrorNo(QString::number(m_error.number));
        m_live.m_db->noteFailure(sizeLimit);
    }
    return false;
}

// A FIFO, a folder or a link where the file or its journal, log or shared memory lies: said by
// name before the engine opens anything.
bool HistoryTransfer::refusedBeside(const QString& path) {
    SideFileGuard::install();
    SideFileGuard::clear();
    m_error = SideFileGuard::check(FilePlace::target(path));
    m_fileError = false;
    m_limitStop = LimitStop::None;
    return m_error.isSet();
}

// The engine follows every link: one not to be followed is refused before it opens anything.
bool HistoryTransfer::refusedLink(const QString& path) {
    const QString refusal = FilePlace::refusedLink(path);
    if (refusal.isEmpty()) return false;
    m_error = EngineError{EngineErr::NotAFile, refusal};
    return true;
}

bool HistoryTransfer::fileFailure(int err, const QString& what, const QString& path,
                                  bool isTemplate) {
    m_error = EngineError{
        runtimeNumber(err, isTemplate),
        QStringLiteral("%1 '%2': %3").arg(what, path, QString::fromLocal8Bit(std::strerror(err)))};
    m_systemError = err;
    m_fileError = true;
    m_limitStop = LimitStop::None;
    return false;
}

void HistoryTransfer::reportToLive() const {
    if (m_error.isSet()) m_live.reportError(m_error);
}

void HistoryTransfer::close() {
    if (m_attached && liveHandle() &&
        sqlite3_exec(liveHandle(), "DETACH rrk", nullptr, nullptr, nullptr) == SQLITE_OK)
        m_attached = false;
    if (m_hist) sqlite3_close_v2(m_hist);
    m_hist = nullptr;
}

bool HistoryTransfer::create(const QString& templatePath) {
    close();
    clearError();
    if (refusedLink(templatePath) || refusedBeside(templatePath)) return false;
    if (FilePlace::kindOf(templatePath) != FilePlace::Kind::Regular)
        return fileFailure(ENOENT, QStringLiteral("Cannot find the template"), templatePath, true);
    sqlite3* source = nullptr;
    const QByteArray name = QFile::encodeName(templatePath);
    int rc = sqlite3_open_v2(name.constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_open(":memory:", &m_hist);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(m_hist, 1);
        sqlite3_backup* copy = sqlite3_backup_init(m_hist, "main", source, "main");
        rc = copy ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(m_hist);
        if (copy) sqlite3_backup_finish(copy);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        engineFailure(m_hist && sqlite3_errcode(m_hist) != SQLITE_OK ? m_hist : source, rc);
        sqlite3_close_v2(source);
        close();
        return false;
    }
    sqlite3_close_v2(source);
    return true;
}

qint64 HistoryTransfer::copyRows(sqlite3* from, sqlite3* to, Table table, const QString& where,
                                 const QStringList& binds) {
    const TableInfo& t = info(table);
    const QString columns = t.columns.join(QStringLiteral(", "));
    Statement select(
        from,
        QStringLiteral("SELECT %1 FROM %2 %3").arg(columns, QString::fromLatin1(t.name), where));
    if (!select.ok()) return engineFailure(from, select.rc()), -1;
    for (int i = 0; i < binds.size(); ++i) select.bind(i + 1, binds[i].toUtf8());
    QStringList marks;
    for (int i = 0; i < t.columns.size(); ++i) marks << QStringLiteral("?");
    Statement insert(to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(QString::fromLatin1(t.name), columns, marks.join(u',')));
    if (!insert.ok()) return engineFailure(to, insert.rc()), -1;

    const Progress progress(m_pump, {from, to});
    const int n = int(t.columns.size());
    qint64 written = 0;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        // A NULL arrives as an empty text, as every column is read.
        for (int i = 0; i < n; ++i) {
            const auto* p = sqlite3_column_text(select.get(), i);
            sqlite3_bind_text(insert.get(), i + 1, p ? reinterpret_cast<const char*>(p) : "",
                              p ? sqlite3_column_bytes(select.get(), i) : 0, SQLITE_STATIC);
        }
        const int irc = sqlite3_step(insert.get());
        sqlite3_reset(insert.get());
        if (irc == SQLITE_DONE) {
            ++written;
            continue;
        }
        return engineFailure(to, irc), -1;
    }
    if (rc != SQLITE_DONE) return engineFailure(from, rc), -1;
    return written;
}

qint64 HistoryTransfer::copyOut(Table table, const QString& from, const QString& to) {
    clearError();
    if (!m_hist || !liveHandle()) return fileFailure(EBADF, "No history file", QString()), -1;
    const QString where = QStringLiteral("WHERE %1 >= ?1 AND %1 <= ?2")
                              .arg(QString::fromLatin1(info(table).dateColumn));
    return copyRows(liveHandle(), m_hist, table, where, {from, to});
}

bool HistoryTransfer::attachToLive() {
    if (m_attached) return true;
    sqlite3* live = liveHandle();
    // A file an earlier load could not detach inside its write goes now.
    sqlite3_exec(live, "DETACH rrk", nullptr, nullptr, nullptr);
    Statement attach(
        live, QStringLiteral("ATTACH ") + SqlText::literal(m_path) + QStringLiteral(" AS rrk"));
    const int rc = attach.ok() ? sqlite3_step(attach.get()) : attach.rc();
    if (rc != SQLITE_DONE) return engineFailure(live, rc);
    m_attached = true;
    return true;
}

// Runs a read statement of one row; its first column as a number, or -1.
qint64 HistoryTransfer::scalar(sqlite3* db, const QString& sql, const QByteArray& bind) {
    Statement q(db, sql);
    if (!q.ok()) return engineFailure(db, q.rc()), -1;
    if (!bind.isNull()) q.bind(1, bind);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_ROW) return sqlite3_column_int64(q.get(), 0);
    if (rc == SQLITE_DONE) return 0;
    return engineFailure(db, rc), -1;
}

qint64 HistoryTransfer::copyBack(Table table) {
    clearError();
    sqlite3* live = liveHandle();
    if (!m_hist || !live) return fileFailure(EBADF, "No history file", QString()), -1;
    if (!attachToLive()) return -1;
    const TableInfo& t = info(table);
    const QString name = QString::fromLatin1(t.name);
    const Progress progress(m_pump, {live});

    // A row of the file whose key the live table holds with other values would be lost.
    QStringList same;
    for (const QString& c : t.columns)
        same << QStringLiteral("IFNULL(l.%1, '') = IFNULL(h.%1, '') COLLATE BINARY").arg(c);
    Statement clash(live, QStringLiteral("SELECT h.InpDate FROM rrk.%1 h JOIN main.%1 l "
                                         "ON l.InpDate = h.InpDate WHERE NOT (%2) LIMIT 1")
                              .arg(name, same.join(QStringLiteral(" AND "))));
    if (!clash.ok()) return engineFailure(live, clash.rc()), -1;
    const int rc = sqlite3_step(clash.get());
    if (rc == SQLITE_ROW) {
        clearError();
        m_error = EngineError{EngineErr::DuplicateKey,
                              QStringLiteral("%1: the row %2 already exists with other values.")
                                  .arg(name, clash.text(0))};
        return -1;
    }
    if (rc != SQLITE_DONE) return engineFailure(live, rc), -1;

    // Rows already there as they are are skipped. With none and the same table shape, the
    // engine copies the table whole, which is much faster than row by row.
    const qint64 there = scalar(
        live,
        QStringLiteral("SELECT count(*) FROM rrk.%1 h JOIN main.%1 l ON l.InpDate = h.InpDate")
            .arg(name));
    if (there < 0) return -1;
    const qint64 sameShape =
        scalar(live,
               QStringLiteral("SELECT (SELECT sql FROM rrk.sqlite_master WHERE type = 'table' AND "
                              "name = ?1) IS (SELECT sql FROM main.sqlite_master WHERE type = "
                              "'table' AND name = ?1)"),
               name.toUtf8());
    if (sameShape < 0) return -1;
    QStringList values;
    for (const QString& c : t.columns) values << QStringLiteral("IFNULL(h.%1, '')").arg(c);
    const QString sql =
        there == 0 && sameShape == 1
            ? QStringLiteral("INSERT INTO main.%1 SELECT * FROM rrk.%1").arg(name)
            : QStringLiteral(
                  "INSERT INTO main.%1 (%2) SELECT %3 FROM rrk.%1 h WHERE NOT EXISTS "
                  "(SELECT 1 FROM main.%1 l WHERE l.InpDate = h.InpDate)")
                  .arg(name, t.columns.join(QStringLiteral(", ")),
                       values.join(QStringLiteral(", ")));
    Statement insert(live, sql);
    if (!insert.ok()) return engineFailure(live, insert.rc()), -1;
    const int irc = sqlite3_step(insert.get());
    if (irc != SQLITE_DONE) return engineFailure(live, irc), -1;
    return sqlite3_changes(live);
}

qint64 HistoryTransfer::deleteLive(Table table, const QString& from, const QString& to) {
    clearError();
    sqlite3* live = liveHandle();
    if (!live) return fileFailure(EBADF, "No database", QString()), -1;
    const TableInfo& t = info(table);
    Statement del(live, QStringLiteral("DELETE FROM %1 WHERE %2 >= ?1 AND %2 <= ?2")
                            .arg(QString::fromLatin1(t.name), QString::fromLatin1(t.dateColumn)));
    if (!del.ok()) return engineFailure(live, del.rc()), -1;
    del.bind(1, from.toUtf8());
    del.bind(2, to.toUtf8());
    const Progress progress(m_pump, {live});
    const int rc = sqlite3_step(del.get());
    if (rc != SQLITE_DONE) return engineFailure(live, rc), -1;
    return sqlite3_changes(live);
}

bool HistoryTransfer::writeFile(const QString& finalPath) {
    clearError();
    if (!m_hist) return fileFailure(EBADF, QStringLiteral("No history file"), finalPath);
    const QFileInfo target(finalPath);
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
    struct stat st {};
    if (::lstat(finalName.constData(), &st) == 0)
        return fileFailure(EEXIST, QStringLiteral("Cannot create"), finalPath);

    // The compacted file goes under a hidden temporary name beside its final one, named in the
    // save's mark before it exists.
    m_mark = std::make_unique<HistorySaveMark>(m_live.dbName());
    QByteArray temp;
    const int fd = createTemp(target, &temp);
    if (fd < 0) return fileFailure(-fd, QStringLiteral("Cannot create"), finalPath);
    m_mark->created(fd);
    // Saved by root into another user's folder, the file is still that user's to move or delete.
    KeptFileReplace::takeFolderOwner(fd, target.absolutePath());
    // Whatever the folder, it holds the shop's movements: no right the data file does not give.
    ShopDataRights::apply(fd, m_live.dbName());
    // Kept open to the end: the sync and the check of what the engine wrote go through it, never
    // through whatever might stand at the name meanwhile.
    const QString tempPath = QFile::decodeName(temp);
    const auto fail = [&](bool) {
        ::close(fd);
        ::unlink(temp.constData());
        return false;
    };

    {
        const Progress progress(m_pump, {m_hist});
        Statement vacuum(m_hist, QStringLiteral("VACUUM INTO ") + SqlText::literal(tempPath));
        const int rc = vacuum.ok() ? sqlite3_step(vacuum.get()) : vacuum.rc();
        if (rc != SQLITE_DONE) {
            bool sizeLimit = false;
            m_error = SqliteDb::errorFor(m_hist, rc, &sizeLimit);
            m_error.number = runtimeNumberOfEngine(sqlite3_extended_errcode(m_hist));
            m_systemError = sqlite3_system_errno(m_hist);
            m_fileError = true;
            m_limitStop = sizeLimit ? LimitStop::HistoryFile : LimitStop::None;
            return fail(true);
        }
    }
    if (!NewFile::stillNamed(fd, AT_FDCWD, temp))
        return fail(fileFailure(EEXIST, QStringLiteral("Cannot create"), finalPath));
    writeOut(fd, m_pump);
    if (::fsync(fd) != 0)
        return fail(fileFailure(errno, QStringLiteral("Cannot write"), finalPath));
    m_mark->written(tempPath);
    if (m_failRename) {
        m_failRename = false;
        return fail(fileFailure(ENOSPC, QStringLiteral("Cannot rename"), finalPath));
    }
    if (const int err =
            NoReplaceRename::move(AT_FDCWD, temp.constData(), AT_FDCWD, finalName.constData()))
        return fail(fileFailure(err, QStringLiteral("Cannot create"), finalPath));
    ::close(fd);
    syncPath(target.absolutePath(), O_RDONLY | O_DIRECTORY);

    m_written = target.absoluteFilePath();
    const QFileInfo written(m_written);
    m_fileSize = written.size();
    m_fileTime = written.lastModified();
    return true;
}

// Creates the hidden work file beside `target`, named in the mark first: its descriptor, or
// -errno.
int HistoryTransfer::createTemp(const QFileInfo& target, QByteArray* temp) {
    const QString stem = target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = stem + NewFile::randomPart();
        if (const int err = m_mark->begin(target.absoluteFilePath(), name)) return -err;
        *temp = QFile::encodeName(name);
        const int fd = NewFile::createExact(QFile::decodeName(*temp), O_RDWR);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -errno;
    }
    return -EEXIST;
}

void HistoryTransfer::writeOutLive() const {
    if (!m_pump) return;
    // The data file through the connection's own lock descriptor: closing a descriptor of its
    // own would drop the engine's locks on the file in the middle of the transaction.
    const int held = DbFileLock::SharedDescriptor(m_live.dbName());
    if (held >= 0) writeOut(held, m_pump);
    // The engine keeps its journal beside the file a link names, not beside the link.
    const int fd =
        FilePlace::openRegular(FilePlace::target(m_live.dbName()) + QStringLiteral("-journal"));
    if (fd < 0) return;
    writeOut(fd, m_pump);
    ::close(fd);
}

void HistoryTransfer::removeWrittenFile() {
    if (m_written.isEmpty()) return;
    QFile::remove(m_written);
    m_written.clear();
}

bool HistoryTransfer::open(const QString& path) {
    close();
    clearError();
    if (refusedLink(path) || refusedBeside(path)) return false;
    // Looked at before the engine opens it: a FIFO would block the open.
    if (FilePlace::kindOf(path) != FilePlace::Kind::Regular)
        return fileFailure(ENOENT, QStringLiteral("Cannot find the history file"), path, true);
    m_path = QFileInfo(path).absoluteFilePath();
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &m_hist, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(m_hist, 1);
        m_histWait.install(m_hist, 2000);
        // Reading the schema now makes a foreign or damaged file fail here.
        rc = sqlite3_exec(m_hist, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        engineFailure(m_hist, rc);
        close();
        return false;
    }
    return true;
}

bool HistoryTransfer::readStock(QList<StockRow>* rows) {
    clearError();
    rows->clear();
    sqlite3* live = liveHandle();
    Statement q(live, QStringLiteral("SELECT rowid, Code, ZaikoSuu FROM ZaikoTB"));
    if (!q.ok()) return engineFailure(live, q.rc());
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW)
        rows->append({sqlite3_column_int64(q.get(), 0), q.text(1), q.text(2)});
    return rc == SQLITE_DONE || engineFailure(live, rc);
}

// Counts the rows of `sql` (stock rowid, quantity, returns, component quantity) per distinct
// quadruple. Counted here rather than by GROUP BY, whose one sorting step would hold the event
// loop up for the whole table.
bool HistoryTransfer::countMovements(const QString& sql, bool component, QList<Movements>* groups) {
    clearError();
    groups->clear();
    sqlite3* live = liveHandle();
    Statement q(live, sql);
    if (!q.ok()) return engineFailure(live, q.rc());
    const Progress progress(m_pump, {live});
    std::map<std::tuple<qint64, QString, QString, QString>, qint64> counts;
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW)
        ++counts[{sqlite3_column_int64(q.get(), 0), q.text(1), q.text(2), q.text(3)}];
    if (rc != SQLITE_DONE) return engineFailure(live, rc);
    groups->reserve(qsizetype(counts.size()));
    for (const auto& [key, count] : counts)
        groups->append({std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key),
                        count, component});
    return true;
}

bool HistoryTransfer::readMovements(Table table, QList<Movements>* groups) {
    return countMovements(table == Table::Inp
                              ? QStringLiteral("SELECT z.rowid, i.NyuSuu, i.Henkyaku, '' "
                                               "FROM InpTB i JOIN ZaikoTB z ON z.Code = i.Code")
                              : QStringLiteral("SELECT z.rowid, o.SyuSuu, '', '' FROM OutTB o "
                                               "JOIN ZaikoTB z ON z.Code = o.Code"),
                          false, groups);
}

bool HistoryTransfer::readComponents(QList<Movements>* groups) {
    return countMovements(QStringLiteral("SELECT z.rowid, i.NyuSuu, i.Henkyaku, h.Suuryou "
                                         "FROM InpTB i "
                                         "JOIN HSeihinTB h ON h.Code = i.Code "
                                         "JOIN ZaikoTB z ON z.Code = h.HSeihinCD "
                                         "WHERE h.HSeihinCD IS NOT NULL"),
                          true, groups);
}

bool HistoryTransfer::writeKuriSuu(const QList<std::pair<qint64, QString>>& figures,
                                   const QString& stamp) {
    clearError();
    sqlite3* live = liveHandle();
    Statement u(live,
                QStringLiteral("UPDATE ZaikoTB SET KuriSuu = ?1, UpdDate = ?2 WHERE rowid = ?3"));
    if (!u.ok()) return engineFailure(live, u.rc());
    const QByteArray when = stamp.toUtf8();
    const Progress progress(m_pump, {live});
    for (const auto& [rowid, kuri] : figures) {
        u.bind(1, kuri.toUtf8());
        u.bind(2, when);
        sqlite3_bind_int64(u.get(), 3, rowid);
        const int rc = sqlite3_step(u.get());
        sqlite3_reset(u.get());
        if (rc != SQLITE_DONE) return engineFailure(live, rc);
    }
    return true;
}
