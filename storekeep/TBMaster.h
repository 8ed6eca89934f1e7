#pragma once

#include "storekeep/TBTable.h"

// Row buffer over Master, the products table.
class TBMaster : public TBTable {
public:
    TBMaster();

    ORV_REC_COLUMN(Code, 0)
    ORV_REC_COLUMN(Name, 1)
    ORV_REC_COLUMN(NameKN, 2)
    ORV_REC_COLUMN(NyuSuu, 3)
    ORV_REC_COLUMN(NyuPrice, 4)
    ORV_REC_COLUMN(SyuSuu, 5)
    ORV_REC_COLUMN(SyuPrice, 6)
    ORV_REC_COLUMN(Unit, 7)
    ORV_REC_COLUMN(Stock, 8)
    ORV_REC_COLUMN(InpDate, 9)
    ORV_REC_COLUMN(UpdDate, 10)

    // Loads rows with "SELECT * from Master " and the caller's tail; Tuika_Flg "1" appends.
    DBResult SelectTB(const QString& where_data = QString(), const QString& Tuika_Flg = QString()) {
        return selectRows(where_data, Tuika_Flg == QLatin1String("1"));
    }

    static const TableDef& tableDef();
};
