#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "storekeep/DBCursor.h"
#include "storekeep/DbFileLock.h"
#include "storekeep/DbSchemaCheck.h"
#include "storekeep/EngineError.h"
#include "storekeep/SideFileGuard.h"
#include "storekeep/SqlText.h"
#include "storekeep/StoreTypes.h"
#include "storekeep/TBHSeihin.h"
#include "storekeep/TBInput.h"
#include "storekeep/TBKokyaku.h"
#include "storekeep/TBMaster.h"
#include "storekeep/TBOutput.h"
#include "storekeep/TBRireki.h"
#include "storekeep/TBUsr.h"
#include "storekeep/TBZaiko.h"
#include "storekeep/VwIRInp.h"
#include "storekeep/VwIROut.h"
#include "storekeep/VwZaiInp.h"
#include "storekeep/VwZaiOutp.h"
#include "storekeep/VwZaiko.h"

namespace SafeFileCopy {
struct Failure;
}

class ExclusiveHold;
class SqliteDb;
class c_IniFileIO;

// One connection to one database file: compacts the file on open, keeps one transaction
// open at all times, offers one shared read cursor and one way to run a statement, reports
// engine errors, and owns the table and query objects the programs work through.
//
// Statements are written in the Jet dialect the suite has always used; they are turned into
// SQLite's dialect here (see JetDialect). Values in them go through SqlText::quote.
class DBCtl {
public:
    DBCtl();
    ~DBCtl();
    DBCtl(const DBCtl&) = delete;
    DBCtl& operator=(const DBCtl&) = delete;

    // The owned table and query objects; each call returns the same object.
    TBInput& TblInp() { return *m_TblInp; }
    TBOutput& TblOutp() { return *m_TblOutp; }
    TBZaiko& TblZaiko() { return *m_TblZaiko; }
    TBMaster& TblMaster() { return *m_TblMaster; }
    TBHSeihin& TblHSeihin() { return *m_TblHSeihin; }
    TBKokyaku& TblKokyaku() { return *m_TblKokyaku; }
    TBKokyaku& TblKokyaku_in() { return *m_TblKokyaku_in; }
    TBKokyaku& TblKokyaku_out() { return *m_TblKokyaku_out; }
    TBUsr& TblUsr() { return *m_TblUsr; }
    TBRireki& TblRrk() { return *m_TblRrk; }
    VwIRInp& ViewIRInp() { return *m_ViewIRInp; }
    VwIROut& ViewIROut() { return *m_ViewIROut; }
    VwZaiko& ViewZaiko() { return *m_ViewZaiko; }
    VwZaiInp& ViewZaiInp() { return *m_ViewZaiInp; }
    VwZaiOutp& ViewZaiOutp() { return *m_ViewZaiOutp; }
    TBInput& TblInp_w() { return *m_TblInp_w; }
    TBOutput& TblOutp_w() { return *m_TblOutp_w; }
    TBZaiko& TblZaiko_w() { return *m_TblZaiko_w; }
    TBMaster& TblMaster_w() { return *m_TblMaster_w; }
    TBMaster& TblMaster_wz() { return *m_TblMaster_wz; }
    TBHSeihin& TblHSeihin_w() { return *m_TblHSeihin_w; }
    TBKokyaku& TblKokyaku_w() { return *m_TblKokyaku_w; }
    TBUsr& TblUsr_w() { return *m_TblUsr_w; }
    TBRireki& TblRrk_w() { return *m_TblRrk_w; }

    // The shared read cursor: set by a successful CurOpen, nullptr after CurClose.
    DBCursor* DBCur() const { return m_cursor.get(); }
    // The same cursor, kept alive for a load's whole pass: if something run meanwhile closes
    // it, the load's next read fails instead of touching freed memory.
    std::shared_ptr<DBCursor> sharedCursor() const { return m_cursor; }

    qint32 Status() const { return m_status; }
    void setStatus(qint32 v) { m_status = v; }
    QString DBErrorNo() const { return m_errorNo; }
    // The text of the last error reported, with DBErrorNo.
    QString DBErrorText() const { return m_errorText; }
    void setDBErrorNo(const QString& v) { m_errorNo = v; }
    // Notes `error` as the last one, number and text, without a box.
    void noteError(const EngineError& error) {
        m_errorNo = QString::number(error.number);
        m_errorText = error.description;
    }
    bool DBErrorMsgFlg() const { return m_errorMsgFlg; }
    void setDBErrorMsgFlg(bool v) { m_errorMsgFlg = v; }
    c_IniFileIO& cIni();  // made at first use
    // Rows affected by the last statement SQLData ran successfully, as decimal text.
    QString g_Affect() const { return m_affect; }
    void setg_Affect(const QString& v) { m_affect = v; }

