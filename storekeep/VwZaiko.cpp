/*
 * Reads each stock row of ZaikoTB joined with its Master product. The constructor names the eight
 * buffer columns, and SelectTB runs the join, replacing the buffer or adding to it.
 */
#include "storekeep/VwZaiko.h"

VwZaiko::VwZaiko()
    : VwQuery({QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("NyuPrice"),
               QStringLiteral("ZaikoSuu"), QStringLiteral("KuriSuu"), QStringLiteral("SyuPrice"),
               QStringLiteral("Unit"), QStringLiteral("Stock")}) {}

DBResult VwZaiko::SelectTB(const QString& where_data, const QString& Tuika_Flg) {
    // Only the exact text "1" appends; an empty or any other flag replaces.
    return selectRows(statement(where_data), Tuika_Flg == QLatin1String("1"));
}

QString VwZaiko::statement(const QString& where_data) {
    return QStringLiteral(
               "SELECT ZaikoTB.Code, Master.Name, Master.NyuPrice, ZaikoTB.KuriSuu,"
               "Master.SyuPrice, Master.Unit, Master.Stock, ZaikoTB.ZaikoSuu "
               "from ZaikoTB INNER JOIN Master ON ZaikoTB.Code = Master.Code ") +
           where_data;
}
