#pragma once

#include "master/ListPage.h"

// Page 2: the business partners (table KokyakuTB); a partner can be a supplier, a customer or
// both. Partner labels carry the code between two "#".
class PartnersPage : public ListPage {
    Q_OBJECT
public:
    explicit PartnersPage(frmMaster& shell);

    QString TabComment() const override;

protected:
    TBTable& Buffer() override;
    DBResult Select(const QString& tail, bool append) override;
    DBResult LookupSelect(const QString& tail) override;
    DBResult LookupCount(const QString& tail) override;
    QString BufferCode(qint32 k) override;
    void FillRow(int row, qint32 k) override;
    Edit EditCell(int col, int row, qint32 k) override;
    void SetUpdDate(qint32 k, const QString& now) override;
    void FromEntryRow(qint32 k, int row, const QString& now) override;
    void FilterKey(int col, int& KeyAscii) override;
};
