/*
 * Gives TBMaster its Master layout once: eleven columns matching the header's indexes, keyed by
 * Code alone, with updates and deletes judged by Status alone.
 */
#include "storekeep/TBMaster.h"

TBMaster::TBMaster() : TBTable(tableDef()) {}

const TableDef& TBMaster::tableDef() {
    static const TableDef def{
        QStringLiteral("Master"),
        {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("NameKN"),
         QStringLiteral("NyuSuu"), QStringLiteral("NyuPrice"), QStringLiteral("SyuSuu"),
         QStringLiteral("SyuPrice"), QStringLiteral("Unit"), QStringLiteral("Stock"),
         QStringLiteral("InpDate"), QStringLiteral("UpdDate")},
        {0},
        false};
    return def;
}
