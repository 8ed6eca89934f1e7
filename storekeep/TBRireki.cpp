/*
 * Five columns keyed by DateFrom, DateTo, KakuTyo and FileUpdate, leaving FileSize out; updates
 * and deletes are judged by Status alone.
 */
#include "storekeep/TBRireki.h"

TBRireki::TBRireki() : TBTable(tableDef()) {}

const TableDef& TBRireki::tableDef() {
    static const TableDef def{
        QStringLiteral("RirekiTB"),
        {QStringLiteral("DateFrom"), QStringLiteral("DateTo"), QStringLiteral("KakuTyo"),
         QStringLiteral("FileSize"), QStringLiteral("FileUpdate")},
        {0, 1, 2, 4},
        false};
    return def;
}
