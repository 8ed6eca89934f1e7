/*
 * Gives TBInput its InpTB layout, built once as a function-local static: seventeen columns whose
 * order must match the header's ORV_REC_COLUMN indexes.
 */
#include "storekeep/TBInput.h"

TBInput::TBInput() : TBTable(tableDef()) {}

const TableDef& TBInput::tableDef() {
    // The key is InpDate (index 15) alone, and true makes an update or delete that touches no row
    // fail with -2.
    static const TableDef def{
        QStringLiteral("InpTB"),
        {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("NameKN"),
         QStringLiteral("NyuSuu"), QStringLiteral("NyuPrice"), QStringLiteral("NyuSakiCD"),
         QStringLiteral("NysName"), QStringLiteral("NyuDate"), QStringLiteral("NyuTime"),
         QStringLiteral("Unit"), QStringLiteral("NyuNebiki"), QStringLiteral("Henkyaku"),
         QStringLiteral("TanCD"), QStringLiteral("TanName"), QStringLiteral("Bikou"),
         QStringLiteral("InpDate"), QStringLiteral("UpdDate")},
        {15},
        true};
    return def;
}
