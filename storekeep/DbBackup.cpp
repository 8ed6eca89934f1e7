#include "storekeep/DbBackup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/FilePlace.h"
#include "platform/KeptFileReplace.h"
#include "platform/NewFile.h"
#include "platform/OtherProgramWait.h"
#include "platform/ShopDataRights.h"
#include "platform/WinPaths.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/SafeFileCopy.h"
#include "storekeep/SizeLimitWatch.h"
#include "storekeep/SqliteDb.h"

namespace {

// The marker's first line; a file without it is not ours, whatever its name.
const QByteArray kMarkerMagic = QByteArrayLiteral("OrvSys backup staging\n");
const QString kMarkerSuffix = QStringLiteral(".saving");
const QString kStagedSuffix = QStringLiteral(".new");

std::function<void(const QString&)>& beforeRenameHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

EngineError fileError(int sysErrno, bool naming, const QString& path) {
    return EngineError{DbFileReplace::fileErrorNumber(sysErrno, naming),
                       QStringLiteral("Path/File access error: '%1': %2")
                           .arg(path, QString::fromLocal8Bit(strerror(sysErrno)))};
}

// An engine failure in the box's terms: a write the system refused by its own code.
EngineError engineError(sqlite3* db, int rc, const QString& path) {
    const int sysErrno = sqlite3_system_errno(db);
    const int primary = rc & 0xff;
    if ((primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN) &&
        sysErrno != 0)
        return fileError(sysErrno, false, path);
    if (primary == SQLITE_FULL) return fileError(ENOSPC, false, path);
    return SqliteDb::errorFor(db, rc);
}

QString randomPart() { return NewFile::randomPart(6); }

// Creates `path`, which must not exist yet (nothing standing there is ever opened), with `bytes`
// in it; its descriptor, or -1. A copy takes the owner, group and mode of the file `old`
// describes as far as this user may, else those of a file made new in its folder: a backup root
// saves into another user's folder stays that user's; its ACL is the old file's (at `target`).
// Whatever the folder, it gives no user a right the data file `live` does not give. A marker
// (`hold`) stays its maker's, readable, so that only a marker of this user or of root is
// believed; it names no more than the copy's name, and is locked (flock) for as long as the
// descriptor stays open.
int createNew(const QString& path, const QByteArray& bytes, const struct stat* old,
              const QString& target, const QString& live, bool hold, int* sysErrno) {
    const int fd = NewFile::createExact(path, O_WRONLY);
    if (fd < 0) {
        *sysErrno = errno;
        return -1;
    }
    if (hold)
        ::fchmod(fd, KeptFileReplace::withinFolder(0644, QFileInfo(path).absolutePath()));
    else if (old)
        KeptFileReplace::keepOwnerWherePossible(fd, *old, target);
    else
        KeptFileReplace::takeFolderOwner(fd, QFileInfo(path).absolutePath());
    if (!hold) ShopDataRights::apply(fd, live);
    bool ok = !hold || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (ok && !bytes.isEmpty()) ok = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    *sysErrno = ok ? 0 : errno;
    if (ok) return fd;
    ::close(fd);
    QFile::remove(path);
    return -1;
}

// The staging of one save: its marker, then its copy, both under names never used before. The
// marker stays locked while the save runs, so that a save running beside it (another program
// saving into the same folder) does not take it for a leftover.
class Staging {
public:
    QString marker;
    QString copy;

    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging() { remove(); }

    // `old` describes the file the copy is to replace, if any; `live` is the data file.
    EngineError create(const QString& target, const struct stat* old, const QString& live) {
        const QFileInfo t(target);
        for (int tries = 0; tries < 16; ++tries) {
            const QString stem =
                WinPaths::join(t.absolutePath(),
                               QLatin1Char('.') + t.fileName() + QLatin1Char('.') + randomPart());
            marker = stem + kMarkerSuffix;
            copy = stem + kStagedSuffix;
            int err = 0;
            const QByteArray note = kMarkerMagic + QFileInfo(copy).fileName().toUtf8() + '\n';
            m_markerFd = createNew(marker, note, nullptr, target, live, true, &err);
            if (m_markerFd < 0) {
                if (err == EEXIST) continue;
                return fileError(err, true, marker);
            }
            m_copyFd = createNew(copy, QByteArray(), old, target, live, false, &err);
            if (m_copyFd >= 0) return {};
            remove();
            if (err != EEXIST) return fileError(err, true, copy);
        }
        return fileError(EEXIST, true, target);
    }

    void remove() {
        if (m_copyFd >= 0) ::close(m_copyFd);
        m_copyFd = -1;
        if (m_markerFd < 0) return;
        QFile::remove(copy);
        QFile::remove(marker);
        ::close(m_markerFd);
        m_markerFd = -1;
    }

