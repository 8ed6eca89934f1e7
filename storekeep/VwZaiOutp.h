#pragma once

#include "storekeep/VwQuery.h"

// Query rows: shipments of a product summed per shipping price and unit, in price order.
class VwZaiOutp : public VwQuery {
public:
    VwZaiOutp();

    ORV_VW_COLUMN(Code, 0)
    ORV_VW_COLUMN(SyuPrice, 1)
    ORV_VW_COLUMN(SuuGoukei, 2)
    ORV_VW_COLUMN(Unit, 3)
    ORV_VW_COLUMN(NebikiGoukei, 4)

    // `where_data` holds the condition with its WHERE word; the rows always come in price
    // order, so `Order_data` is not used. Always replaces.
    DBResult SelectTB(const QString& where_data = QString(), const QString& Order_data = QString());

    // The statement as built, in the Jet dialect.
    static QString statement(const QString& where_data);
};
