/*
 * Builds and runs the grouped shipment summary over OutTB and loads its rows into VwQuery; the
 * field names given to VwQuery follow the header's indexes, not the order of the SELECT list.
 */
#include "storekeep/VwIROut.h"

VwIROut::VwIROut()
    : VwQuery({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("SyuPrice"),
               QStringLiteral("Unit"), QStringLiteral("SNebikiGoukei"),
               QStringLiteral("RHenGoukei"), QStringLiteral("FHenGoukei"),
               QStringLiteral("KaneGoukei"), QStringLiteral("SuuGoukei")}) {}

DBResult VwIROut::SelectTB(const QString& where_data, const QString& Order_data,
                           const QString& Tuika_Flg) {
    return selectRows(statement(where_data, Order_data), Tuika_Flg == QLatin1String("1"));
}

QString VwIROut::statement(const QString& where_data, const QString& Order_data) {
    // KaneGoukei subtracts both return columns: SyuPrice 200, SyuSuu 10, RHenkyaku 1, FHenkyaku 2
    // and SyuNebiki 50 give 200 × 7 − 50 = 1350. Order_data follows the grouping with no blank
    // added.
    return QStringLiteral(
               "SELECT  DISTINCTROW(Name), Code, SyuPrice, Unit, Sum(CDbl(SyuNebiki)) as "
               "SNebikiGoukei, "
               "Sum(CDbl(RHenkyaku)) as RHenGoukei, Sum(CDbl(FHenkyaku)) as FHenGoukei, "
               "Sum(CDbl(SyuSuu)) as SuuGoukei, "
               "Sum((CDbl(SyuPrice) * (CDbl(SyuSuu) - CDbl(RHenkyaku) - CDbl(FHenkyaku))) - "
               "CDbl(SyuNebiki)) as KaneGoukei from OutTB ") +
           where_data + QStringLiteral(" GROUP BY Code, Name, SyuPrice, Unit") + Order_data;
}
