#include "storekeep/DBCtl.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "platform/AccessRight.h"
#include "platform/FilePlace.h"
#include "platform/FileSizeLimit.h"
#include "platform/HeldFolder.h"
#include "platform/KeptFileReplace.h"
#include "platform/MsgBox.h"
#include "platform/NewFile.h"
#include "platform/OrvError.h"
#include "platform/OtherProgramWait.h"
#include "platform/WinPaths.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DbFileLock.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/ExclusiveHold.h"
#include "storekeep/InPlaceCopy.h"
#include "storekeep/JetDialect.h"
#include "storekeep/JournalledCopy.h"
#include "storekeep/SafeFileCopy.h"
#include "storekeep/SqliteDb.h"

namespace {

constexpr int kTries = 301;  // compaction and copy-back tries
constexpr int kSleepMs = 10;
// A compaction elsewhere holds the file for its whole run; an open waits that long for it.
constexpr int kShareWaitMs = 5000;

void sleepTick() { OtherProgramWait::pause(kSleepMs); }

EngineError notOpen() {
    return EngineError{EngineErr::ObjectNotSet,
                       QStringLiteral("Object variable or With block variable not set")};
}

}  // namespace

DBCtl::DBCtl() {
    auto make = [this](auto& member) {
        member = std::make_unique<typename std::decay_t<decltype(member)>::element_type>();
        member->Init(this);
    };
    make(m_TblMaster);
    make(m_TblInp);
    make(m_TblOutp);
    make(m_TblZaiko);
    make(m_TblHSeihin);
    make(m_TblKokyaku);
    make(m_TblKokyaku_in);
    make(m_TblKokyaku_out);
    make(m_TblUsr);
    make(m_TblRrk);
    make(m_ViewIRInp);
    make(m_ViewIROut);
    make(m_ViewZaiko);
    make(m_ViewZaiInp);
    make(m_ViewZaiOutp);
    make(m_TblMaster_w);
    make(m_TblMaster_wz);
    make(m_TblInp_w);
    make(m_TblOutp_w);
    make(m_TblZaiko_w);
    make(m_TblHSeihin_w);
    make(m_TblKokyaku_w);
    make(m_TblUsr_w);
    make(m_TblRrk_w);
}

DBCtl::~DBCtl() { Class_Terminate(); }

c_IniFileIO& DBCtl::cIni() {
    if (!m_cIni) m_cIni = std::make_unique<c_IniFileIO>();
    return *m_cIni;
}

bool DBCtl::holdsWriteLock() const {
    return m_db && sqlite3_txn_state(m_db->handle(), "main") == SQLITE_TXN_WRITE;
}

// Known from the failed write itself, not guessed from the file's size: a commit may need many
// pages, and the journal may meet the limit before the data file does.
bool DBCtl::sizeLimitStopsGrowth() const { return isOpen() && m_db->sizeLimitStopped(); }

int DBCtl::failedErrno() const { return isOpen() ? m_db->failedErrno() : 0; }

bool DBCtl::isOpen() const { return m_db && m_db->isOpen(); }

bool DBCtl::inTransaction() const { return isOpen() && m_db->inTransaction(); }

void DBCtl::reportError(const EngineError& error) {
    m_errorNo = QString::number(error.number);
    m_errorText = error.description;
    if (m_errorMsgFlg)
        MsgBox(QStringLiteral("Error number: ") + m_errorNo + QLatin1Char('\r') + error.description,
               vbOKOnly | vbCritical, QStringLiteral("Storekeep"));
}

DBResult DBCtl::DBInit(const QString& dbfname) {
    if (dbfname == QLatin1String("orvsys.mdb"))
        m_dbName = WinPaths::nativePath(cIni().OrvPath() + QStringLiteral("\\DB\\") + dbfname);
    else
        m_dbName = WinPaths::nativePath(dbfname);
    return DBOpen();
}

