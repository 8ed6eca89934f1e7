/*
 * Gives TBOutput its OutTB layout, built once as a function-local static.
 */
#include "storekeep/TBOutput.h"

TBOutput::TBOutput() : TBTable(tableDef()) {}

const TableDef& TBOutput::tableDef() {
    // Twenty columns in schema order; the key is InpDate (index 18) alone, and true makes an
    // update or delete that touches no row fail with -2.
    static const TableDef def{
        QStringLiteral("OutTB"),
        {QStringLiteral("Code"),      QStringLiteral("Name"),      QStringLiteral("NameKN"),
         QStringLiteral("SyuSuu"),    QStringLiteral("SyuPrice"),  QStringLiteral("SyuSakiCD"),
         QStringLiteral("SysName"),   QStringLiteral("SyuDate"),   QStringLiteral("SyuTime"),
         QStringLiteral("Unit"),      QStringLiteral("SyuNebiki"), QStringLiteral("RHenkyaku"),
         QStringLiteral("FHenkyaku"), QStringLiteral("TanCD"),     QStringLiteral("TanName"),
         QStringLiteral("Bikou"),     QStringLiteral("TyoDate"),   QStringLiteral("TyoTime"),
         QStringLiteral("InpDate"),   QStringLiteral("UpdDate")},
        {18},
        true};
    return def;
}
