#include "master/HanLinks.h"

#include "common/RunBoxes.h"
#include "platform/Clock.h"
#include "platform/OrvError.h"
#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"
#include "storekeep/WhereCode.h"
#include "storekeep/WriteTurn.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString renbanText(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

}  // namespace

HanLinks::HanLinks(DBCtl& db, Words words) : m_db(db), m_words(std::move(words)) {}

TBHSeihin& HanLinks::viewBuffer(int view) {
    return view == 0 ? m_db.TblHSeihin() : m_db.TblHSeihin_w();
}

QString HanLinks::tailOwn() const {
    return QStringLiteral("WHERE Code ='") + SqlText::quote(m_motoCode) +
           QStringLiteral("' ORDER BY RenBan");
}

QString HanLinks::tailPartOf() const {
    return QStringLiteral("WHERE HSeihinCD ='") + SqlText::quote(m_motoCode) +
           QStringLiteral("' ORDER BY RenBan");
}

HanLinks::Message HanLinks::notRegistered(const QString& titleWord, const QString& textWord,
                                          const QString& code) const {
    const QString& p = m_words.products;
    return {titleWord + QStringLiteral(" 未登録エラー"),
            textWord + QStringLiteral("に指定された 「 ") + code + QStringLiteral(" 」 は") +
                kCrLf + QStringLiteral("「") + p + QStringLiteral("」 に登録されていません。") +
                kCrLf + kCrLf + QStringLiteral("「") + p +
                QStringLiteral("」 に登録した後に、再度、指定して下さい。　　"),
            Message::Focus::CodeBox};
}

HanLinks::Message HanLinks::chooseSource(const QString& code) {
    TBMaster& master = m_db.TblMaster_w();
    const DBResult found = master.SelectTB(whereCode(code));
    if (found < 0) {
        Message unread;
        unread.unread = true;
        return unread;
    }
    if (found == 0) return notRegistered(currentWord(), currentWord(), code);
    m_motoCode = master.rec_Code(1);
    m_motoName = master.rec_Name(1);
    m_motoUnit = master.rec_Unit(1);
    m_shownCode = m_motoCode;
    return {};
}

bool HanLinks::reload() {
    const bool own = m_db.TblHSeihin().SelectTB(tailOwn()) >= 0;
    return m_db.TblHSeihin_w().SelectTB(tailPartOf()) >= 0 && own;
}

bool HanLinks::hasGaps() {
    TBHSeihin& buf = m_db.TblHSeihin();
    int n = 0;
    for (qint32 i = 1; i <= buf.Kensu(); ++i) {
        if (buf.rec_UpdFlg(i) == QLatin1String("D")) continue;
        if (buf.rec_Renban(i) != renbanText(++n)) return true;
    }
    return false;
}

void HanLinks::closeUp() {
    TBHSeihin& buf = m_db.TblHSeihin();
    // Quantities edited and not yet updated would be lost by reading the list again: the
    // numbers wait for the update.
    for (qint32 i = 1; i <= buf.Kensu(); ++i)
        if (!buf.rec_UpdFlg(i).isEmpty()) return;
    // Another program holding the file past the wait: the list shows its gaps as stored and
    // is closed up when it is next shown.
    if (WriteTurn::take(m_db).isSet()) return;
    RunBoxes boxes;
    // The list as stored now: numbers read before the turn may have moved meanwhile.
    buf.SelectTB(tailOwn());
    bool renumbered = false;
    bool failed = false;
    int n = 0;
    // The first row that cannot be written ends it: one box, not one per row after it.
    for (qint32 i = 1; i <= buf.Kensu() && !failed; ++i) {
        if (buf.rec_Renban(i) == renbanText(++n)) continue;
        // The numbers only ever move down, so none is taken twice.
        buf.setRec_Renban(i, renbanText(n));
        failed = buf.RecodeUpdate(i) != 0;
        renumbered = true;
    }
    try {
        // A closing-up that failed half way is not kept: the list shows its gaps as stored.
        if (renumbered && !failed)
            m_db.DBCommite();
        else
            m_db.DBRollback();
    } catch (const OrvError&) {
        failed = true;
        rollbackQuietly();
    }
    if (failed) {
        buf.SelectTB(tailOwn());
        boxes.rolledBack();
    } else {
        boxes.committed();
    }
}

