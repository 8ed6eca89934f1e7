#pragma once

#include "storekeep/TBTable.h"

// Row buffer over InpTB, the receipts table.
class TBInput : public TBTable {
public:
    TBInput();

    ORV_REC_COLUMN(Code, 0)
    ORV_REC_COLUMN(Name, 1)
    ORV_REC_COLUMN(NameKN, 2)
    ORV_REC_COLUMN(NyuSuu, 3)
    ORV_REC_COLUMN(NyuPrice, 4)
    ORV_REC_COLUMN(NyuSakiCD, 5)
    ORV_REC_COLUMN(NysName, 6)
    ORV_REC_COLUMN(NyuDate, 7)
    ORV_REC_COLUMN(NyuTime, 8)
    ORV_REC_COLUMN(Unit, 9)
    ORV_REC_COLUMN(NyuNebiki, 10)
    ORV_REC_COLUMN(Henkyaku, 11)
    ORV_REC_COLUMN(TanCD, 12)
    ORV_REC_COLUMN(TanName, 13)
    ORV_REC_COLUMN(Bikou, 14)
    ORV_REC_COLUMN(InpDate, 15)
    ORV_REC_COLUMN(UpdDate, 16)

    // Loads rows with "SELECT * from InpTB " and the caller's tail; Tuika_Flg "1" appends.
    DBResult SelectTB(const QString& where_data = QString(), const QString& Tuika_Flg = QString()) {
        return selectRows(where_data, Tuika_Flg == QLatin1String("1"));
    }

    static const TableDef& tableDef();
};
