#pragma once

#include "storekeep/TBTable.h"

// Row buffer over KokyakuTB, the partners table.
class TBKokyaku : public TBTable {
public:
    TBKokyaku();

    ORV_REC_COLUMN(Code, 0)
    ORV_REC_COLUMN(Name, 1)
    ORV_REC_COLUMN(NameKN, 2)
    ORV_REC_COLUMN(Address, 3)
    ORV_REC_COLUMN(AddressKN, 4)
    ORV_REC_COLUMN(Zip, 5)
    ORV_REC_COLUMN(Tel, 6)
    ORV_REC_COLUMN(Fax, 7)
    ORV_REC_COLUMN(Url, 8)
    ORV_REC_COLUMN(Email, 9)
    ORV_REC_COLUMN(NyuKyk, 10)
    ORV_REC_COLUMN(SyuKyk, 11)
    ORV_REC_COLUMN(Hatyu, 12)
    ORV_REC_COLUMN(Simekiri, 13)
    ORV_REC_COLUMN(Seikyu, 14)
    ORV_REC_COLUMN(Kaikake, 15)
    ORV_REC_COLUMN(Urikake, 16)
    ORV_REC_COLUMN(Bikou, 17)
    ORV_REC_COLUMN(InpDate, 18)
    ORV_REC_COLUMN(UpdDate, 19)

    // Loads rows with "SELECT * from KokyakuTB " and the caller's tail; Tuika_Flg "1" appends.
    DBResult SelectTB(const QString& where_data = QString(), const QString& Tuika_Flg = QString()) {
        return selectRows(where_data, Tuika_Flg == QLatin1String("1"));
    }

    static const TableDef& tableDef();
};
