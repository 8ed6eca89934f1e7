/*
 * Adapts the shared table page to the staff table. staffSpec lays out five columns. FillRow and
 * EditCell move the code, name, password and note between a record and a grid row. FromEntryRow
 * fills a new record and gives both of its dates the same time.
 */
#include "master/StaffPage.h"

#include "master/MasterMain.h"
#include "master/frmMaster.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"

namespace {

ListPage::Spec staffSpec() {
    // The password column has width 0 in the spec, and column 5 is the print tick. "@" is the mark
    // on both sides of each staff label's code, as "#" is for partners.
    return {frmMaster::Staff,
            "Sprd_Usr",
            "txtbarUsr",
            "cmdUsrUpdate",
            "cmdUsrDelete",
            "cmdUsrKensaku",
            "cmdUsrPrint",
            "担当者一覧",
            " 「バーコード入力位置」 に入力されたコードの\r\n 「担当者」 を検索します",
            "担当者登録",
            "「 担当者テーブル 」",
            &c_ListIniFileIO::SprdMasUsr,
            {{"コード ", 14.5, CellTypeEdit, 13},
             {"担当者名 ", 32, CellTypeEdit, 60},
             {"パスワード", 0, CellTypeEdit, 8},
             {"備考 ", 28.15, CellTypeEdit, 100},
             {"印刷 ", 9, CellTypeCheckBox}},
            5,
            2,
            "@",
            {1, 2},
            {1, 2, 3, 4, 5, 6},
            {1, 2, 4, 5},
            {5},
            {5}};
}

}  // namespace

StaffPage::StaffPage(frmMaster& shell) : TablePage(shell, staffSpec()) {
    setObjectName(QStringLiteral("StaffPage"));
}

QString StaffPage::TabComment() const {
    return QStringLiteral("自社の 入出荷の「") + g_ListIniFileIO->MasTab(3) +
           QStringLiteral("」を登録します。");
}

void StaffPage::FillRow(int row, qint32 k) {
    TBUsr& tb = table();
    // Four cells only; column 5, the print tick, is not filled from the record.
    Sprd->SetText(1, row, tb.rec_Code(k));
    Sprd->SetText(2, row, tb.rec_Name(k));
    Sprd->SetText(3, row, tb.rec_Pwd(k));
    Sprd->SetText(4, row, tb.rec_Bikou(k));
}

ListPage::Edit StaffPage::EditCell(int col, int row, qint32 k) {
    TBUsr& tb = table();
    switch (col) {
        case 2:
            // Only the name is kept filled through KeepFilled; the password and note may be
            // emptied.
            return KeepFilled(2, row, tb.rec_Name(k),
                              [&](const QString& v) { tb.setRec_Name(k, v); });
        case 3:
            tb.setRec_Pwd(k, CellText(3, row));
            return Edit::Stored;
        case 4:
            tb.setRec_Bikou(k, CellText(4, row));
            return Edit::Stored;
        // The code (column 1) and the tick (column 5) change no record.
        default:
            return Edit::Ignored;
    }
}

void StaffPage::FromEntryRow(qint32 k, int row, const QString& now) {
    TBUsr& tb = table();
    tb.setRec_Code(k, CellText(1, row));
    tb.setRec_Name(k, CellText(2, row));
    tb.setRec_Pwd(k, CellText(3, row));
    tb.setRec_Bikou(k, CellText(4, row));
    // Input and update dates both take `now`, so a new record starts with them equal.
    tb.setRec_InpDate(k, now);
    tb.setRec_UpdDate(k, now);
}
