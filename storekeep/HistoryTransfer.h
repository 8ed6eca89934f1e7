#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "storekeep/BusyPause.h"
#include "storekeep/EngineError.h"

class DBCtl;
class HistorySaveMark;
class QFileInfo;
struct sqlite3;

// Moves receipt and shipment rows between the live database and a history file, row for
// row as they are, with statements prepared once and values bound (never spliced into the
// text). Nothing here commits the live connection: its deletions and copied rows wait in
// its open transaction for the caller's one commit.
//
// Saving builds the history file in memory from the template, writes it compacted under a
// temporary name created exclusively in the target folder, syncs it and renames it to its
// final name without ever replacing a file there. From before the temporary file exists until
// this object ends, a mark beside the live data file names both (HistorySaveMark): a save
// killed meanwhile leaves what the next run needs to clear them. Loading reads a history file
// and writes its rows into the live tables.
//
// Long statements call `pump` at least every few tens of milliseconds, so the wait box
// keeps painting; the pump must not touch the databases.
class HistoryTransfer {
public:
    enum class Table { Inp, Out };
    using Pump = std::function<void()>;

    explicit HistoryTransfer(DBCtl& live, Pump pump = {});
    ~HistoryTransfer();
    HistoryTransfer(const HistoryTransfer&) = delete;
    HistoryTransfer& operator=(const HistoryTransfer&) = delete;

    // -- saving --
    // Starts a history file as an in-memory copy of the template database.
    bool create(const QString& templatePath);
    // Copies the live rows of the table whose date lies in [from, to] ("YYYYMMDD", both
    // included) into the history file. The number of rows copied, or -1.
    qint64 copyOut(Table table, const QString& from, const QString& to);
    // Writes the history file, compacted, to `finalPath` (see above). False, and nothing
    // left under either name, when any step fails, also when `finalPath` exists. The save's
    // mark stays until this object ends: end it once the save is committed or undone.
    bool writeFile(const QString& finalPath);
    // Size in bytes and last-write time of the file writeFile wrote.
    qint64 fileSize() const { return m_fileSize; }
    QDateTime fileTime() const { return m_fileTime; }
    // Deletes the live rows of the table whose date lies in [from, to]; the number deleted,
    // or -1. Not committed.
    qint64 deleteLive(Table table, const QString& from, const QString& to);
    // Before the live connection's commit: writes out what the engine has already written to
    // the database file and its journal, pumping, so the commit's syncs wait less.
    void writeOutLive() const;
    // Removes the file writeFile wrote (a save that fails after it).
    void removeWrittenFile();

    // -- loading --
    // Opens an existing history file for reading.
    bool open(const QString& path);
    // Writes every row of the history file's table into the live table (set-based: the file
    // is attached to the live connection). A row already there and equal in every column is
    // skipped; one with the same key but other values fails the copy with error 3022. The
    // number of rows written, or -1.
    qint64 copyBack(Table table);

    // Ends the history side (the memory copy, or the file opened for loading). A file attached
    // to the live connection can only be detached outside a write, so a load calls this after
    // its commit or rollback.
    void close();

    // -- the figures of the carried-over stock (live database) --
    struct StockRow {
        qint64 rowid = 0;
        QString code;
        QString zaikoSuu;
    };
    // `count` movements of `qty` less `returned` each (components: that x `perUnit`) that
    // change the stock row `rowid`.
    struct Movements {
        qint64 rowid = 0;
        QString qty;
        QString returned;  // receipts' returns; empty for shipments, whose returns move nothing
        QString perUnit;   // component quantity; used when `component`
        qint64 count = 0;
        bool component = false;
    };
    bool readStock(QList<StockRow>* rows);
    // Live receipts / shipments per stock row, quantity and returns texts.
    bool readMovements(Table table, QList<Movements>* groups);
    // Live receipts of products per component stock row, quantity, returns and component
    // quantity.
    bool readComponents(QList<Movements>* groups);
    // Sets KuriSuu and UpdDate of the given ZaikoTB rows (by rowid).
    bool writeKuriSuu(const QList<std::pair<qint64, QString>>& figures, const QString& stamp);

    // The last failure; numbers of file operations are the classic run-time error numbers
    // (53 file not found, 58 file exists, 61 disk full, 70 permission denied, 75 path/file
    // access error, 76 path not found, 7 out of memory, 52 device not ready, 57 device I/O
    // error).
    const EngineError& error() const { return m_error; }
    // The system's error behind the last failure of a file (0 when none is known).
    int systemError() const { return m_systemError; }
    bool isFileError() const { return m_fileError; }
    // The file whose read or write the system refused in the last failure, as the engine named
    // it; "" when none did.
    QString failedFile() const { return m_failedFile; }
    // Which file the last failure could not write because the limit on the size of a file this
    // program may write (`ulimit -f`) stopped it: the history file, or the live data file (its
    // journal included). Such a failure reads as a full disk or a failed write otherwise.
    enum class LimitStop { None, HistoryFile, DataFile };
    LimitStop limitStop() const { return m_limitStop; }
    // Shows the last engine error in the live connection's error box (when its boxes are on).
    void reportToLive() const;

    // Test seam: fails the next writeFile at its rename, as a full or vanished disk would.
    void failRenameForTest() { m_failRename = true; }

private:
    class Progress;
    sqlite3* liveHandle() const;
    bool engineFailure(sqlite3* db, int rc);
    bool refusedBeside(const QString& path);
    // Whether a link on the way to `path` is not to be followed; the error names it.
    bool refusedLink(const QString& path);
    void clearError();
    bool fileFailure(int err, const QString& what, const QString& path, bool isTemplate = false);
    qint64 copyRows(sqlite3* from, sqlite3* to, Table table, const QString& where,
                    const QStringList& binds);
    bool attachToLive();
    bool countMovements(const QString& sql, bool component, QList<Movements>* groups);
    qint64 scalar(sqlite3* db, const QString& sql, const QByteArray& bind = QByteArray());
    int createTemp(const QFileInfo& target, QByteArray* temp);

    DBCtl& m_live;
    QString m_failedFile;
    Pump m_pump;
    sqlite3* m_hist = nullptr;
    BusyPause m_histWait;     // the history file's wait for another program
    QString m_path;           // the history file being loaded
    bool m_attached = false;  // attached to the live connection as "rrk"
    QString m_written;
    qint64 m_fileSize = 0;
    QDateTime m_fileTime;
    EngineError m_error;
    int m_systemError = 0;
    bool m_fileError = false;
    LimitStop m_limitStop = LimitStop::None;
    bool m_failRename = false;
    std::unique_ptr<HistorySaveMark> m_mark;
};
