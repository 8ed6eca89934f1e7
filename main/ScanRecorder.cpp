#include "main/ScanRecorder.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "common/DecimalQty.h"
#include "common/FormLock.h"
#include "common/HeldWrite.h"
#include "common/RunBoxes.h"
#include "main/ZaikoUpdate.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/DBCursor.h"
#include "storekeep/EngineError.h"
#include "storekeep/SqlText.h"
#include "storekeep/WhereCode.h"
#include "storekeep/WriteTurn.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

// A figure of the product row as the grid and the movement row need it; a price that is no
// number counts as nothing.
DecimalQty numberOrZero(const QString& text) {
    return DecimalQty::parse(text).value_or(DecimalQty());
}

QString withoutSeparators(const QString& text, QChar separator) {
    QString out = text;
    return out.remove(separator);
}

// The movement tables' number text of a figure of the product row ("0000120").
QString sevenDigits(const QString& text) { return numberOrZero(text).toSevenDigits(); }

// Appends the movement row to `table` (InpTB or OutTB), sets the columns both tables share
// and, through `own`, the page's own ones, and inserts it. The row's buffer number, or 0
// after a failed insert, which has rolled back every change of the scan.
template <class Table, class Movement, class OwnColumns>
qint32 insertMovement(DBCtl& db, Table& table, const Movement& m, OwnColumns own) {
    const qint32 n = table.AddRecode(1);
    table.setRec_Code(n, m.product.code);
    table.setRec_Name(n, m.product.name);
    table.setRec_Unit(n, m.product.unit);
    table.setRec_TanName(n, m.staff.name);
    table.setRec_TanCD(n, m.staff.code);
    table.setRec_Bikou(n, QString());
    table.setRec_InpDate(n, m.stamp);
    table.setRec_UpdDate(n, m.stamp);
    own(n);
    if (table.RecodeInsert(n) != 0) {
        db.DBRollback();
        return 0;
    }
    return n;
}

}  // namespace

// What one scan needs of the product row, read before the product buffer is emptied.
struct ScanRecorder::Product {
    QString code;  // as registered, which may differ in case from the code scanned
    QString name;
    QString price;
    QString suu;
    QString unit;
};

ScanRecorder::ScanRecorder(DBCtl& db, c_ListIniFileIO& listIni, QObject* parent)
    : QObject(parent), m_db(db), m_listIni(listIni) {
    m_gate.setSingleShot(true);
    m_gate.setTimerType(Qt::PreciseTimer);
    connect(&m_gate, &QTimer::timeout, this, &ScanRecorder::checkStamp);
}

ScanRecorder::Result ScanRecorder::record(Kind kind, const QString& code, const Party& partner,
                                          const Party& staff, SpreadGrid* grid,
                                          const std::function<void(const Result&)>& shown) {
    const bool receipt = kind == Kind::Receipt;
    Result result;
    QDateTime now;
    // The write lock before the first read: a short write of another program is waited out,
    // and the figures read below stay as read until the commit. The stamp is taken inside it.
    switch (takeTurnAndStamp(kind, &now)) {
        case Turn::Stamped:
            break;
        case Turn::InUse:
            showNotStored(receipt, code);
            result.outcome = Outcome::InUse;
            return result;
        case Turn::Failed:
            showRefused(receipt, code);
            result.outcome = Outcome::InsertFailed;
            return result;
        case Turn::ClockBehind:
            showClockBehind(receipt, code, now);
            result.outcome = Outcome::ClockBehind;
            return result;
    }
    result.stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString date = now.toString(QStringLiteral("yyyy/MM/dd"));
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    m_db.setDBErrorNo(QString());  // what fails below says its own number
    RunBoxes boxes;
    TBMaster& master = receipt ? m_db.TblMaster() : m_db.TblMaster_w();
    const DBResult found = master.SelectTB(whereCode(code), QString());
    if (found < 0) {
        // A product row that could not be read is no unknown code: the box says what failed.
        m_db.DBRollback();
        endFailed(boxes);
        showRefused(receipt, code);
        result.outcome = Outcome::InsertFailed;
        return result;
    }
    if (found == 0) {
        // The turn goes before the box: while the user reads it, other programs may write.
        m_db.DBRollback();
        boxes.rolledBack();
        showNotRegistered(code);
        result.outcome = Outcome::NotRegistered;
        return result;
    }
    const Product product = readProduct(master, receipt);

    if (!postStock(kind, code, product, result.stamp)) {
        m_db.DBRollback();
        master.DataClear();
        endFailed(boxes);
        showRefused(receipt, code);
        result.outcome = Outcome::PostingFailed;
        return result;
    }
    master.DataClear();

    const Movement movement{product, partner, staff, result.stamp, date, time};
    result.bufferRow = receipt ? writeReceipt(movement) : writeShipment(movement);
    if (result.bufferRow <= 0 || !commit()) {
        const bool named = endFailed(boxes);
        if (m_db.DBErrorNo().toInt() == EngineErr::Locked) {
            showNotStored(receipt, code);
            result.outcome = Outcome::InUse;
            result.bufferRow = 0;
            return result;
        }
        if (!named) showInsertError(receipt);
        showRefused(receipt, code);
        result.outcome = Outcome::InsertFailed;
        result.bufferRow = 0;
        return result;
    }
    m_lastStamp = result.stamp;
    result.outcome = Outcome::Recorded;
    result.cells = gridCells(kind, movement, result.bufferRow);
    if (grid) putTopRow(*grid, result.cells);
    // The new row shows as stored before a warning of the scan opens over it.
    if (shown) shown(result);
    boxes.committed();
    return result;
}

