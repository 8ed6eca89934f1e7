#pragma once

#include "storekeep/TBTable.h"

// Row buffer over ZaikoTB, the stock table.
class TBZaiko : public TBTable {
public:
    TBZaiko();

    ORV_REC_COLUMN(Code, 0)
    ORV_REC_COLUMN(ZaikoSuu, 1)
    ORV_REC_COLUMN(KuriSuu, 2)
    ORV_REC_COLUMN(InpDate, 3)
    ORV_REC_COLUMN(UpdDate, 4)

    // Loads rows with "SELECT * from ZaikoTB " and the caller's tail; always replaces.
    DBResult SelectTB(const QString& where_data = QString()) {
        return selectRows(where_data, false);
    }

    static const TableDef& tableDef();
};
