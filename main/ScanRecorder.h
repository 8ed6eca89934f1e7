#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "storekeep/StoreTypes.h"

class DBCtl;
class RunBoxes;
class SpreadGrid;
class TBMaster;
class c_ListIniFileIO;

// Records one scanned (or typed) item code as one movement of the receiving or shipping
// page: looks the product up, consumes its bill of materials (receipts only), posts the
// stock through ZaikoUpdate, writes the InpTB / OutTB row and commits the row and all its
// stock changes at once; any failure rolls all of it back and adds no grid row.
//
// The scan takes the data file's write lock before it reads anything: a short write of another
// program is waited out (up to the engine's busy wait), a longer one leaves the scan unstored
// with a box naming its code. Scans queued behind it are not dropped: each is recorded in
// turn after the box, as if scanned then.
//
// The stamp ("YYYYMMDDHHMMSS", the identity of a movement row) is taken inside the write lock.
// When a row of the same table holds it already (another station's scan of the same second, or
// rows of a station whose clock is ahead), the scan lets the lock go, waits in the event loop
// for the next second and takes that: every scan is stored once, in order, whichever station
// scanned it, for as long as the clock moves on. Only a clock that stands still, or a minute of
// taken seconds, refuses the scan, with a box naming the clock and the latest stored time.
//
// No box is shown while the lock is held (RunBoxes): stock warnings show once the scan is
// committed, and a failed scan's boxes after its rollback, without its warnings. Every scan
// that is not stored ends with a box that names its code.
//
// The window keeps one recorder for both pages, so that stamps stay unique across them.
// The Enter handler of txtNBarCode (txtSBarCode alike, with Shipment, cmbSSaki,
// g_SyuSakiCD, Sprd_Out, m_SLInit and Sprd_Out_CellMove), inside its FormLock:
//
//     const ScanRecorder::Result r = m_recorder->record(
//         ScanRecorder::Kind::Receipt, txtNBarCode->text(),
//         {cmbNSaki->currentText(), g_NyuSakiCD.value(cmbNSaki->currentIndex())},
//         {cmbTantou->currentText(), g_TanCD.value(cmbTantou->currentIndex())}, Sprd_Inp,
//         [&](const ScanRecorder::Result&) {
//             m_ZInit = m_NLInit = false;
//             Sprd_Inp_CellMove(<old active col>, <old active row> + 1, 1, 1);
//             <make cell (1, 3), then (1, 4) of Sprd_Inp the active cell; paint it>
//         });
//     if (r.outcome != ScanRecorder::Outcome::Recorded) {
//         FormUnlock(); txtNBarCode->setFocus(); return;
//     }
//     m_recorder->afterStampPassed([this] {
//         FormUnlock();  // enables the window as its last step
//         Sprd_Inp->setFocus();
//     });
//
// Enable the window only through FormUnlock, not before it: FormUnlock lets pending events
// run first, and an enabled window would take the next scan inside that, nested in this one.
// (Should a scan still come early, record() waits for the next second before stamping it.)
//
// The window stays locked until afterStampPassed runs its function: that happens once the
// clock's second has passed the last stamp issued (at once when it already has), so the
// reader, which delivers nothing while the window is disabled, hands over the next scan only
// when it will get a later stamp. The wait is a single-shot timer to the next second of the
// clock, checked again when it fires (the clock may have been set back); no spinning.
class ScanRecorder : public QObject {
    Q_OBJECT
public:
    enum class Kind { Receipt, Shipment };

    enum class Outcome {
        Recorded,       // row and stock changes committed; `cells` is the new grid row
        NotRegistered,  // no product with this code (message shown); nothing written
        PostingFailed,  // a stock posting failed or overflowed (its message shown); rolled back
        InsertFailed,   // the movement row could not be written (message shown); rolled back
        InUse,          // another program held the data file past the wait (the message names
                        // the code); nothing written
        ClockBehind,    // no free second came: the clock stood still, or every second was taken
                        // for a minute (the message names the clock); nothing written
    };

    // A partner or staff member as the page's combo shows it: its text and its code.
    struct Party {
        QString name;
        QString code;
    };

    struct Result {
        Outcome outcome = Outcome::NotRegistered;
        QString stamp;      // "YYYYMMDDHHMMSS": InpDate and UpdDate of the row
        QStringList cells;  // the 17 cells of the new grid row (cells[0] is column 1)
        int bufferRow = 0;  // the row's number in TblInp / TblOutp (also the last cell)
    };

    static constexpr int ColumnCount = 17;

    // `listIni` gives the caption of Master's product page for the not-registered box.
    ScanRecorder(DBCtl& db, c_ListIniFileIO& listIni, QObject* parent = nullptr);

    // Records `code`; on success also puts the row at the top of `grid` when one is given,
    // and then calls `shown`, before any box of the scan opens (the stock warnings), so that
    // the caller can show the new row as stored under them.
    Result record(Kind kind, const QString& code, const Party& partner, const Party& staff,
                  SpreadGrid* grid = nullptr, const std::function<void(const Result&)>& shown = {});

    // Inserts `cells` as the new row 1 of `grid` (all other rows move down), with
    // repainting off meanwhile; the hidden columns are addressed from the last column.
    static void putTopRow(SpreadGrid& grid, const QStringList& cells);

    // How a box opens that says another program held the data file past the wait.
    static QString heldByAnotherProgram();

    // Runs `then` once the clock has passed the last stamp issued; see above.
    void afterStampPassed(std::function<void()> then);
    bool stampPassed() const;
    QString lastStamp() const { return m_lastStamp; }

private:
    struct Product;
    struct Movement {
        const Product& product;
        const Party& partner;
        const Party& staff;
        QString stamp;
        QString date;  // "YYYY/MM/DD"
        QString time;  // "HH:MM:SS"
    };

    enum class Turn { Stamped, InUse, Failed, ClockBehind };
    // A scan waits for a free second while the clock moves on; it gives up when the clock has
    // shown no new second for this long, or after this many taken seconds.
    static constexpr int StillClockMs = 3000;
    static constexpr int MaxTakenSeconds = 60;
    Turn takeTurnAndStamp(Kind kind, QDateTime* now);
    DBResult stampHeld(Kind kind, const QString& stamp);
    QString latestStamp(Kind kind);
    static void waitForNextSecond();

    static Product readProduct(TBMaster& master, bool receipt);
    bool postStock(Kind kind, const QString& code, const Product& product, const QString& stamp);
    bool consumeComponents(const QString& code, const Product& product, const QString& stamp);
    qint32 writeReceipt(const Movement& m);
    qint32 writeShipment(const Movement& m);
    bool commit();
    static QStringList gridCells(Kind kind, const Movement& m, qint32 bufferRow);
    void showNotRegistered(const QString& code);
    static void showInsertError(bool receipt);
    static void showNotRecorded(bool receipt, const QString& code, const QString& why,
                                const QString& then, int icon);
    static void showNotStored(bool receipt, const QString& code);
    void showRefused(bool receipt, const QString& code);
    bool endFailed(RunBoxes& boxes);
    void showClockBehind(bool receipt, const QString& code, const QDateTime& clock);
    void checkStamp();

    DBCtl& m_db;
    c_ListIniFileIO& m_listIni;
    QString m_lastStamp;
    QString m_latestStored;  // of the table, when a scan found no free second
    QTimer m_gate;
    std::function<void()> m_afterGate;
};
