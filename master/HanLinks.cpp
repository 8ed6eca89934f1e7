#include "master/HanLinks.h"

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
    if (master.SelectTB(whereCode(code)) <= 0)
        return notRegistered(currentWord(), currentWord(), code);
    m_motoCode = master.rec_Code(1);
    m_motoName = master.rec_Name(1);
    m_motoUnit = master.rec_Unit(1);
    m_shownCode = m_motoCode;
    return {};
}

void HanLinks::reload() {
    m_db.TblHSeihin().SelectTB(tailOwn());
    m_db.TblHSeihin_w().SelectTB(tailPartOf());
}

std::vector<HanLinks::Row> HanLinks::rows(int view) {
    TBHSeihin& buf = viewBuffer(view);
    TBMaster& master = m_db.TblMaster_w();
    std::vector<Row> out;
    bool renumbered = false;
    bool failed = false;
    for (qint32 i = 1; i <= buf.Kensu(); ++i) {
        if (buf.rec_UpdFlg(i) == QLatin1String("D")) continue;
        const int n = static_cast<int>(out.size()) + 1;
        if (view == 0 && buf.rec_Renban(i) != renbanText(n)) {
            // Close up the list: the numbers only ever move down, so none is taken twice.
            buf.setRec_Renban(i, renbanText(n));
            failed = buf.RecodeUpdate(i) != 0 || failed;
            renumbered = true;
        }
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
    try {
        // A closing-up that failed half way is not kept: the list shows its old gaps again
        // at the next reading.
        if (failed)
            m_db.DBRollback();
        else if (renumbered)
            m_db.DBCommite();
    } catch (const OrvError&) {
        m_db.DBRollback();
    }
    return out;
}

HanLinks::Message HanLinks::checkLink(const QString& code, int* duplicateRow) {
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
    if (!WriteTurn::takeOrReport(m_db)) return -101;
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
    const DBResult r = buf.RecodeInsert(k);
    if (r != 0) return r;
    try {
        m_db.DBCommite();
    } catch (const OrvError&) {
        return -101;
    }
    return 0;
}

HanLinks::LinkResult HanLinks::link(const QString& code, Message* message, int* duplicateRow) {
    *duplicateRow = 0;
    *message = checkLink(code, duplicateRow);
    if (message->isSet()) return LinkResult::Refused;
    if (insertLink(code) != 0) {
        rollbackAndReload();
        return LinkResult::InsertFailed;
    }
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
    if (const EngineError err = WriteTurn::take(m_db); err.isSet())
        throw OrvError(err.number, err.description);
    // Rows written before a failure match their buffer rows and are kept; the rest stay marked
    // for the next update.
    const bool written =
        m_db.TblHSeihin().DataUpdate() == 0 && m_db.TblHSeihin_w().DataUpdate() == 0;
    m_db.DBCommite();
    return written;
}

bool HanLinks::remove(qint32 bufferRow) {
    if (!WriteTurn::takeOrReport(m_db)) return false;
    TBHSeihin& buf = viewBuffer(m_view);
    buf.DataDel(bufferRow);
    if (buf.RecodeDelete(bufferRow) != 0) {
        rollbackAndReload();
        return false;
    }
    if (m_view == 0) {
        for (qint32 i = bufferRow; i <= buf.Kensu(); ++i) {
            buf.setRec_Renban(i, renbanText(i));
            if (buf.RecodeUpdate(i) != 0) {
                rollbackAndReload();
                return false;
            }
        }
    }
    try {
        m_db.DBCommite();
    } catch (const OrvError&) {
        rollbackAndReload();
        return false;
    }
    reload();
    return true;
}

void HanLinks::rollbackAndReload() {
    try {
        m_db.DBRollback();
    } catch (const OrvError&) {
        // Nothing more can be undone; the reading below shows what the file holds.
    }
    reload();
}