QString DBCtl::compactionFile() {
    const QString orvPath = cIni().OrvPath();
    if (orvPath.isEmpty())
        return WinPaths::join(QFileInfo(m_dbName).absolutePath(), QStringLiteral("orvtmp.mdb"));
    return WinPaths::nativePath(orvPath + QStringLiteral("\\db\\orvtmp.mdb"));
}

// The compacted copy, made where no other user can put anything: a new file in a private folder
// beside the compaction file, open here from its making to its end, so that the copy back reads
// the very file the engine wrote. It then takes the compaction file's name, which stays on disk;
// whatever stood there before is replaced by that rename, never opened or written. A compaction
// killed midway leaves the folder, which the next one clears.
class DBCtl::CompactionWork {
public:
    explicit CompactionWork(const QString& tmp) : m_tmp(tmp), m_name(QFileInfo(tmp).fileName()) {}
    ~CompactionWork() { removeFile(); }
    CompactionWork(const CompactionWork&) = delete;
    CompactionWork& operator=(const CompactionWork&) = delete;

    static QString stem(const QString& tmp) {
        return SafeFileCopy::besideName(tmp, QStringLiteral("compact-"));
    }
    // False with errno set when the folder cannot be made. Root gives it to the data file's
    // owner and group (`data`): killed midway, root leaves a folder that they can clear.
    bool begin(const struct stat& data) {
        if (!m_folder.create(stem(m_tmp))) return false;
        m_folder.giveTo(data.st_uid, data.st_gid);
        return true;
    }
    QString path() const { return m_folder.path() + QLatin1Char('/') + m_name; }
    int fd() const { return m_fd; }

    // An empty file for the engine to fill, owned as a file made new in the compaction file's
    // folder: a start as root must not leave it root's, in the way of the installation owner's
    // next compaction. Where it cannot be made the engine's own try says why.
    void makeFile() {
        removeFile();
        m_fd = NewFile::createExact(path(), O_RDWR);
        if (m_fd >= 0) KeptFileReplace::takeFolderOwner(m_fd, QFileInfo(m_tmp).absolutePath());
    }
    // Whether the name the engine wrote through still leads to the file made here.
    bool engineWroteIt() const {
        return NewFile::stillNamed(m_fd, m_folder.fd(), QFile::encodeName(m_name));
    }
    // The file and the journal the engine may have left of it when a write failed.
    void removeFile() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        if (m_folder.fd() < 0) return;
        ::unlinkat(m_folder.fd(), QFile::encodeName(m_name).constData(), 0);
        ::unlinkat(m_folder.fd(),
                   QFile::encodeName(m_name + QStringLiteral("-journal")).constData(), 0);
    }
    // The compacted copy stays on disk as the compaction file.
    void keep() {
        if (::renameat(m_folder.fd(), QFile::encodeName(m_name).constData(), AT_FDCWD,
                       QFile::encodeName(m_tmp).constData()) == 0)
            FilePlace::syncFolder(QFileInfo(m_tmp).absolutePath());
    }

private:
    QString m_tmp;
    QString m_name;
    HeldFolder m_folder;
    int m_fd = -1;
};

// Puts the compacted copy in place of the database without ever leaving a partial file under
// its name.
bool DBCtl::copyBack(const CompactionWork& work, EngineError* err) {
    SafeFileCopy::Failure fail;
    if (SafeFileCopy::placeCopy(work.fd(), work.path(), FilePlace::target(m_dbName), &fail))
        return true;
    if (fail.step == SafeFileCopy::Failure::Owner)
        *err = notOwner(fail);
    else if (fail.sysErrno == ENOSPC || fail.sysErrno == EDQUOT || fail.sysErrno == EFBIG)
        *err = EngineError{EngineErr::DiskFull, fail.text()};
    else
        *err = EngineError{EngineErr::PathFileAccess, fail.text()};
    return false;
}

EngineError DBCtl::notOwner(const SafeFileCopy::Failure& fail) const {
    return EngineError{EngineErr::NoPermission,
                       QStringLiteral("The database '%1' belongs to another user, and this user "
                                      "cannot give a compacted copy its owner (%2).")
                           .arg(m_dbName, fail.text())};
}

