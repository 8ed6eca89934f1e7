/*
 * Adapts the shared table page to the Master product table. productsSpec lays out the grid.
 * FillRow and EditCell move values between records and cells, EditCell through a table of getter
 * and setter pairs. After a new record is built by FromEntryRow, AfterInsert adds its stock row
 * with zero quantities. Before a delete, DeleteChecks asks about receipts, shipments and remaining
 * stock, and DeleteStatements gives the extra deletes of stock and bill-of-materials rows. Touched
 * clears the shell's m_HanInit flag.
 */
#include "master/ProductsPage.h"

#include "common/ProductUnit.h"
#include "master/MasterMain.h"
#include "master/frmMaster.h"
#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"
#include "storekeep/WhereCode.h"

namespace {

// Upper bound given to each numeric column in the spec.
constexpr double Limit = 9999999;

ListPage::Spec productsSpec() {
    // Column 9 is the only tick box and is the print tick. The empty mark string makes product
    // labels carry their code with no marks around it.
    return {frmMaster::Products,
            "Sprd_Inp",
            "txtbarmaster",
            "cmdupdate",
            "cmddel",
            "cmdMstKensaku",
            "cmdMstPrint",
            "取扱商品一覧",
            " 「バーコード入力位置」 に入力されたコードの\r\n 「商品」 を検索します",
            "商品登録",
            "「 マスターテーブル（商品テーブル） 」",
            &c_ListIniFileIO::SprdMasInp,
            {{"コード ", 14.5, CellTypeEdit, 13},
             {"商品名 ", 32, CellTypeEdit, 60},
             {"入荷単価 ", 9.5, CellTypeNumber, 0, Limit},
             {"入荷数 ", 9, CellTypeNumber, 0, Limit},
             {"出荷単価 ", 9.4, CellTypeNumber, 0, Limit},
             {"出荷数 ", 9, CellTypeNumber, 0, Limit},
             {"最低在庫数", 9.5, CellTypeNumber, 0, Limit},
             {"単位 ", 7.5, CellTypeEdit, ProductUnit::kMaxChars, 0, nullptr, true},
             {"印刷 ", 7.62, CellTypeCheckBox}},
            9,
            0,
            "",
            {1, 2, 3, 4, 5, 6, 7, 8},
            {1, 2, 9},
            {1, 2, 9},
            {9},
            {9}};
}

// The global database object, taken anew on each call.
DBCtl& db() { return *g_DBCtl; }

}  // namespace

ProductsPage::ProductsPage(frmMaster& shell) : TablePage(shell, productsSpec()) {
    setObjectName(QStringLiteral("ProductsPage"));
}

QString ProductsPage::TabComment() const {
    return QStringLiteral("入出荷／在庫管理する「") + g_ListIniFileIO->MasTab(0) +
           QStringLiteral("」を登録します。");
}

void ProductsPage::FillRow(int row, qint32 k) {
    TBMaster& tb = table();
    // Eight cells from the record; column 9, the print tick, is not filled here.
    const QString cells[] = {tb.rec_Code(k),   tb.rec_Name(k),     tb.rec_NyuPrice(k),
                             tb.rec_NyuSuu(k), tb.rec_SyuPrice(k), tb.rec_SyuSuu(k),
                             tb.rec_Stock(k),  tb.rec_Unit(k)};
    for (int c = 1; c <= 8; ++c) Sprd->SetText(c, row, cells[c - 1]);
}

ListPage::Edit ProductsPage::EditCell(int col, int row, qint32 k) {
    TBMaster& tb = table();
    using Get = QString (TBMaster::*)(qint32) const;
    using Set = void (TBMaster::*)(qint32, const QString&);
    // One entry per editable column. Entry i serves column i + 2, so the order must follow columns
    // 2 to 8.
    struct Field {
        Get get;
        Set set;
        bool number;
    };
    static const Field fields[] = {
        {&TBMaster::rec_Name, &TBMaster::setRec_Name, false},
        {&TBMaster::rec_NyuPrice, &TBMaster::setRec_NyuPrice, true},
        {&TBMaster::rec_NyuSuu, &TBMaster::setRec_NyuSuu, true},
        {&TBMaster::rec_SyuPrice, &TBMaster::setRec_SyuPrice, true},
        {&TBMaster::rec_SyuSuu, &TBMaster::setRec_SyuSuu, true},
        {&TBMaster::rec_Stock, &TBMaster::setRec_Stock, true},
        {&TBMaster::rec_Unit, &TBMaster::setRec_Unit, false},
    };
    // The code (column 1), the tick (column 9) and any column outside the range change nothing.
    // Example: column 5 takes fields[3], the SyuPrice pair.
    if (col < 2 || col > 8) return Edit::Ignored;
    const Field& f = fields[col - 2];
    // A registered product cannot lose a value.
    return KeepFilled(
        col, row, (tb.*f.get)(k), [&](const QString& v) { (tb.*f.set)(k, v); }, f.number);
}

