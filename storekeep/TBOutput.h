/*
 * Declares the OutTB row buffer: TBTable does all loading, flagging and writing, and each macro
 * line adds a rec_ getter and a setRec_ setter for one column by its schema index.
 */
#pragma once

#include "storekeep/TBTable.h"

// Row buffer over OutTB, the shipments table.
class TBOutput : public TBTable {
public:
    TBOutput();

    // Each index must equal the column's place in tableDef(); a setter also marks a clean row "U",
    // so a wrong index edits and flags the wrong column.
    ORV_REC_COLUMN(Code, 0)
    ORV_REC_COLUMN(Name, 1)
    ORV_REC_COLUMN(NameKN, 2)
    ORV_REC_COLUMN(SyuSuu, 3)
    ORV_REC_COLUMN(SyuPrice, 4)
    ORV_REC_COLUMN(SyuSakiCD, 5)
    ORV_REC_COLUMN(SysName, 6)
    ORV_REC_COLUMN(SyuDate, 7)
    ORV_REC_COLUMN(SyuTime, 8)
    ORV_REC_COLUMN(Unit, 9)
    ORV_REC_COLUMN(SyuNebiki, 10)
    ORV_REC_COLUMN(RHenkyaku, 11)
    ORV_REC_COLUMN(FHenkyaku, 12)
    ORV_REC_COLUMN(TanCD, 13)
    ORV_REC_COLUMN(TanName, 14)
    ORV_REC_COLUMN(Bikou, 15)
    ORV_REC_COLUMN(TyoDate, 16)
    ORV_REC_COLUMN(TyoTime, 17)
    ORV_REC_COLUMN(InpDate, 18)
    ORV_REC_COLUMN(UpdDate, 19)

    // Loads rows with "SELECT * from OutTB " and the caller's tail; Tuika_Flg "1" appends.
    DBResult SelectTB(const QString& where_data = QString(), const QString& Tuika_Flg = QString()) {
        // Any Tuika_Flg other than "1", empty included, clears the buffer first.
        return selectRows(where_data, Tuika_Flg == QLatin1String("1"));
    }

    static const TableDef& tableDef();
};
