#include "storekeep/DbFileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/FilePlace.h"
#include "platform/HeldFolder.h"
#include "platform/KeptFileReplace.h"
#include "storekeep/DBCursor.h"
#include "storekeep/DbFileLock.h"
#include "storekeep/DbSchemaCheck.h"
#include "storekeep/ExclusiveHold.h"
#include "storekeep/InPlaceCopy.h"
#include "storekeep/JournalledCopy.h"
#include "storekeep/SafeFileCopy.h"
#include "storekeep/SqliteDb.h"

namespace {

namespace Err {
constexpr int OutOfMemory = 7;
constexpr int DeviceNotReady = 52;
constexpr int FileNotFound = 53;
constexpr int DeviceIo = 57;
constexpr int PastEndOfFile = 62;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
}  // namespace Err

EngineError fromFailure(const SafeFileCopy::Failure& fail) {
    const bool naming =
        fail.step == SafeFileCopy::Failure::Create || fail.step == SafeFileCopy::Failure::Rename;
    const int number = fail.step == SafeFileCopy::Failure::Short
                           ? Err::PastEndOfFile
                           : DbFileReplace::fileErrorNumber(fail.sysErrno, naming);
    return EngineError{number, fail.text(), fail.sysErrno};
}

quint32 bigEndian(const QByteArray& b, int at, int len) {
    quint32 v = 0;
    for (int i = 0; i < len; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The header's own page size and count against the file's length: a copy cut short by a
// full disk or an interrupted transfer still opens, and would lose its last pages.
EngineError checkLength(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return EngineError{DbFileReplace::fileErrorNumber(ENOENT, false), f.errorString()};
    const QByteArray head = f.read(100);
    const qint64 size = f.size();
    const EngineError notOurs{EngineErr::NotADatabase,
                              QStringLiteral("Unrecognized database format '%1'.").arg(path)};
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16))) return notOurs;
    const EngineError cut{Err::PastEndOfFile,
                          QStringLiteral("Input past end of file: '%1' is cut short.").arg(path)};
    if (head.size() < 100) return cut;
    quint32 pageSize = bigEndian(head, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return notOurs;
    if (size % pageSize != 0) return cut;
    const bool countValid = bigEndian(head, 24, 4) == bigEndian(head, 92, 4);
    const quint32 pages = bigEndian(head, 28, 4);
    if (countValid && pages != 0 && size < static_cast<qint64>(pages) * pageSize) return cut;
    return {};
}

EngineError quickCheck(SqliteDb& db, const QString& path) {
    EngineError err;
    std::unique_ptr<DBCursor> check = db.query(QStringLiteral("PRAGMA quick_check"), &err);
    if (!check) return err.number == 0 ? EngineError{EngineErr::Corrupt, path} : err;
    const QString verdict = check->atEnd() ? QString() : check->Field(0);
    if (verdict != QLatin1String("ok"))
        return EngineError{EngineErr::Corrupt,
                           QStringLiteral("The database '%1' is damaged: %2").arg(path, verdict)};
    return {};
}

// The copy's own journal and log: the engine plays a journal or a log under these names into
// the copy.
QString journalOf(const QString& staged) { return staged + QStringLiteral("-journal"); }
QString walOf(const QString& staged) { return staged + QStringLiteral("-wal"); }

void removeCompanions(const QString& staged) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(staged + QLatin1String(suffix));
}

// Whether the file's header says it keeps a write-ahead log.
bool walHeader(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(20);
    return head.size() == 20 && (head[18] == 2 || head[19] == 2);
}

// A backup that a program left in the middle of a write carries the journal of that write beside
// it, and one kept in write-ahead-log mode carries its last commits in its log. The copy got
// copies of them, and the engine rolls the copy back to its last committed state or folds the
// log into it (the open sets a rollback journal): the backup and its journal or log are only
// read. The check that follows judges what is left.
EngineError settleCopy(const QString& source, const QString& staged) {
    EngineError err;
    const bool logged = QFileInfo::exists(walOf(staged)) || walHeader(staged);
    if (logged || QFileInfo::exists(journalOf(staged))) {
        SqliteDb db;
        db.open(staged, &err);
        db.close();
    }
    if (!err.isSet() && logged && (QFileInfo::exists(walOf(staged)) || walHeader(staged)))
        err =
            EngineError{EngineErr::Corrupt,
                        QStringLiteral("The write-ahead log of '%1' cannot be read into its copy.")
                            .arg(source)};
    removeCompanions(staged);
    return err;
}