    // Whether the copy's name still leads to the file made for it, which the engine filled by
    // that name: never anything put there meanwhile.
    bool copyIsOurs() const {
        return NewFile::stillNamed(m_copyFd, AT_FDCWD, QFile::encodeName(copy));
    }

private:
    int m_markerFd = -1;
    int m_copyFd = -1;
};

// The marker `name` in the folder `dirFd`, open and locked, when it is one to believe that no
// running save holds: a regular file of this user's or root's with no other name, never a link
// or a FIFO. -1 else: nothing to be sure of, left alone.
int takeLeftMarker(int dirFd, const QByteArray& name) {
    const int fd =
        ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
        (st.st_uid == ::geteuid() || st.st_uid == 0) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// The staged copy `name` a believed marker names: a regular file with no other name, no link.
bool isLeftCopy(int dirFd, const QByteArray& name) {
    struct stat st {};
    return ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// The source's wait for its read lock: tried again every millisecond, so that a gap between
// another program's commits is caught (the engine's own wait looks less and less often).
int retryEachMillisecond(void*, int tries) {
    if (tries >= SqliteDb::BusyWaitMs) return 0;
    OtherProgramWait::pause(1);
    return 1;
}

EngineError integrityOf(sqlite3* db, const QString& path) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    QString verdict;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            verdict =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return engineError(db, rc, path);
    if (verdict == QLatin1String("ok")) return {};
    return EngineError{EngineErr::Corrupt,
                       QStringLiteral("The copy '%1' is damaged: %2").arg(path, verdict)};
}

// Copies the open database `source` into the empty file `dest` and checks the copy.
EngineError copyInto(SqliteDb& source, const QString& dest) {
    sqlite3* db = nullptr;
    const QByteArray name = dest.toUtf8();
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    EngineError err;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        // The copy is thrown away whole on any failure and forced to disk once at the end.
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr,
                     nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(db, "main", source.handle(), "main");
        if (!backup) {
            rc = sqlite3_errcode(db);
        } else {
            // All pages in one step: one read lock on the source, so one committed state.
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE) rc = finished;
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        if (rc != SQLITE_OK) {
            const int primary = rc & 0xff;
            if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
                err = EngineError{EngineErr::Locked,
                                  QStringLiteral("The database is locked by another program.")};
            else
                err = engineError(db, rc, dest);
        } else {
            err = integrityOf(db, dest);
        }
    } else {
        err = engineError(db, rc, dest);
    }
    sqlite3_close_v2(db);
    return err;
}

EngineError fromFailure(const SafeFileCopy::Failure& fail) {
    const bool naming = fail.step == SafeFileCopy::Failure::Rename;
    return EngineError{DbFileReplace::fileErrorNumber(fail.sysErrno, naming), fail.text()};
}

}  // namespace

void DbBackup::setBeforeRename(std::function<void(const QString&)> hook) {
    beforeRenameHook() = std::move(hook);
}

void DbBackup::clearLeftovers(const QString& folder) {
    const QDir dir(folder);
    const QStringList markers =
        dir.entryList({QStringLiteral(".*") + kMarkerSuffix},
                      QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    const int dirFd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    for (const QString& name : markers) {
        const QByteArray markerName = QFile::encodeName(name);
        const int fd = takeLeftMarker(dirFd, markerName);
        if (fd < 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        const QByteArray note(buffer, n > 0 ? n : 0);
        const QString copy = QString::fromUtf8(note.mid(kMarkerMagic.size())).trimmed();
        // The marker names its copy beside it, by the name it was made under.
        const QString stem = name.chopped(kMarkerSuffix.size());
        if (note.startsWith(kMarkerMagic) && copy == stem + kStagedSuffix) {
            const QByteArray copyName = QFile::encodeName(copy);
            if (isLeftCopy(dirFd, copyName)) ::unlinkat(dirFd, copyName.constData(), 0);
            ::unlinkat(dirFd, markerName.constData(), 0);
        }
        ::close(fd);
    }
    ::close(dirFd);
}

EngineError DbBackup::save(const QString& live, const QString& target, bool* sizeLimited) {
    if (sizeLimited) *sizeLimited = false;
    const EngineError err = saveCopy(live, target);
    // Taken before the stop is forgotten: the engine told it only as a failed write.
    if (err.isSet() && sizeLimited) *sizeLimited = SizeLimitWatch::take();
    SizeLimitWatch::clear();
    return err;
}

EngineError DbBackup::saveCopy(const QString& live, const QString& target) {
    // A stop noted before is no cause of the save's failure; the caller forgets the save's own.
    SizeLimitWatch::clear();
    // A live file behind a link another user could have aimed elsewhere is copied nowhere.
    if (const QString refusal = FilePlace::refusedLink(live); !refusal.isEmpty())
        return EngineError{EngineErr::NotAFile, refusal};
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir()) return fileError(ENOENT, true, folder);
    {
        const QByteArray name = QFile::encodeName(live);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0) return fileError(errno, false, live);
        if (::access(name.constData(), R_OK) != 0) return fileError(errno, false, live);
    }
    clearLeftovers(folder);
    // The open and the copy's reads are one wait for other programs.
    const OtherProgramWait::Scope wait(SqliteDb::BusyWaitMs);
    SqliteDb source;
    EngineError err;
    if (!source.open(live, &err)) return err;
    sqlite3_busy_handler(source.handle(), retryEachMillisecond, nullptr);
    Staging staging;
    struct stat old {};
    const QByteArray targetName = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    // A link at the target is replaced, never what it names: nothing of its owner to keep.
    const bool replacing = ::lstat(targetName.constData(), &old) == 0 && !S_ISLNK(old.st_mode);
    err = staging.create(target, replacing ? &old : nullptr, live);
    if (err.isSet()) return err;
    err = copyInto(source, staging.copy);
    source.close();
    SafeFileCopy::Failure fail;
    if (!err.isSet() && !staging.copyIsOurs()) err = fileError(EEXIST, true, staging.copy);
    if (!err.isSet() && !SafeFileCopy::syncFile(staging.copy, &fail)) err = fromFailure(fail);
    if (!err.isSet()) {
        if (beforeRenameHook()) beforeRenameHook()(staging.copy);
        if (!SafeFileCopy::renameSynced(staging.copy, target, &fail)) err = fromFailure(fail);
    }
    staging.remove();
    return err;
}
