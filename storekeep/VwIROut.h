#pragma once

#include "storekeep/VwQuery.h"

// Query rows: shipments summed per product code, name, shipping price and unit.
class VwIROut : public VwQuery {
public:
    VwIROut();

    ORV_VW_COLUMN(Code, 0)
    ORV_VW_COLUMN(Name, 1)
    ORV_VW_COLUMN(SyuPrice, 2)
    ORV_VW_COLUMN(Unit, 3)
    ORV_VW_COLUMN(SNebikiGoukei, 4)
    ORV_VW_COLUMN(RHenGoukei, 5)
    ORV_VW_COLUMN(FHenGoukei, 6)
    ORV_VW_COLUMN(KaneGoukei, 7)
    ORV_VW_COLUMN(SuuGoukei, 8)

    // `where_data` holds the condition with its WHERE word, `Order_data` the order words; the
    // grouping stands between them. Tuika_Flg "1" appends.
    DBResult SelectTB(const QString& where_data = QString(), const QString& Order_data = QString(),
                      const QString& Tuika_Flg = QString());

    // The statement as built, in the Jet dialect.
    static QString statement(const QString& where_data, const QString& Order_data);
};
