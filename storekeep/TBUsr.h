#pragma once

#include "storekeep/TBTable.h"

// Row buffer over UsrTB, the staff users table.
class TBUsr : public TBTable {
public:
    TBUsr();

    ORV_REC_COLUMN(Code, 0)
    ORV_REC_COLUMN(Name, 1)
    ORV_REC_COLUMN(NameKN, 2)
    ORV_REC_COLUMN(Address, 3)
    ORV_REC_COLUMN(AddressKN, 4)
    ORV_REC_COLUMN(Pwd, 5)
    ORV_REC_COLUMN(Zip, 6)
    ORV_REC_COLUMN(Tel, 7)
    ORV_REC_COLUMN(Fax, 8)
    ORV_REC_COLUMN(Birth, 9)
    ORV_REC_COLUMN(Url, 10)
    ORV_REC_COLUMN(Email, 11)
    ORV_REC_COLUMN(Bikou, 12)
    ORV_REC_COLUMN(InpDate, 13)
    ORV_REC_COLUMN(UpdDate, 14)

    // Loads rows with "SELECT * from UsrTB " and the caller's tail; Tuika_Flg "1" appends.
    DBResult SelectTB(const QString& where_data = QString(), const QString& Tuika_Flg = QString()) {
        return selectRows(where_data, Tuika_Flg == QLatin1String("1"));
    }

    static const TableDef& tableDef();
};