DBResult DBCtl::DBCompact() {
    if (isOpen()) {
        // Replacing the file under this connection's feet would cut it off from the file.
        m_status = -1;
        reportError(
            EngineError{EngineErr::InUse,
                        QStringLiteral("The database '%1' is open: close it before compacting.")
                            .arg(m_dbName)});
        return -1;
    }
    switch (compactFile()) {
        case Compaction::Done:
            return 0;
        case Compaction::Held:
            m_status = -1;
            reportError(EngineErr::inUse(m_dbName));
            return -1;
        case Compaction::NotOwner:
            m_status = -1;
            reportError(m_ownerRefusal);
            return -1;
        case Compaction::Failed:
            break;
    }
    return -1;
}

// Shows each different error of a compaction once, not once per try; every one is noted in
// DBErrorNo.
class DBCtl::ErrorOnce {
public:
    explicit ErrorOnce(DBCtl& db) : m_db(db) {}
    void operator()(const EngineError& err) {
        if (err.number != m_shown.number || err.description != m_shown.description)
            m_db.reportError(err);
        m_db.m_errorNo = QString::number(err.number);
        m_shown = err;
    }

private:
    DBCtl& m_db;
    EngineError m_shown;
};

// Compacts the file while holding it exclusively, so that the compacted copy replaces it only
// while no other connection has it: one that had would go on writing into the old file.
DBCtl::Compaction DBCtl::compactFile() {
    if (m_dbName.isEmpty()) {
        m_status = -1;
        return Compaction::Failed;
    }
    const QString tmp = compactionFile();
    // Its tries are one wait on other programs.
    const OtherProgramWait::Scope wait(2 * kTries * kSleepMs);
    // A missing, foreign or damaged file will not get better by trying again: one report.
    ErrorOnce report(*this);
    // The suite's own lock first: an idle connection of another program holds only that one.
    // It is let go after the engine's hold, when this process has nothing of the file open.
    DbFileLock replacing;
    const Compaction locked = lockForCompaction(replacing, report);
    if (locked != Compaction::Done) return locked;
    // A compacted copy this user cannot give the file's owner would take the file from its
    // owner: a member of the file's group writes it into the file itself; a user who may not
    // write the file leaves it as it is, uncompacted. Asked before any work is done.
    SafeFileCopy::Failure ownerFail;
    const bool inPlace = !SafeFileCopy::canKeepOwner(FilePlace::target(m_dbName), &ownerFail);
    if (inPlace && !InPlaceCopy::mayWrite(m_dbName)) {
        m_ownerRefusal = notOwner(ownerFail);
        return Compaction::NotOwner;
    }
    if (!clearCompactionFile(tmp)) return Compaction::Failed;
    struct stat data {};
    if (::stat(QFile::encodeName(FilePlace::target(m_dbName)).constData(), &data) != 0) {
        data.st_uid = ::geteuid();
        data.st_gid = ::getegid();
    }
    // What compactions killed midway left, this user's or, run as root, the data file owner's;
    // never a folder another one still works in.
    HeldFolder::clearUnheld(CompactionWork::stem(tmp), data.st_uid);
    CompactionWork work(tmp);
    if (!work.begin(data)) {
        const EngineError err{
            EngineErr::PathFileAccess,
            QStringLiteral("Path/File access error: cannot create a folder beside '%1': %2")
                .arg(tmp, QString::fromLocal8Bit(std::strerror(errno)))};
        report(err);
        noteFault(err);
        m_status = -1;
        return Compaction::Failed;
    }
    ExclusiveHold hold;
    const Compaction written = writeCompacted(hold, work, report);
    if (written != Compaction::Done) return written;
    const Compaction placed =
        inPlace ? writeInPlace(hold, work, report) : placeCompacted(work, report);
    if (placed == Compaction::Done) work.keep();
    return placed;
}

