/*
 * Summarises receipts from InpTB. The constructor gives the shared buffer its six column names,
 * which match the statement's columns and aliases, and SelectTB runs the statement and replaces
 * the buffer.
 */
#include "storekeep/VwZaiInp.h"

VwZaiInp::VwZaiInp()
    : VwQuery({QStringLiteral("Code"), QStringLiteral("NyuPrice"), QStringLiteral("SuuGoukei"),
               QStringLiteral("Unit"), QStringLiteral("NebikiGoukei"),
               QStringLiteral("HenGoukei")}) {}

DBResult VwZaiInp::SelectTB(const QString& where_data, const QString& Order_data) {
    Q_UNUSED(Order_data);
    return selectRows(statement(where_data), false);
}

// An empty where_data groups every row of InpTB. The text goes in unquoted, between the table name
// and GROUP BY.
QString VwZaiInp::statement(const QString& where_data) {
    return QStringLiteral(
               "SELECT  DISTINCTROW(NyuPrice), Code, Unit, Sum(CDbl(NyuSuu)) as SuuGoukei, "
               "Sum(CDbl(Henkyaku)) as HenGoukei, Sum(CDbl(NyuNebiki)) as NebikiGoukei from "
               "InpTB ") +
           where_data + QStringLiteral(" GROUP BY Code, NyuPrice, Unit ORDER BY NyuPrice");
}