std::vector<HanLinks::Row> HanLinks::rows(int view) {
    if (view == 0 && hasGaps()) closeUp();
    TBHSeihin& buf = viewBuffer(view);
    TBMaster& master = m_db.TblMaster_w();
    std::vector<Row> out;
    for (qint32 i = 1; i <= buf.Kensu(); ++i) {
        if (buf.rec_UpdFlg(i) == QLatin1String("D")) continue;
        Row row;
        row.renban = buf.rec_Renban(i);
        row.code = view == 0 ? buf.rec_HSeihinCD(i) : buf.rec_Code(i);
        if (master.SelectTB(whereCode(row.code)) == 1) {
            row.name = master.rec_Name(1);
            row.unit = master.rec_Unit(1);
        }
        row.suuryou = buf.rec_Suuryou(i);
        row.bufferRow = i;
        out.push_back(row);
    }
    return out;
}

HanLinks::Message HanLinks::checkSource(const QString& code) const {
    const QString cur = currentWord(), other = otherWord(), &p = m_words.products;
    if (m_shownCode.isEmpty())
        return {cur + QStringLiteral(" 未指定エラー"),
                QStringLiteral("元商品の 「") + cur +
                    QStringLiteral("」 が指定されていません。　　") + kCrLf + kCrLf + cur +
                    QStringLiteral("を指定した後に") + kCrLf + other +
                    QStringLiteral("の 「関連付け」 を行って下さい。　　"),
                Message::Focus::LinkToggle};
    if (code.toUpper() == m_motoCode.toUpper())
        return {QStringLiteral("関連付けエラー"),
                cur + QStringLiteral("と 同じ 「 ") + p + QStringLiteral(" 」 です。") + kCrLf +
                    kCrLf + QStringLiteral("同じ") + p +
                    QStringLiteral("は 「関連付け」 できません。　　") + kCrLf + kCrLf +
                    QStringLiteral("　（一覧に追加できません）"),
                Message::Focus::CodeBox};
    return {};
}

HanLinks::Message HanLinks::checkStored(const QString& code, int* duplicateRow) {
    const QString cur = currentWord(), other = otherWord(), &p = m_words.products;
    // The source itself may have been deleted by another program meanwhile.
    if (m_db.TblMaster_w().SelectTB(whereCode(m_motoCode)) <= 0)
        return notRegistered(cur, cur, m_motoCode);
    TBHSeihin& buf = viewBuffer(m_view);
    int n = 0;
    for (qint32 i = 1; i <= buf.Kensu(); ++i) {
        if (buf.rec_UpdFlg(i) == QLatin1String("D")) continue;
        ++n;
        const QString listed = m_view == 0 ? buf.rec_HSeihinCD(i) : buf.rec_Code(i);
        if (listed.toUpper() == code.toUpper()) {
            *duplicateRow = n;
            return {QStringLiteral("関連付けの重複エラー"),
                    p + QStringLiteral(" 「 ") + code + QStringLiteral(" 」 は") + kCrLf +
                        QStringLiteral("すでに ") + other +
                        QStringLiteral("で 「関連付け」 されています。") + kCrLf + kCrLf +
                        QStringLiteral("同じ 「") + p +
                        QStringLiteral("」 は関連付けできません。　　"),
                    Message::Focus::CodeBox};
        }
    }
    // The reverse link: in view 0 the entered product already has the source as component,
    // in view 1 the source already has the entered product as component.
    // A code holding a control character is in no row: it is simply not registered.
    if (codeHoldsControl(code)) return notRegistered(m_words.chukan, other, code);
    const QString finished = m_view == 0 ? code : m_motoCode;
    const QString part = m_view == 0 ? m_motoCode : code;
    const bool reverse = buf.SelectTB(QStringLiteral("WHERE Code ='") + SqlText::quote(finished) +
                                      QStringLiteral("' AND HSeihinCD = '") + SqlText::quote(part) +
                                      QStringLiteral("'")) > 0;
    buf.SelectTB(m_view == 0 ? tailOwn() : tailPartOf());
    if (reverse)
        return {other + QStringLiteral("の関連付けエラー"),
                p + QStringLiteral(" 「 ") + code + QStringLiteral(" 」 は") +
                    QStringLiteral("関連付けできません。　　") + kCrLf + kCrLf +
                    QStringLiteral("元商品を ") + other + QStringLiteral(" とする") + kCrLf +
                    QStringLiteral("「") + cur +
                    QStringLiteral("」 として 関連付け（登録）されています。") + kCrLf + kCrLf +
                    QStringLiteral("視点を 「") + other +
                    QStringLiteral("」 に切り替えて確認して下さい。　　　"),
                Message::Focus::CodeBox};
    if (m_db.TblMaster_w().SelectTB(whereCode(code)) <= 0)
        return notRegistered(m_words.chukan, other, code);
    return {};
}

