#pragma once

#include "master/TablePage.h"
#include "storekeep/TBKokyaku.h"

// Page 2: the business partners (table KokyakuTB); a partner can be a supplier, a customer or
// both. Partner labels carry the code between two "#".
class PartnersPage : public TablePage<TBKokyaku, &DBCtl::TblKokyaku, &DBCtl::TblKokyaku_w> {
    Q_OBJECT
public:
    explicit PartnersPage(frmMaster& shell);

    QString TabComment() const override;

protected:
    void FillRow(int row, qint32 k) override;
    Edit EditCell(int col, int row, qint32 k) override;
    void FromEntryRow(qint32 k, int row, const QString& now) override;
    void FilterKey(int col, int& KeyAscii) override;
};