// Takes the write turn and, inside it, the scan's moment: a second whose stamp no row of the
// scan's table holds (another station may have stored a scan in it) and that this program has
// not stamped already. Such a second is waited out with the lock let go, then the turn is taken
// again, as long as the clock moves on.
ScanRecorder::Turn ScanRecorder::takeTurnAndStamp(Kind kind, QDateTime* now) {
    QString seen;  // the last second the clock showed
    int seconds = 0;
    QElapsedTimer still;  // real time since the clock showed a new second
    for (;;) {
        // A disk that refused the turn is named in the scan's own box (showRefused), not
        // the store's.
        if (HeldWrite::Cause cause; !HeldWrite::takeTurn(m_db, &cause))
            return cause == HeldWrite::Cause::InUse ? Turn::InUse : Turn::Failed;
        *now = Clock::now();
        const QString stamp = now->toString(QStringLiteral("yyyyMMddHHmmss"));
        if (stamp != seen) {
            seen = stamp;
            ++seconds;
            still.start();
        }
        RunBoxes boxes;  // a failed look-up says why once the lock is let go
        const DBResult held = stampHeld(kind, stamp);
        if (held == 0) return Turn::Stamped;
        const bool giveUp =
            held > 0 && (seconds > MaxTakenSeconds || still.elapsed() >= StillClockMs);
        if (giveUp) m_latestStored = latestStamp(kind);
        // Nothing is written yet: other programs may write while this scan waits.
        m_db.DBRollback();
        if (held < 0) {
            endFailed(boxes);
            return Turn::Failed;
        }
        boxes.rolledBack();
        if (giveUp) return Turn::ClockBehind;
        waitForNextSecond();
    }
}

DBResult ScanRecorder::stampHeld(Kind kind, const QString& stamp) {
    if (stamp == m_lastStamp) return 1;
    const QString where = QStringLiteral("WHERE InpDate = ") + SqlText::literal(stamp);
    return kind == Kind::Receipt ? m_db.TblInp_w().GetNum(where) : m_db.TblOutp_w().GetNum(where);
}

// The latest stamp stored in the scan's table, or this program's last one when that is later
// (another program may have removed its row); read inside the turn.
QString ScanRecorder::latestStamp(Kind kind) {
    QString latest;
    const QString table = kind == Kind::Receipt ? QStringLiteral("InpTB") : QStringLiteral("OutTB");
    if (m_db.CurOpen(QStringLiteral("SELECT MAX(InpDate) AS Latest FROM ") + table) == 0) {
        if (!m_db.DBCur()->atEnd()) latest = m_db.DBCur()->Field(QStringLiteral("Latest"));
        m_db.CurClose();
    }
    return std::max(latest, m_lastStamp);
}

