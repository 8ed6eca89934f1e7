#include "main/ScanRecorder.h"

#include <QThread>
#include <optional>

#include "common/DecimalQty.h"
#include "common/HeldWrite.h"
#include "common/RunBoxes.h"
#include "main/ZaikoUpdate.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/EngineError.h"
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
                                          const Party& staff, SpreadGrid* grid) {
    const bool receipt = kind == Kind::Receipt;
    waitForFreshStamp();
    const QDateTime now = Clock::now();
    Result result;
    result.stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString date = now.toString(QStringLiteral("yyyy/MM/dd"));
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));

    // The write lock before the first read: a short write of another program is waited out,
    // and the figures read below stay as read until the commit.
    // Only a wait that ran out is another program's doing; anything else is the store's.
    switch (WriteTurn::takeOrReportOwn(m_db)) {
        case WriteTurn::Turn::Taken:
            break;
        case WriteTurn::Turn::InUse:
            showNotStored(receipt, code);
            result.outcome = Outcome::InUse;
            return result;
        case WriteTurn::Turn::Failed:
            result.outcome = Outcome::InsertFailed;
            return result;
    }
    m_db.setDBErrorNo(QString());  // what fails below says its own number
    RunBoxes boxes;
    TBMaster& master = receipt ? m_db.TblMaster() : m_db.TblMaster_w();
    if (master.SelectTB(whereCode(code), QString()) <= 0) {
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
        boxes.rolledBack();
        if (diskFull()) showDiskFull(receipt, code);
        result.outcome = Outcome::PostingFailed;
        return result;
    }
    master.DataClear();

    const Movement movement{product, partner, staff, result.stamp, date, time};
    result.bufferRow = receipt ? writeReceipt(movement) : writeShipment(movement);
    if (result.bufferRow <= 0 || !commit()) {
        boxes.rolledBack();
        if (m_db.DBErrorNo().toInt() == EngineErr::Locked) {
            showNotStored(receipt, code);
            result.outcome = Outcome::InUse;
            result.bufferRow = 0;
            return result;
        }
        showInsertError(receipt);
        if (diskFull()) showDiskFull(receipt, code);
        result.outcome = Outcome::InsertFailed;
        result.bufferRow = 0;
        return result;
    }
    m_lastStamp = result.stamp;
    result.outcome = Outcome::Recorded;
    result.cells = gridCells(kind, movement, result.bufferRow);
    if (grid) putTopRow(*grid, result.cells);
    boxes.committed();
    return result;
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
    if (err.isSet()) m_db.setDBErrorNo(QString::number(err.number));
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

// A scan that was not stored, named by its code so that the user scans it again: `why` opens
// the box, `then` says what to do first.
void ScanRecorder::showNotRecorded(bool receipt, const QString& code, const QString& why,
                                   const QString& then, int icon) {
    const QString what = receipt ? QStringLiteral("入荷") : QStringLiteral("出荷");
    const QString text = why + CrLf + QStringLiteral("コード 「 ") + code +
                         QStringLiteral(" 」 の") + what +
                         QStringLiteral("を 記録できませんでした。") + CrLf + CrLf +
                         QStringLiteral("　") + then + QStringLiteral("再度、入力して下さい。　　");
    MsgBox(text, vbOKOnly | icon, what + QStringLiteral("の記録エラー"));
}

QString ScanRecorder::heldByAnotherProgram() { return HeldWrite::inUseLine(); }

// Another program held the data file past the wait.
void ScanRecorder::showNotStored(bool receipt, const QString& code) {
    showNotRecorded(receipt, code, heldByAnotherProgram(), QString(), vbExclamation);
}

// The engine's last error of this scan was a full disk: every box before this one gave a
// number only.
bool ScanRecorder::diskFull() const { return m_db.DBErrorNo().toInt() == EngineErr::DiskFull; }

void ScanRecorder::showDiskFull(bool receipt, const QString& code) {
    showNotRecorded(receipt, code, QStringLiteral("ディスクの空き容量が 不足しているため、"),
                    QStringLiteral("空き容量を 増やしてから、"), vbCritical);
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

// A scan that reaches the recorder before the clock has passed the last stamp (the window
// was let go too early) waits here for the next second. It sleeps without handling events,
// so no later scan can overtake it. A clock set back by more than that is not waited for:
// the insert then refuses the stamp and says so, and nothing is stored.
void ScanRecorder::waitForFreshStamp() const {
    if (m_lastStamp.isEmpty()) return;
    const QDateTime next = Clock::parseStamp(m_lastStamp).addSecs(1);
    for (int tries = 0; tries < 3 && !stampPassed(); ++tries) {
        const qint64 ms = Clock::now().msecsTo(next);
        if (ms <= 0 || ms > 1000) return;
        QThread::msleep(static_cast<unsigned long>(ms));
    }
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
        const int msToNextSecond = 1000 - Clock::now().time().msec();
        m_gate.start(msToNextSecond);
        return;
    }
    m_gate.stop();
    std::function<void()> then = std::move(m_afterGate);
    m_afterGate = nullptr;
    then();
}
