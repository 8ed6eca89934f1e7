#include "main/VoucherHandoff.h"

#include "settings/printcfg/c_RptIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/WhereCode.h"

namespace {

// Shipping-list columns of the eight fields.
constexpr int CodeCol = 8, NameCol = 2, PriceCol = 4, QtyCol = 5, UnitCol = 12, DiscountCol = 6,
              AmountCol = 7, RemarksCol = 13, GoodReturnCol = 10, BadReturnCol = 11;

QString field(const GridRowData& row, int col) {
    const auto& v = row.number(col);
    return v ? v->toText() : row.text(col);
}

QString netQuantity(const GridRowData& row) {
    const auto& q = row.number(QtyCol);
    if (!q) return row.text(QtyCol);
    DecimalQty net = *q;
    for (int c : {GoodReturnCol, BadReturnCol})
        if (const auto& r = row.number(c)) net = net - *r;
    return net.toText();
}

}  // namespace

QList<QStringList> VoucherHandoff::lines(const std::vector<GridRowData>& rows,
                                         const QStringList& titles) {
    QList<QStringList> out;
    out.reserve(static_cast<qsizetype>(rows.size()) + 1);
    out.append({titles.value(CodeCol), titles.value(NameCol), titles.value(PriceCol),
                titles.value(QtyCol), titles.value(UnitCol), titles.value(DiscountCol),
                QStringLiteral("合計(税込)"), titles.value(RemarksCol)});
    for (const GridRowData& row : rows)
        out.append({row.text(CodeCol), row.text(NameCol), field(row, PriceCol), netQuantity(row),
                    row.text(UnitCol), field(row, DiscountCol), field(row, AmountCol),
                    row.text(RemarksCol)});
    return out;
}

void VoucherHandoff::writeCustomer(DBCtl& db, c_RptIniFileIO& ini, const QString& code,
                                   const QString& staff) {
    const bool changed = ini.YouCode() != code;
    ini.setYouCode(code);
    TBKokyaku& t = db.TblKokyaku_w();
    const DBResult n = t.SelectTB(whereCode(code));
    const bool found = n > 0;
    ini.setYouCompany(found ? t.rec_Name(n) : QString());
    ini.setYouPos(found ? t.rec_Zip(n) : QString());
    ini.setYouAddress(found ? t.rec_Address(n) : QString());
    ini.setYouTel(found ? t.rec_Tel(n) : QString());
    ini.setYouFax(found ? t.rec_Fax(n) : QString());
    t.DataClear();
    if (changed) ini.setYouTan(QString());
    ini.setMyTan(staff);
}
