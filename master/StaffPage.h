#pragma once

#include "master/TablePage.h"
#include "storekeep/TBUsr.h"

// Page 3: the staff users (table UsrTB). The password column is carried but never shown; a
// person registered here has none. Staff labels carry the code between two "@".
class StaffPage : public TablePage<TBUsr, &DBCtl::TblUsr, &DBCtl::TblUsr_w> {
    Q_OBJECT
public:
    explicit StaffPage(frmMaster& shell);

    QString TabComment() const override;

protected:
    void FillRow(int row, qint32 k) override;
    Edit EditCell(int col, int row, qint32 k) override;
    void FromEntryRow(qint32 k, int row, const QString& now) override;
};
