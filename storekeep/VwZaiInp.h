#pragma once

#include "storekeep/VwQuery.h"

// Query rows: receipts of a product summed per receiving price and unit, in price order.
class VwZaiInp : public VwQuery {
public:
    VwZaiInp();

    ORV_VW_COLUMN(Code, 0)
    ORV_VW_COLUMN(NyuPrice, 1)
    ORV_VW_COLUMN(SuuGoukei, 2)
    ORV_VW_COLUMN(Unit, 3)
    ORV_VW_COLUMN(NebikiGoukei, 4)
    ORV_VW_COLUMN(HenGoukei, 5)

    // `where_data` holds the condition with its WHERE word; the rows always come in price
    // order, so `Order_data` is not used. Always replaces.
    DBResult SelectTB(const QString& where_data = QString(), const QString& Order_data = QString());

    // The statement as built, in the Jet dialect.
    static QString statement(const QString& where_data);
};