DBCtl::Compaction DBCtl::lockForCompaction(DbFileLock& lock, ErrorOnce& report) {
    const EngineError err = lock.take(m_dbName, DbFileLock::Mode::Exclusive, EngineErr::HoldWaitMs);
    if (err.number == EngineErr::InUse) return Compaction::Held;  // compacted next time
    if (!err.isSet()) return Compaction::Done;
    report(err);
    noteFault(err);
    m_status = -1;
    return Compaction::Failed;
}

// The compacted copy in the work file, made under the engine's exclusive hold; errors that may
// pass are tried again.
DBCtl::Compaction DBCtl::writeCompacted(ExclusiveHold& hold, CompactionWork& work,
                                        ErrorOnce& report) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        m_status = 0;
        if (attempt > 0) sleepTick();  // only a try that failed waits
        EngineError err = hold.take(m_dbName);
        if (err.number == EngineErr::InUse) return Compaction::Held;  // compacted next time
        if (!err.isSet()) work.makeFile();
        if (!err.isSet() && hold.db().vacuumInto(work.path(), &err)) {
            if (work.engineWroteIt()) return Compaction::Done;
            // Only a user who may write into this user's private folder could have swapped it.
            err = EngineError{EngineErr::PathFileAccess,
                              QStringLiteral("Path/File access error: the work file '%1' was "
                                             "replaced while it was written.")
                                  .arg(work.path())};
        }
        hold.release();
        work.removeFile();
        report(err);
        m_status = -1;
        if (!SqliteDb::isTransient(err)) break;
    }
    noteFault(EngineError{m_errorNo.toInt(), QString()});
    return Compaction::Failed;
}

// The work file in place of the data file, tried again until it passes or the work file is
// gone.
DBCtl::Compaction DBCtl::placeCompacted(CompactionWork& work, ErrorOnce& report) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        m_status = 0;
        if (attempt > 0) sleepTick();
        EngineError err;
        if (copyBack(work, &err)) return Compaction::Done;
        if (err.number == EngineErr::NoPermission) {
            m_ownerRefusal = err;
            return Compaction::NotOwner;
        }
        report(err);
        m_status = -1;
        if (err.number == EngineErr::DiskFull) {
            // The work file goes too: it is as large as the copy that did not fit.
            noteFault(err);
            work.removeFile();
            return Compaction::Failed;
        }
    }
    m_openFault = OpenFault::Other;
    return Compaction::Failed;
}

// The compacted copy written into the held data file itself, for a user who cannot give a new
// file its owner; the engine's journal makes it whole or nothing.
DBCtl::Compaction DBCtl::writeInPlace(ExclusiveHold& hold, CompactionWork& work,
                                      ErrorOnce& report) {
    m_status = 0;
    EngineError err = InPlaceCopy::write(hold.db(), work.path());
    if (!err.isSet()) return Compaction::Done;
    // The numbers of the file-management box, in the data store's own.
    if (err.number == DbFileReplace::fileErrorNumber(ENOSPC, false))
        err.number = EngineErr::DiskFull;
    else if (err.number < EngineErr::Reserved)
        err.number = EngineErr::PathFileAccess;
    report(err);
    noteFault(err);
    m_status = -1;
    if (err.number == EngineErr::DiskFull) work.removeFile();
    return Compaction::Failed;
}

// The compaction file of an earlier run goes first, as large as the data file: the room it takes
// is needed. Only a file goes, never what a link names; a link or FIFO there is replaced by the
// compacted copy at the end, never opened. A folder there is in the way, and said so at once.
bool DBCtl::clearCompactionFile(const QString& tmp) {
    const QByteArray name = QFile::encodeName(tmp);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) return true;
    if (S_ISREG(st.st_mode)) ::unlink(name.constData());
    if (!S_ISDIR(st.st_mode)) return true;
    m_status = -1;
    m_openFault = OpenFault::WorkFileTaken;
    reportError(EngineError{
        EngineErr::PathFileAccess,
        QStringLiteral("Path/File access error: a folder stands at the work file '%1'.").arg(tmp)});
    return false;
}