    // Opens "orvsys.mdb" as OrvPath\DB\orvsys.mdb; any other name (a full path) unchanged.
    // A file that is not this system's (another schema, not a regular file) is refused
    // untouched. The file is compacted first, unless another connection holds it: then it is
    // opened as it is. A user who cannot give a new file the data file's owner (a member of its
    // group) compacts it in place, through its journal; one who may not write it does not. 0 open,
    // -1 compaction or open failed. While open the connection holds the file's shared lock
    // (DbFileLock), so that nobody replaces it under this connection.
    DBResult DBInit(const QString& dbfname = QStringLiteral("orvsys.mdb"));
    // Commits the open transaction and begins the next. Raises OrvError when no database is
    // open or the commit fails, and with the first failure's number and text, committing
    // nothing, when a failed write made the engine roll the transaction back already.
    void DBCommite();
    // Rolls the open transaction back and begins the next; nothing when no database is open.
    void DBRollback();
    void DBBeginTran();
    // Why the last open failed, for the programs' own box; None after a successful one.
    enum class OpenFault {
        None,
        Missing,
        InUse,
        FolderReadOnly,
        FolderNoRight,  // this user may not make files in the folder: DBErrorText names the right
        NotADatabase,
        NotOurs,
        WorkFileTaken,
        DiskFull,
        FileSizeLimit,
        NotAFile,      // the file or one the engine opens beside it: DBErrorText names it
        NoAccess,      // this user may not read the file, or its links go round: DBErrorText says
        FileReadOnly,  // this user may read the file but not write it: DBErrorText names why
        Other
    };
    OpenFault openFault() const { return m_openFault; }
    // With DiskFull: the free room, in bytes, the compaction needs beside the data file. With
    // FileSizeLimit: the size of the data file, whose copies the limit does not let it write.
    qint64 roomNeeded() const { return m_roomNeeded; }
    // What makes the file not this system's, after an open that failed with NotOurs.
    const DbSchemaCheck::Fault& schemaFault() const { return m_schemaFault; }

    // Compacts the closed file DBName: 0 done, -1 failed (Status -1), also while this
    // connection or another one holds the file.
    DBResult DBCompact();
    DBResult DBOpen();
    void DBClose();
    // Opens the shared cursor on a read statement: 0, -2 without a database (or while a load
    // of this connection is reading), -102 when the statement failed (reported).
    DBResult CurOpen(const QString& data);
    // A read that failed after CurOpen (a step of the cursor): the failure is noted as this
    // connection's last, and the transaction the engine ended with it goes on as after a failed
    // CurOpen. `heldTurn`: holdsWriteLock() before the read began.
    void readFailed(const EngineError& err, bool sizeLimit, bool heldTurn);
    // Closes the shared cursor. A transaction that has only read ends once the program is back
    // in its event loop (at once without one): in the rollback journal, the read lock an idle
    // connection kept would hold up every other program's commit. The reads of one handler
    // share the lock, so a scan's reads do not take it one by one.
    void CurClose();
    // Runs one statement; the outcome is in Status (0 or -101) and g_Affect.
    void SQLData(const QString& value);
    // Releases the objects' buffers, rolls back and closes. Safe to call more than once.
    void Class_Terminate();

    bool isOpen() const;
    // Whether a transaction is open: always while open, but for the moment after the engine
    // itself ended one (a write or read the file refused) and before the connection begins
    // the next.
    bool inTransaction() const;
    // Whether the open transaction has written, and so holds the file's write lock already.
    bool holdsWriteLock() const;
    // Whether the last failure on this connection was a write, of the data file or its journal,
    // that the limit on the size of a file this program may write (`ulimit -f`) stopped, however
    // many pages it needed: such a write is reported as a full disk.
    bool sizeLimitStopsGrowth() const;
    // The system error (ENOSPC, EDQUOT, EFBIG, EIO, ...) behind the last failure on this
    // connection when it was a failed read or write of the data file or its journal; else 0.
    int failedErrno() const;
    QString dbName() const { return m_dbName; }
    QString SQLText() const { return m_sqlText; }
    // The compaction file: OrvPath\db\orvtmp.mdb (beside the database when OrvPath is unset).
    QString compactionFile();

    // Test seam: sees every statement text as given, before it runs.
    void setStatementTrace(std::function<void(const QString&)> trace) {
        m_trace = std::move(trace);
    }