void ProductsPage::FromEntryRow(qint32 k, int row, const QString& now) {
    TBMaster& tb = table();
    tb.setRec_Code(k, CellText(1, row));
    tb.setRec_Name(k, CellText(2, row));
    // Numeric columns are read with CellValue and text columns with CellText.
    tb.setRec_NyuPrice(k, CellValue(3, row));
    tb.setRec_NyuSuu(k, CellValue(4, row));
    tb.setRec_SyuPrice(k, CellValue(5, row));
    tb.setRec_SyuSuu(k, CellValue(6, row));
    tb.setRec_Stock(k, CellValue(7, row));
    tb.setRec_Unit(k, CellText(8, row));
    tb.setRec_InpDate(k, now);
    tb.setRec_UpdDate(k, now);
}

// Clears the stock table's buffer, builds one row as record 1 with the product code, zero
// quantities and equal time stamps, and writes it. The buffer is cleared again so no row is left
// for the next use. The DataUpdate result goes back to the caller unchanged.
DBResult ProductsPage::AfterInsert(qint32 k, const QString& now) {
    // The product's stock row, written in the product's transaction.
    TBZaiko& zaiko = db().TblZaiko();
    zaiko.DataClear();
    zaiko.AddRecode(1);
    zaiko.setRec_Code(1, table().rec_Code(k));
    zaiko.setRec_ZaikoSuu(1, QStringLiteral("0"));
    zaiko.setRec_KuriSuu(1, QStringLiteral("0"));
    zaiko.setRec_InpDate(1, now);
    zaiko.setRec_UpdDate(1, now);
    const DBResult r = zaiko.DataUpdate();
    zaiko.DataClear();
    return r;
}

bool ProductsPage::DeleteChecks(const QString& code) {
    DBCtl& d = db();
    // s counts rows with this code in TblOutp, worded as shipments below, and r counts rows in
    // TblInp, worded as receipts. A negative count is a failed query.
    const DBResult s = d.TblOutp().GetNum(whereCode(code));
    const DBResult r = d.TblInp().GetNum(whereCode(code));
    // Movements that could not be counted may be there: no delete goes on without asking.
    if (s < 0 || r < 0) return false;
    const QString in = g_ListIniFileIO->MainTab(0);
    const QString out = g_ListIniFileIO->MainTab(1);
    const QString head = QStringLiteral("コード 「 ") + code + QStringLiteral(" 」 は\r\n");
    const QString ask = QStringLiteral("削除して、よろしいですか？");
    // text stays empty when neither table has rows, and then no question is asked.
    QString text;
    if (s > 0 && r > 0)
        text = head + in + QStringLiteral(" ・ ") + out + QStringLiteral(" に 登録　　　\r\n") +
               QStringLiteral("されています。\r\n\r\n（入荷 ・ 出荷の実績あり）\r\n\r\n") + ask;
    else if (s > 0)
        text = head + out + QStringLiteral(" に登録されています。　　　\r\n\r\n") +
               QStringLiteral("　（出荷の実績あり）\r\n\r\n") + ask;
    else if (r > 0)
        text = head + in + QStringLiteral(" に登録されています。　　　\r\n\r\n") +
               QStringLiteral("　（入荷の実績あり）\r\n\r\n") + ask;
    // vbDefaultButton2 makes No the default, so pressing Enter does not delete.
    if (!text.isEmpty() && MsgBox(text, vbYesNo | vbExclamation | vbDefaultButton2,
                                  QStringLiteral("削除の確認")) != vbYes)
        return false;

    VwZaiko& view = d.ViewZaiko();
    // The code is put into the Where clause through SqlText::quote.
    const DBResult n = view.SelectTB(QStringLiteral("Where ZaikoTB.Code = '") +
                                     SqlText::quote(code) + QStringLiteral("' "));
    // The stock is read only when the select returned at least one row; no row counts as zero
    // stock.
    const double stock = n > 0 ? view.rec_ZaikoSuu(1).toDouble() : 0;
    // The view is cleared on every path, including a failed select, before the result is checked.
    view.DataClear();
    if (n < 0) return false;
    // Zero stock deletes with no second question. Otherwise the user confirms with the stock shown
    // to 15 significant digits.
    if (stock == 0) return true;
    return MsgBox(QStringLiteral("コード 「 ") + code + QStringLiteral(" 」 の\r\n") +
                      QStringLiteral("在庫数 が ０ではありません。\r\n\r\n") +
                      QStringLiteral("　　　　（在庫数 = ") + QString::number(stock, 'g', 15) +
                      QStringLiteral(" ）\r\n\r\n") +
                      QStringLiteral("削除すると、在庫数は ０ となり\r\n") +
                      QStringLiteral("入荷、出荷、在庫 で 不整合となります。　　\r\n\r\n") +
                      QStringLiteral("　　 削除して、よろしいですか？"),
                  vbYesNo | vbExclamation | vbDefaultButton2,
                  QStringLiteral("削除の確認")) == vbYes;
}

QStringList ProductsPage::DeleteStatements(const QString& code) {
    const QString c = SqlText::quote(code);
    // The stock row first, then every bill-of-materials row where the code is either Code or
    // HSeihinCD. Receipts and shipments are not among these deletes.
    return {QStringLiteral("Delete From ZaikoTB Where  Code = '") + c + QLatin1Char('\''),
            QStringLiteral("Delete From HSeihinTB Where  Code = '") + c +
                QStringLiteral("' or  HSeihinCD = '") + c + QStringLiteral("' ")};
}

// Sets the shell's m_HanInit to false whenever the table page reports a change here.
void ProductsPage::Touched() { shell().m_HanInit = false; }