void DBCtl::noteFault(const EngineError& err) {
    switch (err.number) {
        case 0:
            m_openFault = OpenFault::None;
            break;
        case EngineErr::CannotFindFile:
        case EngineErr::FileNotFound:
            m_openFault = OpenFault::Missing;
            break;
        case EngineErr::InUse:
        case EngineErr::Locked:
            m_openFault = OpenFault::InUse;
            break;
        case EngineErr::NotADatabase:
        case EngineErr::Corrupt:
            m_openFault = OpenFault::NotADatabase;
            break;
        case EngineErr::DiskFull:
            noteNoRoom();
            break;
        case EngineErr::NotAFile:
            m_openFault = OpenFault::NotAFile;
            break;
        default:
            m_openFault = OpenFault::Other;
            break;
    }
}

// A write that found no room: on the disk, or under the limit on the size of a file, which
// stops the work file however much room the disk has.
void DBCtl::noteNoRoom() {
    const QString file = FilePlace::target(m_dbName);
    const qint64 workFile = DbFileReplace::usedBytes(file);
    // The work file and the copy beside the data file are there at once.
    const qint64 room = 2 * workFile;
    const bool limited = FileSizeLimit::stops(workFile) ||
                         (FileSizeLimit::bytes() >= 0 &&
                          QStorageInfo(QFileInfo(file).absolutePath()).bytesAvailable() >= room);
    m_openFault = limited ? OpenFault::FileSizeLimit : OpenFault::DiskFull;
    m_roomNeeded = limited ? QFileInfo(file).size() : room;
}

DBResult DBCtl::DBOpen() {
    // A second open of the same object first ends the earlier connection (its uncommitted work
    // is lost, as on any close), so the file is never compacted under an open connection.
    DBClose();
    m_openFault = OpenFault::None;
    if (!placeChecked()) return -1;
    // What a check killed on its copy of the file left beside it (up to a whole copy).
    JournalledCopy::clearLeftovers(m_dbName);
    if (!fileIsOurs()) {
        m_status = -1;
        return -1;
    }
    // A file that another connection holds is opened as it is, without its compaction.
    if (compactFile() == Compaction::Failed) {
        m_status = -1;
        return -1;
    }
    EngineError err = m_shareLock.take(m_dbName, DbFileLock::Mode::Shared, kShareWaitMs);
    // The compaction put a new file at the name: the engine opens the very file walked to now.
    if (!err.isSet() && !placeChecked()) {
        m_shareLock.release();
        return -1;
    }
    auto db = std::make_unique<SqliteDb>();
    if (err.isSet() || !db->open(m_dbName, &err, m_walked) || !openWritable(*db, &err) ||
        !db->exec(QStringLiteral("BEGIN"), &err)) {
        db.reset();
        m_shareLock.release();
        if (m_openFault != OpenFault::FileReadOnly) {  // else openWritable has said why
            reportError(err);
            noteFault(err);
        }
        m_status = -100;
        return -1;
    }
    m_db = std::move(db);
    return 0;
}

// The engine opens a file this user may not write for reading only: no scan could be stored.
bool DBCtl::openWritable(SqliteDb& db, EngineError* err) {
    if (!db.readOnly()) return true;
    QString why = AccessRight::toWrite(FilePlace::target(m_dbName));
    if (why.isEmpty())
        why = QStringLiteral("「%1」 に 書き込めません。").arg(FilePlace::target(m_dbName));
    *err = EngineError{EngineErr::NoPermission, why};
    return refuse(OpenFault::FileReadOnly, *err);
}

