#pragma once

#include "storekeep/VwQuery.h"

// Query rows: stock of each product with its product data.
class VwZaiko : public VwQuery {
public:
    VwZaiko();

    ORV_VW_COLUMN(Code, 0)
    ORV_VW_COLUMN(Name, 1)
    ORV_VW_COLUMN(NyuPrice, 2)
    ORV_VW_COLUMN(ZaikoSuu, 3)
    ORV_VW_COLUMN(KuriSuu, 4)
    ORV_VW_COLUMN(SyuPrice, 5)
    ORV_VW_COLUMN(Unit, 6)
    ORV_VW_COLUMN(Stock, 7)

    // The stock rows joined with their products; `where_data` brings the caller's condition
    // and order. Tuika_Flg "1" appends.
    DBResult SelectTB(const QString& where_data = QString(), const QString& Tuika_Flg = QString());

    // The statement as built, in the Jet dialect.
    static QString statement(const QString& where_data);
};