// The schema of a file that an open only reads: no journal to roll back, no log and shared
// memory that an open would make or use beside it. Any other file is checked on its copy.
DbSchemaCheck::Fault schemaAsItLies(const QString& file) {
    // A FIFO or a device is never opened here: its refusal comes with the copy.
    if (DbSchemaCheck::lookAt(file).isSet()) return {};
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(file + QLatin1String(suffix)) ||
            QFileInfo(file + QLatin1String(suffix)).isSymLink())
            return {};
    if (walHeader(file)) return {};
    return DbSchemaCheck::checkAsIs(file);
}

// Gives the staged copy the owner, group and mode of a file made new in `folder`.
void giveFolderOwner(const QString& staged, const QString& folder) {
    const int fd = ::open(QFile::encodeName(staged).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    KeptFileReplace::takeFolderOwner(fd, folder);
    ::close(fd);
}

}  // namespace

int DbFileReplace::fileErrorNumber(int sysErrno, bool naming) {
    switch (sysErrno) {
        case ENOMEM:
            return Err::OutOfMemory;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Err::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return Err::PermissionDenied;
        case ENOENT:
            return naming ? Err::PathNotFound : Err::FileNotFound;
        case ENOTDIR:
            return Err::PathNotFound;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return Err::DeviceNotReady;
        case EIO:
            return Err::DeviceIo;
        default:
            return Err::PathFileAccess;
    }
}

qint64 DbFileReplace::usedBytes(const QString& path) {
    const int fd = FilePlace::openRegular(path);
    QFile f;
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) ::close(fd);
        return 0;
    }
    const QByteArray head = f.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16))) return 0;
    qint64 pageSize = bigEndian(head, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512) return 0;
    const bool countValid = bigEndian(head, 24, 4) == bigEndian(head, 92, 4);
    const qint64 pages = countValid ? bigEndian(head, 28, 4) : f.size() / pageSize;
    const qint64 freePages = bigEndian(head, 36, 4);
    return std::max<qint64>(pages - freePages, 1) * pageSize;
}

QString DbFileReplace::stagingStem(const QString& live) {
    return SafeFileCopy::besideName(FilePlace::target(live), QStringLiteral("restore-"));
}

EngineError DbFileReplace::checkDatabase(const QString& path, DbSchemaCheck::Fault* foreign) {
    EngineError err = checkLength(path);
    if (err.isSet()) return err;
    SqliteDb db;
    if (!db.open(path, &err)) return err;
    // Read through a mapping: the check reads every page once, and copying each into the
    // engine's cache would cost as much as the check itself.
    db.exec(QStringLiteral("PRAGMA mmap_size=1073741824"), &err);
    err = quickCheck(db, path);
    if (err.isSet()) return err;
    const DbSchemaCheck::Fault fault = DbSchemaCheck::compare(db.handle());
    if (foreign && DbSchemaCheck::isSchemaFault(fault)) *foreign = fault;
    return fault.error;
}

EngineError DbFileReplace::saveCopy(const QString& live, const QString& target) {
    SafeFileCopy::Failure fail;
    if (!SafeFileCopy::placeCopy(live, target, &fail)) return fromFailure(fail);
    return {};
}