    // Loads of the table and query objects mark their pass over the cursor, so that a load
    // started from a message pumped meanwhile is refused instead of breaking this one.
    bool loadRunning() const { return m_loadRunning; }
    void setLoadRunning(bool running) { m_loadRunning = running; }

    // Shows `error` in the error box while DBErrorMsgFlg is on; its number stays in DBErrorNo.
    void reportError(const EngineError& error);

private:
    friend class HistoryTransfer;  // bound bulk copies on this connection's engine
    // NotOwner: this user can neither give a compacted copy the file's owner nor write the
    // file, so it is not made.
    enum class Compaction { Done, Held, NotOwner, Failed };
    class ErrorOnce;
    class CompactionWork;
    bool fileIsOurs();
    DbSchemaCheck::Fault checkSchema();
    Compaction compactFile();
    Compaction lockForCompaction(DbFileLock& lock, ErrorOnce& report);
    Compaction writeCompacted(ExclusiveHold& hold, CompactionWork& work, ErrorOnce& report);
    Compaction placeCompacted(CompactionWork& work, ErrorOnce& report);
    Compaction writeInPlace(ExclusiveHold& hold, CompactionWork& work, ErrorOnce& report);
    bool copyBack(const CompactionWork& work, EngineError* err);
    EngineError notOwner(const SafeFileCopy::Failure& fail) const;
    bool clearCompactionFile(const QString& tmp);
    bool placeChecked();
    bool refuse(OpenFault fault, const EngineError& err);
    bool folderWritable();
    bool openWritable(SqliteDb& db, EngineError* err);
    void noteFault(const EngineError& err);
    void noteNoRoom();
    void releaseReadWhenIdle();
    void endIdleRead();
    void releaseObjects();
    void keepUnitLost(const EngineError& err);
    void resumeAfterFailedRead(const EngineError& err, bool heldTurn);

    std::unique_ptr<SqliteDb> m_db;
    DbFileLock m_shareLock;          // held while m_db is open
    SideFileGuard::FileId m_walked;  // the data file the last walk to it checked
    OpenFault m_openFault = OpenFault::None;
    qint64 m_roomNeeded = 0;
    EngineError m_ownerRefusal;
    EngineError m_unitLost;  // why the engine rolled the open unit back, till it ends
    DbSchemaCheck::Fault m_schemaFault;
    std::shared_ptr<DBCursor> m_cursor;
    std::unique_ptr<c_IniFileIO> m_cIni;
    qint32 m_status = 0;
    QString m_errorNo;
    QString m_errorText;
    bool m_errorMsgFlg = true;
    QString m_affect;
    QString m_dbName;
    QString m_sqlText;
    bool m_loadRunning = false;
    bool m_terminated = false;
    std::function<void(const QString&)> m_trace;
    QObject m_idleRelease;  // context of the queued release: it goes with the connection
    bool m_releaseQueued = false;

    std::unique_ptr<TBMaster> m_TblMaster;
    std::unique_ptr<TBInput> m_TblInp;
    std::unique_ptr<TBOutput> m_TblOutp;
    std::unique_ptr<TBZaiko> m_TblZaiko;
    std::unique_ptr<TBHSeihin> m_TblHSeihin;
    std::unique_ptr<TBKokyaku> m_TblKokyaku;
    std::unique_ptr<TBKokyaku> m_TblKokyaku_in;
    std::unique_ptr<TBKokyaku> m_TblKokyaku_out;
    std::unique_ptr<TBUsr> m_TblUsr;
    std::unique_ptr<TBRireki> m_TblRrk;
    std::unique_ptr<VwIRInp> m_ViewIRInp;
    std::unique_ptr<VwIROut> m_ViewIROut;
    std::unique_ptr<VwZaiko> m_ViewZaiko;
    std::unique_ptr<VwZaiInp> m_ViewZaiInp;
    std::unique_ptr<VwZaiOutp> m_ViewZaiOutp;
    std::unique_ptr<TBMaster> m_TblMaster_w;
    std::unique_ptr<TBMaster> m_TblMaster_wz;
    std::unique_ptr<TBInput> m_TblInp_w;
    std::unique_ptr<TBOutput> m_TblOutp_w;
    std::unique_ptr<TBZaiko> m_TblZaiko_w;
    std::unique_ptr<TBHSeihin> m_TblHSeihin_w;
    std::unique_ptr<TBKokyaku> m_TblKokyaku_w;
    std::unique_ptr<TBUsr> m_TblUsr_w;
    std::unique_ptr<TBRireki> m_TblRrk_w;
};