// Waits for the clock's next second in the event loop, so that the window paints and moves
// meanwhile. The window is locked and the scan's consumer busy, so no later scan is handed over
// inside the wait; user input (a close of the window among it) waits for the scan's end in the
// lock's queue, which takes it now, aimed at what the window shows before the new row. The
// window shows itself locked (the scan's own lock paints nothing, to show the new row sooner),
// so the user sees that what they do now acts only after the scan.
void ScanRecorder::waitForNextSecond() {
    if (QWidget* form = MainForm()) form->repaint();
    QEventLoop loop;
    QTimer::singleShot(Clock::untilNextSecond(), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

ScanRecorder::Product ScanRecorder::readProduct(TBMaster& master, bool receipt) {
    Product p;
    p.code = master.rec_Code(1);
    p.name = master.rec_Name(1);
    p.price = receipt ? master.rec_NyuPrice(1) : master.rec_SyuPrice(1);
    p.suu = receipt ? master.rec_NyuSuu(1) : master.rec_SyuSuu(1);
    p.unit = master.rec_Unit(1);
    return p;
}

// The stock postings of one scan: for a receipt each component loses quantity x its
// bill-of-materials quantity, then the product gains its quantity; a shipment lowers the
// product by its quantity. False when a posting failed (its message has been shown).
bool ScanRecorder::postStock(Kind kind, const QString& code, const Product& product,
                             const QString& stamp) {
    ZaikoUpdate rule(m_db);
    if (kind == Kind::Receipt) {
        if (!consumeComponents(code, product, stamp)) return false;
        return rule.post(product.code, product.suu, product.name, stamp) == ZaikoUpdate::Posted;
    }
    const std::optional<DecimalQty> suu = DecimalQty::parse(product.suu);
    if (!suu) {
        ZaikoUpdate::reportNotANumber(product.code, product.name, QStringLiteral("出荷数"),
                                      product.suu);
        return false;
    }
    return rule.post(product.code, (-*suu).toText(), product.name, stamp) == ZaikoUpdate::Posted;
}

bool ScanRecorder::consumeComponents(const QString& code, const Product& product,
                                     const QString& stamp) {
    TBHSeihin& bom = m_db.TblHSeihin_w();
    const DBResult found = bom.SelectTB(whereCode(code));
    // A bill of materials that cannot be read (the data store has said why) must not let
    // the receipt through without its components.
    bool ok = found >= 0;
    if (found > 0) {
        ZaikoUpdate rule(m_db);
        for (qint32 i = 1; ok && i <= bom.Kensu(); ++i) {
            const std::optional<QString> change =
                ZaikoUpdate::componentChange(product.suu, bom.rec_Suuryou(i));
            if (!change) {
                ZaikoUpdate::reportNotANumber(
                    product.code, product.name, QStringLiteral("入荷数 × 使用数"),
                    product.suu + QStringLiteral(" × ") + bom.rec_Suuryou(i));
                ok = false;
                break;
            }
            ok = rule.post(bom.rec_HSeihinCD(i), *change, QString(), stamp) == ZaikoUpdate::Posted;
        }
    }
    bom.DataClear();
    return ok;
}

qint32 ScanRecorder::writeReceipt(const Movement& m) {
    TBInput& inp = m_db.TblInp();
    return insertMovement(m_db, inp, m, [&](qint32 n) {
        inp.setRec_NyuPrice(n, sevenDigits(m.product.price));
        inp.setRec_NyuSuu(n, sevenDigits(m.product.suu));
        inp.setRec_NyuNebiki(n, sevenDigits(QStringLiteral("0")));
        inp.setRec_NysName(n, m.partner.name);
        inp.setRec_NyuSakiCD(n, m.partner.code);
        inp.setRec_Henkyaku(n, sevenDigits(QStringLiteral("0")));
        inp.setRec_NyuDate(n, withoutSeparators(m.date, u'/'));
        inp.setRec_NyuTime(n, withoutSeparators(m.time, u':'));
    });
}

qint32 ScanRecorder::writeShipment(const Movement& m) {
    TBOutput& out = m_db.TblOutp();
    return insertMovement(m_db, out, m, [&](qint32 n) {
        out.setRec_SyuPrice(n, sevenDigits(m.product.price));
        out.setRec_SyuSuu(n, sevenDigits(m.product.suu));
        out.setRec_SyuNebiki(n, sevenDigits(QStringLiteral("0")));
        out.setRec_SysName(n, m.partner.name);
        out.setRec_SyuSakiCD(n, m.partner.code);
        out.setRec_RHenkyaku(n, sevenDigits(QStringLiteral("0")));
        out.setRec_FHenkyaku(n, sevenDigits(QStringLiteral("0")));
        out.setRec_SyuDate(n, withoutSeparators(m.date, u'/'));
        out.setRec_SyuTime(n, withoutSeparators(m.time, u':'));
    });
}

// One commit for the movement row and every stock posting of the scan. A commit that fails
// leaves nothing of the scan behind.
bool ScanRecorder::commit() {
    const EngineError err = WriteTurn::commit(m_db);
    if (err.isSet()) m_db.noteError(err);
    return !err.isSet();
}

QStringList ScanRecorder::gridCells(Kind kind, const Movement& m, qint32 bufferRow) {
    const Product& p = m.product;
    const QString amount = (numberOrZero(p.price) * numberOrZero(p.suu)).toAmount();
    const QString row = QString::number(bufferRow);
    const QString zero = QStringLiteral("0");
    const QString ticked = QStringLiteral("1");
    if (kind == Kind::Receipt)
        return {p.code,         p.name,    p.price,      p.suu,  zero, amount,
                m.partner.name, ticked,    m.staff.name, p.unit, zero, m.date,
                m.time,         QString(), zero,         p.suu,  row};
    return {p.code,         p.name, p.price,      p.suu,  zero, amount,
            m.partner.name, ticked, m.staff.name, p.unit, zero, zero,
            m.date,         m.time, QString(),    p.suu,  row};
}

void ScanRecorder::showNotRegistered(const QString& code) {
    const QString page = m_listIni.MasTab(0);
    const QString text = QStringLiteral("入力された コード 「 ") + code + QStringLiteral(" 」 は") +
                         CrLf + QStringLiteral("「") + page +
                         QStringLiteral("」 に登録されていません。") + CrLf + CrLf +
                         QStringLiteral("【基本情報 登録】 で") + CrLf + QStringLiteral("「") +
                         page + QStringLiteral("」 に登録した後に、再度、入力して下さい。　　");
    MsgBox(text, vbOKOnly | vbCritical, page + QStringLiteral(" 未登録エラー"));
}

void ScanRecorder::showInsertError(bool receipt) {
    const QString table =
        receipt ? QStringLiteral("「 入荷テーブル 」") : QStringLiteral("「 出荷テーブル 」");
    const QString text = table + CrLf + QStringLiteral("　　新規追加 (INSERT) エラー　　　　　") +
                         CrLf + CrLf + QStringLiteral("　新規に登録できませんでした。") + CrLf +
                         QStringLiteral("　再度、入力して下さい。");
    MsgBox(text, vbOKOnly | vbCritical, QStringLiteral("データベースエラー"));
}

// A scan that was not stored, named by its code so that the user scans it again: `why`, when
// known, opens the box, `then` says what to do first.
void ScanRecorder::showNotRecorded(bool receipt, const QString& code, const QString& why,
                                   const QString& then, int icon) {
    const QString what = receipt ? QStringLiteral("入荷") : QStringLiteral("出荷");
    const QString text = (why.isEmpty() ? QString() : why + CrLf) + QStringLiteral("コード 「 ") +
                         code + QStringLiteral(" 」 の") + what +
                         QStringLiteral("を 記録できませんでした。") + CrLf + CrLf +
                         QStringLiteral("　") + then + QStringLiteral("再度、入力して下さい。　　");
    MsgBox(text, vbOKOnly | icon, what + QStringLiteral("の記録エラー"));
}

QString ScanRecorder::heldByAnotherProgram() { return HeldWrite::inUseLine(); }

// Another program held the data file past the wait.
void ScanRecorder::showNotStored(bool receipt, const QString& code) {
    showNotRecorded(receipt, code, heldByAnotherProgram(), QString(), vbExclamation);
}

// No free second came: the box names the clock and the latest time stored, so that the user
// looks at the clock rather than at other programs.
void ScanRecorder::showClockBehind(bool receipt, const QString& code, const QDateTime& clock) {
    const QString shown = QStringLiteral("yyyy/MM/dd HH:mm:ss");
    const QString latest = Clock::parseStamp(m_latestStored).toString(shown);
    const QString why = QStringLiteral("この端末の時計 （ ") + clock.toString(shown) +
                        QStringLiteral(" ） が") + CrLf + QStringLiteral("記録済みの最終時刻 （ ") +
                        latest + QStringLiteral(" ） を 過ぎないため、");
    showNotRecorded(receipt, code, why, QStringLiteral("時計を 確認してから、"), vbExclamation);
}

// The last box of a scan that was not stored: it names the code, which the boxes before it
// (the store's number, the table's insertion error, a posting's own) may not, and says what
// stopped it where that is known: the limit on the size of a file, which the engine reports as
// a full disk or a failed write, a full disk, or the file or right the store named.
void ScanRecorder::showRefused(bool receipt, const QString& code) {
    const int err = m_db.DBErrorNo().toInt();
    if (const HeldWrite::Cause cause = HeldWrite::causeOf(m_db, err);
        cause != HeldWrite::Cause::None && cause != HeldWrite::Cause::InUse) {
        showNotRecorded(receipt, code, HeldWrite::causeLine(cause, QString(), m_db.failedErrno()),
                        HeldWrite::remedy(cause), vbCritical);
    } else if (err == EngineErr::NotAFile || err == EngineErr::NoPermission) {
        // The store's words name the file, or the right, that stopped the write.
        showNotRecorded(receipt, code, m_db.DBErrorText(), QString(), vbCritical);
    } else {
        showNotRecorded(receipt, code, QString(), QString(), vbCritical);
    }
}

// Ends a failed scan's boxes after its rollback. A write of the disk that failed for a cause
// the last box names (full, quota, a size limit, an I/O error) drops the store's English box
// and the table's: that box alone tells the user. True then.
bool ScanRecorder::endFailed(RunBoxes& boxes) {
    const HeldWrite::Cause cause = HeldWrite::lastCause(m_db);
    if (cause == HeldWrite::Cause::None || cause == HeldWrite::Cause::InUse) {
        boxes.rolledBack();
        return false;
    }
    boxes.rolledBackUntold();
    return true;
}

void ScanRecorder::putTopRow(SpreadGrid& grid, const QStringList& cells) {
    const bool redraw = grid.ReDraw();
    grid.setReDraw(false);
    grid.setMaxRows(grid.MaxRows() + 1);
    grid.setRow(1);
    grid.setAction(ActionInsertRow);
    // The visible columns by number, the bookkeeping ones by their place from the last.
    const int last = grid.MaxCols();
    const int visible = static_cast<int>(cells.size()) - 3;
    for (int i = 0; i < cells.size(); ++i) {
        const int col = i < visible ? i + 1 : last - (static_cast<int>(cells.size()) - 1 - i);
        grid.SetText(col, 1, cells[i]);
    }
    grid.setReDraw(redraw);
}

bool ScanRecorder::stampPassed() const {
    return m_lastStamp.isEmpty() || Clock::stamp() > m_lastStamp;
}

void ScanRecorder::afterStampPassed(std::function<void()> then) {
    m_afterGate = std::move(then);
    checkStamp();
}

// Runs the waiting function once the clock has passed the last stamp; otherwise sleeps
// until the clock's next whole second and looks again.
void ScanRecorder::checkStamp() {
    if (!m_afterGate) return;
    if (!stampPassed()) {
        m_gate.start(Clock::untilNextSecond());
        return;
    }
    m_gate.stop();
    std::function<void()> then = std::move(m_afterGate);
    m_afterGate = nullptr;
    then();
}
