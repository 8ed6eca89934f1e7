/*
 * Describes the partners page to the shared table page and maps KokyakuTB records to grid columns.
 * partnersSpec gives the widget names, captions, column layout and the column sets the base works
 * with. FillRow copies a record into a row, and EditCell stores one edited cell of a registered
 * record. FromEntryRow fills a new record from the entry row, giving both dates the same time.
 * FilterKey narrows the keys typed into the postcode and phone columns before the base filter
 * runs.
 */
#include "master/PartnersPage.h"

#include "master/MasterMain.h"
#include "master/frmMaster.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"

namespace {

ListPage::Spec partnersSpec() {
    // Columns 7, 8 and 10 are the tick boxes, with 10 the print tick. The "#" is the mark each
    // partner label puts on both sides of its code.
    return {frmMaster::Partners,
            "Sprd_Kyk",
            "txtbarkyk",
            "cmdKykUpdate",
            "cmdKykDelete",
            "cmdKykKensaku",
            "cmdKykPrint",
            "顧客情報一覧",
            " 「バーコード入力位置」 に入力されたコードの\r\n 「顧客情報」 を検索します",
            "顧客登録",
            "「 顧客情報テーブル 」",
            &c_ListIniFileIO::SprdMasKyk,
            {{"コード ", 14.5, CellTypeEdit, 13},
             {"顧客名", 32, CellTypeEdit, 60},
             {"〒", 9.5, CellTypeEdit, 8, 0, "100-0001"},
             {"住所", 27.6, CellTypeEdit, 160},
             {"ＴＥＬ", 15, CellTypeEdit, 13, 0, "000-0000-0000"},
             {"ＦＡＸ", 15, CellTypeEdit, 13, 0, "000-0000-0000"},
             {"入荷先 ", 10, CellTypeCheckBox},
             {"出荷先 ", 10, CellTypeCheckBox},
             {"備考 ", 25, CellTypeEdit, 100},
             {"印刷 ", 10, CellTypeCheckBox}},
            10,
            1,
            "#",
            {1, 2},
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
            {7, 8, 10},
            {7, 8, 10}};
}

// Tick state as the table stores it: "1" ticked, "0" not.
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

PartnersPage::PartnersPage(frmMaster& shell) : TablePage(shell, partnersSpec()) {
    setObjectName(QStringLiteral("PartnersPage"));
}

QString PartnersPage::TabComment() const {
    return QStringLiteral("「 お客様 」の情報を登録します。");
}

void PartnersPage::FillRow(int row, qint32 k) {
    TBKokyaku& tb = table();
    // Nine cells only: column 10, the print tick, is not filled from the record.
    const QString cells[] = {tb.rec_Code(k),    tb.rec_Name(k),   tb.rec_Zip(k),
                             tb.rec_Address(k), tb.rec_Tel(k),    tb.rec_Fax(k),
                             tb.rec_NyuKyk(k),  tb.rec_SyuKyk(k), tb.rec_Bikou(k)};
    for (int c = 1; c <= 9; ++c) Sprd->SetText(c, row, cells[c - 1]);
}

ListPage::Edit PartnersPage::EditCell(int col, int row, qint32 k) {
    TBKokyaku& tb = table();
    switch (col) {
        case 2:
            // The name goes through KeepFilled, so a registered partner cannot lose its name. The
            // other text columns are stored as typed, even when empty.
            return KeepFilled(2, row, tb.rec_Name(k),
                              [&](const QString& v) { tb.setRec_Name(k, v); });
        case 3:
            tb.setRec_Zip(k, CellText(3, row));
            return Edit::Stored;
        case 4:
            tb.setRec_Address(k, CellText(4, row));
            return Edit::Stored;
        case 5:
            tb.setRec_Tel(k, CellText(5, row));
            return Edit::Stored;
        case 6:
            tb.setRec_Fax(k, CellText(6, row));
            return Edit::Stored;
        case 7:
            tb.setRec_NyuKyk(k, flag(Ticked(7, row)));
            return Edit::Stored;
        case 8:
            tb.setRec_SyuKyk(k, flag(Ticked(8, row)));
            return Edit::Stored;
        case 9:
            tb.setRec_Bikou(k, CellText(9, row));
            return Edit::Stored;
        // Column 1, the code, and column 10, the print tick, change no record.
        default:
            return Edit::Ignored;
    }
}

void PartnersPage::FromEntryRow(qint32 k, int row, const QString& now) {
    TBKokyaku& tb = table();
    tb.setRec_Code(k, CellText(1, row));
    tb.setRec_Name(k, CellText(2, row));
    tb.setRec_Zip(k, CellText(3, row));
    tb.setRec_Address(k, CellText(4, row));
    tb.setRec_Tel(k, CellText(5, row));
    tb.setRec_Fax(k, CellText(6, row));
    tb.setRec_NyuKyk(k, flag(Ticked(7, row)));
    tb.setRec_SyuKyk(k, flag(Ticked(8, row)));
    tb.setRec_Bikou(k, CellText(9, row));
    // A new record starts with its input and update dates equal, both `now`.
    tb.setRec_InpDate(k, now);
    tb.setRec_UpdDate(k, now);
}

void PartnersPage::FilterKey(int col, int& KeyAscii) {
    const int k = KeyAscii;
    // The postcode column drops a typed dot.
    if (col == 3 && k == '.') KeyAscii = 0;
    // Phone and fax columns take only digits, '-', '(' and ')', plus backspace (8) and Enter (13).
    // Any other key becomes 0 and is dropped.
    if ((col == 5 || col == 6) && !(k >= '0' && k <= '9') && k != 8 && k != 13 && k != '-' &&
        k != '(' && k != ')')
        KeyAscii = 0;
    // The base filter runs last, on the key as narrowed here, so a key already set to 0 reaches it
    // as 0.
    ListPage::FilterKey(col, KeyAscii);
}
