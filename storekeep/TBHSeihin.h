#pragma once

#include "storekeep/TBTable.h"

// Row buffer over HSeihinTB, the bill-of-materials table.
class TBHSeihin : public TBTable {
public:
    TBHSeihin();

    ORV_REC_COLUMN(Code, 0)
    ORV_REC_COLUMN(Renban, 1)
    ORV_REC_COLUMN(HSeihinCD, 2)
    ORV_REC_COLUMN(Suuryou, 3)
    ORV_REC_COLUMN(Unit, 4)
    ORV_REC_COLUMN(InpDate, 5)
    ORV_REC_COLUMN(UpdDate, 6)

    // Loads rows with "SELECT * from HSeihinTB " and the caller's tail; always replaces.
    DBResult SelectTB(const QString& where_data = QString()) {
        return selectRows(where_data, false);
    }

    static const TableDef& tableDef();
};
