/*
 * Gives TBUsr its UsrTB layout, built once as a function-local static: fifteen columns matching
 * the header's indexes 0 to 14, keyed by Code alone, with updates and deletes judged by Status
 * alone.
 */
#include "storekeep/TBUsr.h"

TBUsr::TBUsr() : TBTable(tableDef()) {}

const TableDef& TBUsr::tableDef() {
    static const TableDef def{
        QStringLiteral("UsrTB"),
        {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("NameKN"),
         QStringLiteral("Address"), QStringLiteral("AddressKN"), QStringLiteral("Pwd"),
         QStringLiteral("Zip"), QStringLiteral("Tel"), QStringLiteral("Fax"),
         QStringLiteral("Birth"), QStringLiteral("Url"), QStringLiteral("Email"),
         QStringLiteral("Bikou"), QStringLiteral("InpDate"), QStringLiteral("UpdDate")},
        {0},
        false};
    return def;
}