// The file's schema, checked before the compaction rewrites its bytes. A file that cannot be
// read for a reason other than another program's hold is left to the open, which says why.
bool DBCtl::fileIsOurs() {
    using Kind = DbSchemaCheck::Fault::Kind;
    m_schemaFault = {};
    if (m_dbName.isEmpty()) return true;
    const DbSchemaCheck::Fault fault = checkSchema();
    const bool held =
        fault.error.number == EngineErr::InUse || fault.error.number == EngineErr::Locked;
    // No room to check a file on a copy: the open would roll its journal back unchecked.
    const bool noRoom = fault.error.number == EngineErr::DiskFull;
    const bool refused = fault.error.number == EngineErr::NotAFile;
    if (!fault.isSet() || (fault.kind == Kind::Unreadable && !held && !noRoom && !refused))
        return true;
    reportError(fault.error);
    noteFault(fault.error);
    if (fault.kind != Kind::Unreadable && fault.kind != Kind::NotADatabase) {
        m_schemaFault = fault;
        m_openFault = OpenFault::NotOurs;
    }
    return false;
}

// The file is looked at before anything opens it (a FIFO would block the open), then read
// under the shared lock, which waits, as the open does, for another program's compaction.
DbSchemaCheck::Fault DBCtl::checkSchema() {
    DbSchemaCheck::Fault fault = DbSchemaCheck::lookAt(m_dbName);
    if (fault.isSet()) return fault;
    DbFileLock reading;
    const EngineError err = reading.take(m_dbName, DbFileLock::Mode::Shared, kShareWaitMs);
    if (!err.isSet()) return DbSchemaCheck::checkFile(m_dbName);
    fault.kind = DbSchemaCheck::Fault::Kind::Unreadable;
    fault.error = err;
    return fault;
}

// A data file reached through a link another user could have pointed at someone else's file is
// never opened: the engine would follow it, and the compaction would write there. A file or
// folder this user lacks a right on is named with the right, before anything is tried there; the
// file the walk reached is the one the engine is to open.
bool DBCtl::placeChecked() {
    m_walked = {};
    if (m_dbName.isEmpty()) return true;
    const FilePlace::Place place = FilePlace::resolve(m_dbName);
    if (!place.refusal.isEmpty())
        return refuse(OpenFault::NotAFile, EngineError{EngineErr::NotAFile, place.refusal});
    // A folder of the group the user is not in: named with its owner, group and mode.
    if (place.error == EACCES) {
        const QString why = AccessRight::toReach(m_dbName);
        if (!why.isEmpty())
            return refuse(OpenFault::NoAccess, EngineError{EngineErr::NoPermission, why});
    }
    if (place.error == ELOOP)
        return refuse(OpenFault::NoAccess,
                      EngineError{EngineErr::NotAFile,
                                  QStringLiteral("リンク 「%1」 を たどると 元に 戻ります"
                                                 "（リンク の 輪）。")
                                      .arg(place.failedAt)});
    if (!folderWritable()) return false;
    if (!place.ok() || !place.exists || !S_ISREG(place.st.st_mode)) return true;  // the open says
    using AccessRight::Read, AccessRight::Write;
    if (!AccessRight::missing(place.path, place.st, Read).isEmpty())
        return refuse(OpenFault::NoAccess,
                      EngineError{EngineErr::NoPermission,
                                  AccessRight::missing(place.path, place.st, Read | Write)});
    if (const QString why = AccessRight::missing(place.path, place.st, Write); !why.isEmpty())
        return refuse(OpenFault::FileReadOnly, EngineError{EngineErr::NoPermission, why});
    m_walked = {place.st.st_dev, place.st.st_ino};
    return true;
}

bool DBCtl::refuse(OpenFault fault, const EngineError& err) {
    reportError(err);
    m_openFault = fault;
    m_status = -1;
    return false;
}