QString HanLinks::nextRenban(const QString& code) {
    // The highest number + 1: after a removal in view 1 the count + 1 may still be in use.
    TBHSeihin& scratch = m_db.TblHSeihin_w();
    scratch.SelectTB(QStringLiteral("WHERE Code ='") + SqlText::quote(code) + QStringLiteral("' "));
    int highest = 0;
    for (qint32 i = 1; i <= scratch.Kensu(); ++i)
        highest = std::max(highest, scratch.rec_Renban(i).toInt());
    scratch.SelectTB(tailPartOf());
    return renbanText(highest + 1);
}

DBResult HanLinks::insertLink(const QString& code) {
    TBMaster& master = m_db.TblMaster_w();  // holds the entered product (checked above)
    const QString stored = master.rec_Code(1);
    const QString syuSuu = master.rec_SyuSuu(1);
    const QString unit = master.rec_Unit(1);
    const QString finished = m_view == 0 ? m_motoCode : code;
    const QString renban = nextRenban(finished);
    const QString stamp = Clock::stamp();
    TBHSeihin& buf = m_db.TblHSeihin();
    const qint32 k = buf.AddRecode(1);
    buf.setRec_Code(k, finished);
    buf.setRec_Renban(k, renban);
    buf.setRec_HSeihinCD(k, m_view == 0 ? stored : m_motoCode);
    buf.setRec_Suuryou(k, m_view == 0 ? syuSuu : QStringLiteral("0"));
    buf.setRec_Unit(k, unit);
    buf.setRec_InpDate(k, stamp);
    buf.setRec_UpdDate(k, stamp);
    DBResult r = buf.RecodeInsert(k);
    if (r == 0) {
        if (const EngineError err = WriteTurn::commit(m_db); err.isSet()) {
            m_db.setDBErrorNo(QString::number(err.number));
            r = -101;
        }
    }
    // A link not stored leaves the buffer, also when the lists cannot be read again.
    if (r != 0) buf.DropRecode(k);
    return r;
}

HanLinks::LinkResult HanLinks::link(const QString& code, Message* message, int* duplicateRow) {
    *duplicateRow = 0;
    m_held = HeldWrite::Cause::None;
    m_readAgain = false;
    *message = checkSource(code);
    if (message->isSet()) return LinkResult::Refused;
    if (!takeTurn()) return LinkResult::InsertFailed;
    m_readAgain = true;
    RunBoxes boxes;
    // Inside the turn: what another program stored since the lists were read counts, and
    // nothing can change between the checks and the insert.
    reload();
    *message = checkStored(code, duplicateRow);
    if (message->isSet()) {
        // The turn goes before the box: while the user reads it, other programs may write.
        rollbackQuietly();
        boxes.rolledBack();
        return LinkResult::Refused;
    }
    if (insertLink(code) != 0) {
        failed(boxes, nullptr);
        return LinkResult::InsertFailed;
    }
    boxes.committed();
    reload();
    return LinkResult::Linked;
}

void HanLinks::setQuantity(qint32 bufferRow, const QString& value) {
    TBHSeihin& buf = viewBuffer(m_view);
    buf.setRec_Suuryou(bufferRow, value);
    buf.setRec_UpdDate(bufferRow, Clock::stamp());
}

QString HanLinks::quantity(qint32 bufferRow) const {
    return const_cast<HanLinks*>(this)->viewBuffer(m_view).rec_Suuryou(bufferRow);
}

