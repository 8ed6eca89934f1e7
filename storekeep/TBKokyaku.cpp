/*
 * Gives TBKokyaku its KokyakuTB layout, built once as a function-local static.
 */
#include "storekeep/TBKokyaku.h"

TBKokyaku::TBKokyaku() : TBTable(tableDef()) {}

const TableDef& TBKokyaku::tableDef() {
    // Twenty columns in schema order, matching the header's indexes 0 to 19; Code alone is the
    // key, and false lets Status alone judge updates and deletes.
    static const TableDef def{
        QStringLiteral("KokyakuTB"),
        {QStringLiteral("Code"),    QStringLiteral("Name"),      QStringLiteral("NameKN"),
         QStringLiteral("Address"), QStringLiteral("AddressKN"), QStringLiteral("Zip"),
         QStringLiteral("Tel"),     QStringLiteral("Fax"),       QStringLiteral("Url"),
         QStringLiteral("Email"),   QStringLiteral("NyuKyk"),    QStringLiteral("SyuKyk"),
         QStringLiteral("Hatyu"),   QStringLiteral("Simekiri"),  QStringLiteral("Seikyu"),
         QStringLiteral("Kaikake"), QStringLiteral("Urikake"),   QStringLiteral("Bikou"),
         QStringLiteral("InpDate"), QStringLiteral("UpdDate")},
        {0},
        false};
    return def;
}
