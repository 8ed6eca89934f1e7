/*
 * Gives TBHSeihin its HSeihinTB layout, built once as a function-local static: seven columns with
 * the two-part key Code, Renban, and updates and deletes judged by Status alone.
 */
#include "storekeep/TBHSeihin.h"

TBHSeihin::TBHSeihin() : TBTable(tableDef()) {}

const TableDef& TBHSeihin::tableDef() {
    static const TableDef def{
        QStringLiteral("HSeihinTB"),
        {QStringLiteral("Code"), QStringLiteral("Renban"), QStringLiteral("HSeihinCD"),
         QStringLiteral("Suuryou"), QStringLiteral("Unit"), QStringLiteral("InpDate"),
         QStringLiteral("UpdDate")},
        {0, 1},
        false};
    return def;
}