// The compaction and the engine's journal write beside the file: a folder that may not be
// written is said at once, before anything is tried there. Its owner's write bit off makes it
// read-only for every user; a folder its owner may write names the right this user lacks.
bool DBCtl::folderWritable() {
    const QString file = FilePlace::target(m_dbName);
    if (m_dbName.isEmpty() || !QFileInfo::exists(file)) return true;  // the open says what
    const QString folder = QFileInfo(file).absolutePath();
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && (st.st_mode & S_IWUSR)) {
        const QString why = AccessRight::missing(folder, st, AccessRight::Write);
        if (!why.isEmpty())
            return refuse(OpenFault::FolderNoRight, EngineError{EngineErr::NoPermission, why});
    }
    if (FilePlace::mayWrite(folder)) return true;
    return refuse(OpenFault::FolderReadOnly,
                  EngineError{EngineErr::NoPermission,
                              QStringLiteral("The folder '%1' is read-only.").arg(folder)});
}

void DBCtl::DBBeginTran() {
    if (!isOpen()) {
        const EngineError e = notOpen();
        throw OrvError(e.number, e.description);
    }
    EngineError err;
    if (!m_db->exec(QStringLiteral("BEGIN"), &err)) throw OrvError(err.number, err.description);
}

void DBCtl::DBCommite() {
    if (!isOpen()) {
        const EngineError e = notOpen();
        throw OrvError(e.number, e.description);
    }
    EngineError err;
    if (m_unitLost.isSet()) {
        // The engine rolled the unit back when a write failed (a full disk): what ran after it
        // is no part of a whole unit and is dropped, and the caller hears the first failure.
        const EngineError lost = m_unitLost;
        DBRollback();
        throw OrvError(lost.number, lost.description);
    }
    if (!m_db->exec(QStringLiteral("COMMIT"), &err)) {
        // A commit that the engine gave up on has ended the transaction: begin the next, so
        // the connection stays inside one, and tell the caller.
        if (!m_db->inTransaction()) DBBeginTran();
        throw OrvError(err.number, err.description);
    }
    DBBeginTran();
}

void DBCtl::DBRollback() {
    if (!isOpen()) return;
    CurClose();
    m_unitLost = {};
    EngineError err;
    // A rollback the file refused (an I/O error) still ends the transaction: the engine keeps
    // its journal and plays it back at the next read that the file allows. The connection goes
    // on in its next transaction all the same.
    if (m_db->inTransaction() && !m_db->exec(QStringLiteral("ROLLBACK"), &err) &&
        m_db->inTransaction())
        throw OrvError(err.number, err.description);
    DBBeginTran();
}

void DBCtl::DBClose() {
    CurClose();
    m_unitLost = {};
    if (m_db) {
        m_db->close();
        m_db.reset();
    }
    m_shareLock.release();
}

DBResult DBCtl::CurOpen(const QString& data) {
    m_status = 0;
    if (!isOpen()) {
        CurClose();
        return -2;
    }
    if (m_loadRunning) return -2;
    CurClose();
    m_sqlText = data;
    if (m_trace) m_trace(data);
    EngineError err;
    const bool heldTurn = holdsWriteLock();
    m_cursor = m_db->query(JetDialect::toSqlite(data), &err);
    if (!m_cursor) {
        m_status = -102;
        resumeAfterFailedRead(err, heldTurn);
        releaseReadWhenIdle();
        reportError(err);
        return -102;
    }
    return 0;
}

void DBCtl::readFailed(const EngineError& err, bool sizeLimit, bool heldTurn) {
    if (!isOpen()) return;
    m_db->noteFailure(sizeLimit, err.sysErrno);
    resumeAfterFailedRead(err, heldTurn);
}

// A read the file refused (an I/O error, or a full disk where a read in the write turn spilled
// pages) ends the transaction in the engine: a unit that held the turn is lost till it ends,
// else the connection begins its next transaction.
void DBCtl::resumeAfterFailedRead(const EngineError& err, bool heldTurn) {
    if (!isOpen() || m_db->inTransaction()) return;
    if (heldTurn) {
        keepUnitLost(err);
        return;
    }
    EngineError begun;
    m_db->exec(QStringLiteral("BEGIN"), &begun);
}

void DBCtl::CurClose() {
    if (!m_cursor) return;
    m_cursor->Close();
    m_cursor.reset();
    releaseReadWhenIdle();
}

