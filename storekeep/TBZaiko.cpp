/*
 * Five columns keyed by Code alone, built once as a static; updates and deletes are judged by
 * Status alone.
 */
#include "storekeep/TBZaiko.h"

TBZaiko::TBZaiko() : TBTable(tableDef()) {}

const TableDef& TBZaiko::tableDef() {
    static const TableDef def{
        QStringLiteral("ZaikoTB"),
        {QStringLiteral("Code"), QStringLiteral("ZaikoSuu"), QStringLiteral("KuriSuu"),
         QStringLiteral("InpDate"), QStringLiteral("UpdDate")},
        {0},
        false};
    return def;
}