EngineError DbFileReplace::replace(const QString& source, const QString& liveName,
                                   bool* ownerRefused, DbSchemaCheck::Fault* foreign,
                                   QString* failedFile) {
    // A link whose chain ends at nothing names a data file that is missing (a drive or share
    // not there): said so, and nothing made at its end or in place of a link on the way.
    const QFileInfo named(liveName);
    if (named.isSymLink() && !named.exists())
        return EngineError{
            fileErrorNumber(ENOENT, false),
            QStringLiteral("File not found: '%1' (its link leads to nothing)").arg(liveName)};
    // A link another user could have aimed at someone else's file is never replaced through,
    // nor read from.
    for (const QString& file : {liveName, source})
        if (const QString refusal = FilePlace::refusedLink(file); !refusal.isEmpty())
            return EngineError{EngineErr::NotAFile, refusal};
    // Another program's file, or one of another version, is named before a byte of it is
    // copied: a full disk would otherwise hide what is wrong with it.
    const DbSchemaCheck::Fault early = schemaAsItLies(FilePlace::target(source));
    if (DbSchemaCheck::isSchemaFault(early)) {
        if (foreign) *foreign = early;
        return early.error;
    }
    // A linked live file is replaced where it lies; the link stays.
    const QString live = FilePlace::target(liveName);
    // The copy is staged in a private folder beside the live file, made new: nothing another
    // user put beside the file is opened, and a copy's journal is only ever its own. What a
    // killed restore left goes first.
    HeldFolder::clearUnheld(stagingStem(live));
    HeldFolder folder;
    if (!folder.create(stagingStem(live)))
        return EngineError{fileErrorNumber(errno, true),
                           QStringLiteral("Path/File access error: cannot create a folder beside "
                                          "'%1': %2")
                               .arg(live, QString::fromLocal8Bit(std::strerror(errno)))};
    const QString staged = folder.path() + QLatin1Char('/') + QFileInfo(live).fileName();
    // The copy takes the live file's owner, group and mode: a copy left to this user would
    // take the data from its owner. A live file that is missing gives a copy owned as a file made
    // new in its folder. A user who cannot give it them but may write the file (a member of its
    // group) writes the checked copy into the file itself; one who may not write it either is
    // refused before anything is copied.
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(live).constData(), &old) == 0;
    const bool inPlace = replacing && InPlaceCopy::needed(live);
    if (inPlace && !InPlaceCopy::mayWrite(live)) {
        if (ownerRefused) *ownerRefused = true;
        return EngineError{Err::PermissionDenied,
                           QStringLiteral("Permission denied: '%1' belongs to another user and "
                                          "this user may not write it.")
                               .arg(live)};
    }
    // The backup may be another program's data file in use: copied with its journal or log as
    // one committed state, or not at all.
    const JournalledCopy::Outcome copied = JournalledCopy::copyCommitted(
        FilePlace::target(source), staged, replacing && !inPlace ? &old : nullptr, live);
    if (!copied.copied()) {
        QFile::remove(staged);
        removeCompanions(staged);
        if (copied.refused.isSet()) return copied.refused;
        if (copied.held)
            return EngineError{
                EngineErr::Locked,
                QStringLiteral("The file '%1' is in use by another program.").arg(source)};
        if (copied.fail.step == SafeFileCopy::Failure::Owner) {
            if (ownerRefused) *ownerRefused = true;
            return EngineError{Err::PermissionDenied, copied.fail.text()};
        }
        if (failedFile) *failedFile = copied.fail.path;
        return fromFailure(copied.fail);
    }
    // Made in the private folder, it is owned as a file made new beside the live one.
    if (!replacing || inPlace) giveFolderOwner(staged, QFileInfo(live).absolutePath());
    EngineError err = settleCopy(source, staged);
    // The copy goes to disk while it is being checked: the wait for the disk and the check
    // take about as long each. Nothing else touches the staged file meanwhile.
    SafeFileCopy::Failure fail;
    SafeFileCopy::Failure syncFail;
    bool synced = false;
    std::thread syncer([&] { synced = SafeFileCopy::syncFile(staged, &syncFail); });
    if (!err.isSet()) err = checkDatabase(staged, foreign);
    syncer.join();
    if (!err.isSet() && !synced) err = fromFailure(syncFail);
    // Whatever the check's opening rewrote (a header) goes to disk too.
    if (!err.isSet() && !SafeFileCopy::syncFile(staged, &fail)) err = fromFailure(fail);
    if (!err.isSet()) {
        // An open connection of the suite holds the file shared even while idle; then the engine's
        // hold, for a statement of a program that does not take that lock.
        DbFileLock replacing;
        err = replacing.take(live, DbFileLock::Mode::Exclusive, EngineErr::HoldWaitMs);
        ExclusiveHold hold;
        if (!err.isSet()) err = hold.take(live);
        // A live file that is missing or no database at all holds nobody: it may be replaced.
        // Written in place it needs the engine's hold: such a file is left to its owner.
        const bool unusable = err.number == EngineErr::CannotFindFile ||
                              err.number == EngineErr::NotADatabase ||
                              err.number == EngineErr::Corrupt;
        if (unusable && inPlace) {
            if (ownerRefused) *ownerRefused = true;
            err = EngineError{Err::PermissionDenied, err.description};
        } else if (unusable) {
            err = {};
        }
        if (!err.isSet() && inPlace) {
            err = InPlaceCopy::write(hold.db(), staged);
        } else if (!err.isSet()) {
            if (SafeFileCopy::renameSynced(staged, live, &fail)) return {};
            err = fromFailure(fail);
        }
    }
    QFile::remove(staged);
    removeCompanions(staged);
    return err;
}
