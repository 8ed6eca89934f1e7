#pragma once

#include "master/TablePage.h"
#include "storekeep/TBMaster.h"

// Page 0: the products (table Master). A new product is registered with its stock row in one
// commit; a deleted product takes its stock row and every bill-of-materials row naming it
// along, while its receipts and shipments stay.
class ProductsPage : public TablePage<TBMaster, &DBCtl::TblMaster, &DBCtl::TblMaster_w> {
    Q_OBJECT
public:
    explicit ProductsPage(frmMaster& shell);

    QString TabComment() const override;

protected:
    void FillRow(int row, qint32 k) override;
    Edit EditCell(int col, int row, qint32 k) override;
    void FromEntryRow(qint32 k, int row, const QString& now) override;
    DBResult AfterInsert(qint32 k, const QString& now) override;
    bool DeleteChecks(const QString& code) override;
    QStringList DeleteStatements(const QString& code) override;
    void Touched() override;
};
