#pragma once

#include "storekeep/VwQuery.h"

// Query rows: receipts summed per product code, name, receiving price and unit.
class VwIRInp : public VwQuery {
public:
    VwIRInp();

    ORV_VW_COLUMN(Code, 0)
    ORV_VW_COLUMN(Name, 1)
    ORV_VW_COLUMN(NyuPrice, 2)
    ORV_VW_COLUMN(Unit, 3)
    ORV_VW_COLUMN(KaneGoukei, 4)
    ORV_VW_COLUMN(NNebikiGoukei, 5)
    ORV_VW_COLUMN(HenGoukei, 6)
    ORV_VW_COLUMN(SuuGoukei, 7)

    // `where_data` holds the condition with its WHERE word, `Order_data` the order words; the
    // grouping stands between them. Tuika_Flg "1" appends.
    DBResult SelectTB(const QString& where_data = QString(), const QString& Order_data = QString(),
                      const QString& Tuika_Flg = QString());

    // The statement as built, in the Jet dialect.
    static QString statement(const QString& where_data, const QString& Order_data);
};
