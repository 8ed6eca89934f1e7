#pragma once

#include "storekeep/TBTable.h"

// Row buffer over RirekiTB, the history-file register.
class TBRireki : public TBTable {
public:
    TBRireki();

    ORV_REC_COLUMN(DateFrom, 0)
    ORV_REC_COLUMN(DateTo, 1)
    ORV_REC_COLUMN(KakuTyo, 2)
    ORV_REC_COLUMN(FileSize, 3)
    ORV_REC_COLUMN(FileUpdate, 4)

    // Loads rows with "SELECT * from RirekiTB " and the caller's tail; always replaces.
    DBResult SelectTB(const QString& where_data = QString()) {
        return selectRows(where_data, false);
    }

    static const TableDef& tableDef();
};
