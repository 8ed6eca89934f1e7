/*
 * Summarises shipments from OutTB the way VwZaiInp summarises receipts, but with five columns and
 * no returns sum. The constructor's names match the statement's columns and aliases, and SelectTB
 * always replaces the buffer.
 */
#include "storekeep/VwZaiOutp.h"

VwZaiOutp::VwZaiOutp()
    : VwQuery({QStringLiteral("Code"), QStringLiteral("SyuPrice"), QStringLiteral("SuuGoukei"),
               QStringLiteral("Unit"), QStringLiteral("NebikiGoukei")}) {}

DBResult VwZaiOutp::SelectTB(const QString& where_data, const QString& Order_data) {
    Q_UNUSED(Order_data);
    return selectRows(statement(where_data), false);
}

QString VwZaiOutp::statement(const QString& where_data) {
    return QStringLiteral(
               "SELECT  DISTINCTROW(SyuPrice), Code, Unit, Sum(CDbl(SyuSuu)) as SuuGoukei, "
               "Sum(CDbl(SyuNebiki)) as NebikiGoukei from OutTB ") +
           where_data + QStringLiteral(" GROUP BY Code, SyuPrice, Unit ORDER BY SyuPrice");
}
