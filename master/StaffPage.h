#pragma once

#include "master/ListPage.h"

// Page 3: the staff users (table UsrTB). The password column is carried but never shown; a
// person registered here has none. Staff labels carry the code between two "@".
class StaffPage : public ListPage {
    Q_OBJECT
public:
    explicit StaffPage(frmMaster& shell);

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
};