bool HanLinks::update() {
    m_held = HeldWrite::Cause::None;
    if (const EngineError err = WriteTurn::take(m_db); err.isSet()) {
        m_held = HeldWrite::causeOf(m_db, err.number);
        if (m_held == HeldWrite::Cause::None) throw OrvError(err.number, err.description);
        return false;
    }
    m_db.setDBErrorNo(QString());  // what fails below says its own number
    // The rows to write, marked again should nothing of the update be kept.
    std::vector<std::pair<TBHSeihin*, qint32>> edited;
    for (TBHSeihin* buf : {&m_db.TblHSeihin(), &m_db.TblHSeihin_w()})
        for (qint32 i = 1; i <= buf->Kensu(); ++i)
            if (!buf->rec_UpdFlg(i).isEmpty()) edited.emplace_back(buf, i);
    const auto markAgain = [&] {
        for (const auto& [buf, i] : edited)
            if (i <= buf->Kensu() && buf->rec_UpdFlg(i).isEmpty())
                buf->setRec_Suuryou(i, buf->rec_Suuryou(i));
    };
    // A commit that fails throws: the boxes go with the run, and the caller tells why.
    RunBoxes boxes;
    // Rows written before a failure match their buffer rows and are kept; the rest stay marked
    // for the next update.
    const bool written =
        m_db.TblHSeihin().DataUpdate() == 0 && m_db.TblHSeihin_w().DataUpdate() == 0;
    EngineError err;
    // Held up half way, nothing is kept, so that the next update writes every edit.
    if (!written && HeldWrite::lastCause(m_db) != HeldWrite::Cause::None) {
        rollbackQuietly();
    } else if (err = WriteTurn::commit(m_db); !err.isSet()) {
        boxes.committed();
        return written;
    } else {
        m_db.setDBErrorNo(QString::number(err.number));
    }
    markAgain();
    m_held = HeldWrite::lastCause(m_db);
    if (m_held == HeldWrite::Cause::None) throw OrvError(err.number, err.description);
    boxes.rolledBackUntold();
    return false;
}

bool HanLinks::remove(qint32 bufferRow) {
    TBHSeihin& buf = viewBuffer(m_view);
    const QString finished = buf.rec_Code(bufferRow);
    const QString part = buf.rec_HSeihinCD(bufferRow);
    const TBTable::Rows shown = buf.rows();
    m_readAgain = false;
    if (!takeTurn()) return false;
    m_readAgain = true;
    RunBoxes boxes;
    // The list as stored now, and the link found in it by its two products: another program
    // may have removed or renumbered links since the list was shown.
    buf.SelectTB(m_view == 0 ? tailOwn() : tailPartOf());
    qint32 k = 0;
    for (qint32 i = 1; i <= buf.Kensu() && k == 0; ++i)
        if (buf.rec_Code(i) == finished && buf.rec_HSeihinCD(i) == part) k = i;
    bool done = k > 0;
    if (done) {
        buf.DataDel(k);
        done = buf.RecodeDelete(k) == 0;
    }
    if (done && m_view == 0) {
        // The rows after it move up; the numbers only ever move down, so none is taken twice.
        for (qint32 i = 1; done && i <= buf.Kensu(); ++i) {
            if (buf.rec_Renban(i) == renbanText(i)) continue;
            buf.setRec_Renban(i, renbanText(i));
            done = buf.RecodeUpdate(i) == 0;
        }
    }
    if (done) {
        if (const EngineError err = WriteTurn::commit(m_db); err.isSet()) {
            m_db.setDBErrorNo(QString::number(err.number));
            done = false;
        }
    }
    if (!done) {
        failed(boxes, &shown);
        return false;
    }
    boxes.committed();
    reload();
    return true;
}

// The write turn of a link or a removal; a cause the page tells (another program holding the
// file past the wait, a file the system cannot write) is noted in held(), any other failure
// told in the data store's box.
bool HanLinks::takeTurn() {
    if (!HeldWrite::takeTurn(m_db, &m_held)) return false;
    m_db.setDBErrorNo(QString());  // what fails below says its own number
    return true;
}

// A link or removal that failed: rolled back, and both views read again where the file can be
// read. A cause the page tells is noted in held(), and what the data store said of it, the
// failed readings too, goes unshown: the user gets one box. Else the data store's boxes show.
void HanLinks::failed(RunBoxes& boxes, const TBTable::Rows* shown) {
    m_held = HeldWrite::lastCause(m_db);
    rollbackQuietly();
    // Lists that cannot be read now (the file refuses the rollback's own writes) stay as read
    // in the turn, which is what the file holds once the rollback is done: the grid is left as
    // it was. The list the failed work changed goes back to the rows the grid shows, so that
    // nothing of it is written later and a retry acts on the row the user chose.
    m_readAgain = reload();
    if (!m_readAgain && shown) viewBuffer(m_view).restore(*shown);
    if (m_held == HeldWrite::Cause::None)
        boxes.rolledBack();
    else
        boxes.rolledBackUntold();
}

void HanLinks::rollbackQuietly() {
    try {
        m_db.DBRollback();
    } catch (const OrvError&) {
        // Nothing more can be undone; the next reading shows what the file holds.
    }
}
