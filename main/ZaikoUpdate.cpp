/*
 * Posts a signed quantity to one product's ZaikoTB row through the connection's TblZaiko_w buffer.
 * post selects the row by code and parses the quantity, then either adds it to the stored figure
 * (postToExisting) or inserts a new row (postFirst), and finally writes the buffer. Both paths
 * read the product's Master row through loadProduct for its name and minimum stock. Stock warnings
 * go through RunBoxes, while the overflow and not-a-number boxes are shown at once with MsgBox.
 * write rolls the connection back when the update fails; otherwise nothing here commits or rolls
 * back.
 */
#include "main/ZaikoUpdate.h"

#include <optional>

#include "common/DecimalQty.h"
#include "common/RunBoxes.h"
#include "platform/MsgBox.h"
#include "storekeep/DBCtl.h"
#include "storekeep/WhereCode.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The first lines of a warning: which product it is about.
QString label(const QString& code, const QString& name, bool haveName) {
    if (!haveName)
        return QStringLiteral("コード「 ") + code + QStringLiteral(" 」 の　　　") + CrLf;
    return QStringLiteral("「 ") + name + QStringLiteral(" 」　") +
           QStringLiteral("（ コード ： ") + code + QStringLiteral(" ） の　　　") + CrLf;
}

void warnNegative(const QString& label, const DecimalQty& stock, bool existingRow) {
    QString text = label + QStringLiteral("在庫数が マイナスになります。　　　") + CrLf + CrLf +
                   QStringLiteral("　　 在庫数 = ") + stock.toText();
    // Only a posting to a row that already exists asks the user to check the stock; a negative
    // first posting only shows the figure.
    if (existingRow) text += CrLf + CrLf + QStringLiteral("在庫を確認して下さい。");
    RunBoxes::warn(text, vbOKOnly | vbCritical, QStringLiteral(" 在庫不足"));
}

void warnBelowMinimum(const QString& label, const DecimalQty& stock, const DecimalQty& minimum) {
    const QString text = label + QStringLiteral("在庫数が 最低在庫数 未満になります。　　　") +
                         CrLf + CrLf + QStringLiteral("　　在庫数 = ") + stock.toText() +
                         QStringLiteral("  <  ") + QStringLiteral("最低在庫数 = ") +
                         minimum.toText() + QStringLiteral("　");
    RunBoxes::warn(text, vbOKOnly | vbExclamation, QStringLiteral(" 最低在庫数 未満"));
}

// Shown at once with MsgBox rather than through RunBoxes, since the posting is refused and the
// caller rolls back.
void reportOverflow() {
    MsgBox(QStringLiteral("在庫数が 「桁あふれ」 しました。　　　") + CrLf + CrLf +
               QStringLiteral("　再度、入力して下さい。"),
           vbOKOnly | vbCritical, QStringLiteral("桁あふれエラー"));
}

}  // namespace

// A quantity or a stored stock that is no number cannot be posted; say which and stop, so
// that the caller rolls the whole operation back instead of storing a wrong figure.
void ZaikoUpdate::reportNotANumber(const QString& code, const QString& name, const QString& what,
                                   const QString& value) {
    // An empty name makes label fall back to the code alone.
    MsgBox(label(code, name, !name.isEmpty()) + what + QStringLiteral(" 「 ") + value +
               QStringLiteral(" 」 が 数値ではありません。　　　") + CrLf + CrLf +
               QStringLiteral("登録内容を確認して下さい。"),
           vbOKOnly | vbCritical, QStringLiteral(" 数値エラー"));
}

std::optional<QString> ZaikoUpdate::componentChange(const QString& suu, const QString& suuryou) {
    const std::optional<DecimalQty> q = DecimalQty::parse(suu);
    const std::optional<DecimalQty> s = DecimalQty::parse(suuryou);
    // Both texts are parsed even when the first fails; either one failing gives nullopt.
    if (!q || !s) return std::nullopt;
    return (-(*q * *s)).toText();
}

ZaikoUpdate::ZaikoUpdate(DBCtl& db) : m_db(db) {}

const DecimalQty& ZaikoUpdate::limit() {
    // Parsed once, on the first call; the dereference relies on this literal always parsing.
    static const DecimalQty fourteenNines = *DecimalQty::parse(QStringLiteral("99999999999999"));
    return fourteenNines;
}

