/*
 * Builds and runs the grouped receipt summary over InpTB and loads its rows into VwQuery; the
 * field names given to VwQuery follow the header's indexes, not the order of the SELECT list.
 */
#include "storekeep/VwIRInp.h"

VwIRInp::VwIRInp()
    : VwQuery({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("NyuPrice"),
               QStringLiteral("Unit"), QStringLiteral("KaneGoukei"),
               QStringLiteral("NNebikiGoukei"), QStringLiteral("HenGoukei"),
               QStringLiteral("SuuGoukei")}) {}

DBResult VwIRInp::SelectTB(const QString& where_data, const QString& Order_data,
                           const QString& Tuika_Flg) {
    return selectRows(statement(where_data, Order_data), Tuika_Flg == QLatin1String("1"));
}

QString VwIRInp::statement(const QString& where_data, const QString& Order_data) {
    // KaneGoukei sums price times (quantity minus returns) minus discount: NyuPrice 100, NyuSuu 5,
    // Henkyaku 1 and NyuNebiki 20 give 380. Order_data follows the grouping with no blank added.
    return QStringLiteral(
               "SELECT  DISTINCTROW(Name), Code, NyuPrice, Unit, Sum(CDbl(NyuNebiki)) as "
               "NNebikiGoukei, "
               "Sum(CDbl(Henkyaku)) as HenGoukei, Sum(CDbl(NyuSuu)) as SuuGoukei, "
               "Sum((CDbl(NyuPrice) * (CDbl(NyuSuu) - CDbl(Henkyaku))) - CDbl(NyuNebiki)) as "
               "KaneGoukei "
               "from InpTB ") +
           where_data + QStringLiteral(" GROUP BY Code, Name, NyuPrice, Unit") + Order_data;
}