void DBCtl::releaseReadWhenIdle() {
    if (m_releaseQueued || !m_db || !m_db->isOpen()) return;
    if (sqlite3_txn_state(m_db->handle(), nullptr) != SQLITE_TXN_READ) return;
    // Without a loop in this thread to come back to, the read ends at once.
    if (!QCoreApplication::instance() || m_idleRelease.thread() != QThread::currentThread()) {
        endIdleRead();
        return;
    }
    m_releaseQueued = true;
    QTimer::singleShot(0, &m_idleRelease, [this] {
        // Never from inside another statement's wait for the file: once it is over.
        OtherProgramWait::afterWait([this] {
            m_releaseQueued = false;
            endIdleRead();
        });
    });
}

void DBCtl::endIdleRead() {
    // A pass over the cursor that pumped this call keeps its lock; its end queues another.
    if (!m_db || !m_db->isOpen() || m_cursor || m_loadRunning) return;
    sqlite3* handle = m_db->handle();
    // Only a transaction that has read and written nothing; one that holds the write turn or
    // has written keeps its lock for its commit.
    if (sqlite3_txn_state(handle, nullptr) != SQLITE_TXN_READ) return;
    for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
        if (sqlite3_stmt_busy(s)) return;
    EngineError err;
    if (m_db->exec(QStringLiteral("ROLLBACK"), &err)) m_db->exec(QStringLiteral("BEGIN"), &err);
}

void DBCtl::SQLData(const QString& value) {
    m_status = 0;
    m_sqlText = value;
    if (m_trace) m_trace(value);
    EngineError err;
    int changes = 0;
    const bool inUnit = isOpen() && m_db->inTransaction();
    if (!isOpen()) {
        err = notOpen();
    } else if (m_db->exec(JetDialect::toSqlite(value), &err, &changes)) {
        m_affect = QString::number(changes);
        if (!m_db->inTransaction()) m_unitLost = {};  // the unit was ended on purpose
        return;
    }
    m_status = -101;
    if (inUnit && isOpen() && !m_db->inTransaction()) keepUnitLost(err);
    reportError(err);
}

// A failed write (a full disk, an I/O error) made the engine roll the whole unit back. The unit
// must not be committed later as if whole, nor may its remaining statements each commit on their
// own: the connection goes on inside a new transaction, and the next commit is refused.
void DBCtl::keepUnitLost(const EngineError& err) {
    if (!m_unitLost.isSet()) m_unitLost = err;
    EngineError begun;
    m_db->exec(QStringLiteral("BEGIN"), &begun);
}

void DBCtl::releaseObjects() {
    m_TblMaster->DataClear();
    m_TblInp->DataClear();
    m_TblOutp->DataClear();
    m_TblZaiko->DataClear();
    m_TblHSeihin->DataClear();
    m_TblKokyaku->DataClear();
    m_TblKokyaku_in->DataClear();
    m_TblKokyaku_out->DataClear();
    m_TblUsr->DataClear();
    m_TblRrk->DataClear();
    m_ViewIRInp->DataClear();
    m_ViewIROut->DataClear();
    m_ViewZaiko->DataClear();
    m_ViewZaiInp->DataClear();
    m_ViewZaiOutp->DataClear();
    m_TblMaster_w->DataClear();
    m_TblMaster_wz->DataClear();
    m_TblInp_w->DataClear();
    m_TblOutp_w->DataClear();
    m_TblZaiko_w->DataClear();
    m_TblHSeihin_w->DataClear();
    m_TblKokyaku_w->DataClear();
    m_TblUsr_w->DataClear();
    m_TblRrk_w->DataClear();
}

void DBCtl::Class_Terminate() {
    if (m_terminated) return;
    m_terminated = true;
    releaseObjects();
    try {
        DBRollback();
    } catch (const OrvError&) {
        // Closing below drops whatever the rollback could not.
    }
    DBClose();
}