short ZaikoUpdate::post(const QString& p_Code, const QString& p_Suu, const QString& p_Name,
                        const QString& p_Date) {
    // Only the exact text "0" skips everything; "00" or "0.0" still select the row and go through
    // the full path.
    if (p_Suu == QStringLiteral("0")) return Posted;

    TBZaiko& zaiko = m_db.TblZaiko_w();
    // A negative SelectTB result means the statement failed; the buffer is returned as it is.
    if (zaiko.SelectTB(whereCode(p_Code)) < 0) return Failed;

    const std::optional<DecimalQty> qty = DecimalQty::parse(p_Suu);
    if (!qty) {
        Product product;
        // The product is loaded only to name it in the box; if that read fails, no box is shown.
        if (loadProduct(p_Code, &product) != Posted) return Failed;
        reportNotANumber(p_Code, p_Name.isEmpty() ? product.name : p_Name, QStringLiteral("数量"),
                         p_Suu);
        zaiko.DataClear();
        return Failed;
    }
    // Kensu() > 0 means the code already has a stock row.
    const short r = zaiko.Kensu() > 0 ? postToExisting(p_Code, *qty, p_Name, p_Date)
                                      : postFirst(p_Code, p_Suu, *qty, p_Name, p_Date);
    // postFirst returns Posted without adding a row for an unregistered code, so Kensu() stays 0
    // and nothing is written.
    if (r != Posted || zaiko.Kensu() == 0) return r;  // refused, or nothing to write
    return write();
}

short ZaikoUpdate::loadProduct(const QString& p_Code, Product* product) {
    TBMaster& master = m_db.TblMaster_wz();
    if (master.SelectTB(whereCode(p_Code), QString()) < 0) return Failed;
    product->found = master.Kensu() > 0;
    if (product->found) {
        product->name = master.rec_Name(1);
        product->minimum = master.rec_Stock(1);
    }
    // The Master buffer is emptied once name and minimum are copied; an unfound product leaves
    // both texts empty.
    master.DataClear();
    return Posted;
}

short ZaikoUpdate::postToExisting(const QString& p_Code, const DecimalQty& qty,
                                  const QString& p_Name, const QString& p_Date) {
    TBZaiko& zaiko = m_db.TblZaiko_w();
    Product product;
    if (loadProduct(p_Code, &product) != Posted) return Failed;
    const QString name = p_Name.isEmpty() ? product.name : p_Name;
    // The product is named when the caller gave a name or Master has it; otherwise the warnings
    // name the code alone.
    const QString warningLabel = label(p_Code, name, !p_Name.isEmpty() || product.found);

    // A row that was never given a figure holds nothing.
    const QString storedText = zaiko.rec_ZaikoSuu(1);
    const std::optional<DecimalQty> stored = DecimalQty::parseStored(storedText);
    if (!stored) {
        reportNotANumber(p_Code, name, QStringLiteral("在庫数"), storedText);
        zaiko.DataClear();
        return Failed;
    }
    // For example, stored "10" and quantity "-3" give a stock of 7.
    const DecimalQty stock = qty + *stored;

    if (qty.isNegative()) {
        // Without a usable minimum (no product row, or a minimum that is no number) only a
        // stock below zero is worth a warning.
        const std::optional<DecimalQty> minimum =
            product.found ? DecimalQty::parse(product.minimum) : std::nullopt;
        // Only decreases reach here. With minimum 5, stock 3 warns below minimum and stock -1
        // warns negative, since negativity is tested first. With no usable minimum, only a
        // negative stock warns.
        if (minimum ? *minimum > stock : stock.isNegative()) {
            if (stock.isNegative())
                warnNegative(warningLabel, stock, true);
            else
                warnBelowMinimum(warningLabel, stock, *minimum);
        }
    }
    if (stock > limit()) {
        reportOverflow();
        // The buffer is cleared so that the refused figure is never written.
        zaiko.DataClear();
        return Overflow;
    }
    zaiko.setRec_ZaikoSuu(1, stock.toText());
    zaiko.setRec_UpdDate(1, p_Date);
    return Posted;
}

short ZaikoUpdate::postFirst(const QString& p_Code, const QString& p_Suu, const DecimalQty& qty,
                             const QString& p_Name, const QString& p_Date) {
    Product product;
    if (loadProduct(p_Code, &product) != Posted) return Failed;
    if (!product.found) return Posted;  // nothing is posted for a code that is not registered

    // A first posting is checked against zero only; the minimum stock is not consulted.
    if (qty.isNegative())
        warnNegative(label(p_Code, p_Name.isEmpty() ? product.name : p_Name, true), qty, false);
    if (qty > limit()) {
        reportOverflow();
        return Overflow;
    }
    TBZaiko& zaiko = m_db.TblZaiko_w();
    const qint32 n = zaiko.AddRecode(1);
    zaiko.setRec_Code(n, p_Code);
    // The caller's text is stored as given, not reformatted from qty; the carried-over figure
    // starts at "0".
    zaiko.setRec_ZaikoSuu(n, p_Suu);
    zaiko.setRec_KuriSuu(n, QStringLiteral("0"));
    zaiko.setRec_InpDate(n, p_Date);
    zaiko.setRec_UpdDate(n, p_Date);
    return Posted;
}

short ZaikoUpdate::write() {
    TBZaiko& zaiko = m_db.TblZaiko_w();
    zaiko.DataUpdate();
    if (m_db.Status() != 0) {
        // A failed update rolls back the whole connection, including the caller's uncommitted
        // movement; the buffer is not cleared on this path.
        m_db.DBRollback();
        return Failed;
    }
    zaiko.DataClear();
    return Posted;
}
