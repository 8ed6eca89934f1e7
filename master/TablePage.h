#pragma once

#include "master/ListPage.h"
#include "master/MasterMain.h"
#include "storekeep/DBCtl.h"

// The table steps that every list page takes alike, given the table's class and the DBCtl
// getters of the page's list buffer and of its one-code lookup object. A page adds only the
// steps its columns make its own.
template <class Table, Table& (DBCtl::*List)(), Table& (DBCtl::*Lookup)()>
class TablePage : public ListPage {
public:
    using ListPage::ListPage;

protected:
    TBTable& Buffer() override { return table(); }
    DBResult Select(const QString& tail, bool append) override {
        return table().SelectTB(tail, append ? QStringLiteral("1") : QString());
    }
    DBResult LookupSelect(const QString& tail) override { return lookup().SelectTB(tail); }
    DBResult LookupCount(const QString& tail) override { return lookup().GetNum(tail); }
    QString BufferCode(qint32 k) override { return table().rec_Code(k); }
    void SetUpdDate(qint32 k, const QString& now) override { table().setRec_UpdDate(k, now); }

    Table& table() { return ((*g_DBCtl).*List)(); }
    Table& lookup() { return ((*g_DBCtl).*Lookup)(); }
};
