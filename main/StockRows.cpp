/*
 * Turns the stock view buffer of DBCtl into grid rows: one product row per record, and in the
 * detail view a breakdown below it built from that product's receipt and shipment views. It also
 * builds the SQL tails for stock searches and sorts normal-view rows for header clicks. Figures
 * are DecimalQty values read from stored text by storedNumber and placed by cell number: 3
 * quantity, 4 and 5 prices, 6 discount, 7 amount, 8 unit. receipts must run before shipments,
 * because shipments derive consumption from the received total.
 */
#include "main/StockRows.h"

#include <algorithm>

#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"
#include "storekeep/WhereCode.h"

namespace {

using Ink = GridRowData::Ink;

// An amount beyond the number cells' range is not shown.
void setAmount(GridRowData& row, const DecimalQty& v) {
    // An out-of-range amount leaves cell 7 unset rather than showing a clipped figure.
    if (v > GridRowData::numberLimit() || v < -GridRowData::numberLimit()) return;
    row.setSignedNumber(7, v);
}

GridRowData line(const QString& label) {
    GridRowData row(StockRows::Cols);
    row.setText(2, label);
    return row;
}

// A line for a product without movements of its kind: quantity, discount and amount 0 at the
// product's own price in column `priceCol`.
GridRowData noMovementLine(const QString& label, int priceCol, const QString& price,
                           const QString& unit) {
    GridRowData row = line(label);
    row.setNumber(3, DecimalQty());
    row.setNumber(priceCol, storedNumber(price));
    row.setNumber(6, DecimalQty());
    row.setNumber(7, DecimalQty());
    row.setText(8, unit);
    return row;
}

struct Group {
    QString price, unit;
    DecimalQty quantity, discount;
};

GridRowData groupLine(const QString& label, int priceCol, const Group& g) {
    GridRowData row = line(label);
    const DecimalQty price = storedNumber(g.price);
    row.setSignedNumber(3, g.quantity);
    row.setNumber(priceCol, price);
    row.setNumber(6, g.discount);
    setAmount(row, price * g.quantity - g.discount);
    row.setText(8, g.unit);
    return row;
}

// Lines of consecutive records of equal price and unit; adds up quantity, discount and
// amount over all of them.
template <class View, class Fields>
void groupLines(const View& v, const QString& label, int priceCol, Fields fields,
                std::vector<GridRowData>& out, DecimalQty& q, DecimalQty& dt, DecimalQty& a) {
    Group g;
    // Only neighbouring records merge. Example: prices 100, 100, 120 at one unit give two lines,
    // and a later 100 starts a third.
    for (int j = 1; j <= v.Kensu(); ++j) {
        const auto [price, quantity, discount] = fields(v, j);
        if (j == 1) {
            g = {price, v.rec_Unit(j), {}, {}};
        } else if (price != g.price || v.rec_Unit(j) != g.unit) {
            out.push_back(groupLine(label, priceCol, g));
            g = {price, v.rec_Unit(j), {}, {}};
        }
        g.quantity = g.quantity + quantity;
        g.discount = g.discount + discount;
        q = q + quantity;
        dt = dt + discount;
        // The running amount is summed record by record, while groupLine recomputes each line's
        // amount from its group's totals.
        a = a + storedNumber(price) * quantity - discount;
    }
    // The last group is written after the loop. Callers reach this only when the query returned
    // rows, so g has been set.
    out.push_back(groupLine(label, priceCol, g));
}

GridRowData figureLine(const QString& label, const DecimalQty& qty, const QString& price,
                       const DecimalQty& amount, const QString& unit) {
    GridRowData row = line(label);
    row.setSignedNumber(3, qty);
    // A null price leaves cell 4 out; closingLines passes one for its total line.
    if (!price.isNull()) row.setNumber(4, storedNumber(price));
    setAmount(row, amount);
    row.setText(8, unit);
    return row;
}

}  // namespace

QString StockRows::where(const QString& text, bool lowOnly, bool withZero) {
    QString t =
        QStringLiteral("Where ZaikoTB.Code Like ") + SqlText::literal(text) + QStringLiteral(" ");
    // Zero stock is excluded by comparing the stored text with '0'.
    if (!withZero) t += QStringLiteral(" And ZaikoSuu <> '0' ");
    // Cdbl turns both stored texts into numbers, so the minimum is compared numerically.
    if (lowOnly) t += QStringLiteral(" And Cdbl(Master.Stock) > Cdbl(ZaikoTB.ZaikoSuu) ");
    return t;
}

QString StockRows::tail(const QString& text, bool lowOnly, bool withZero) {
    return where(text, lowOnly, withZero) + QStringLiteral(" Order by ZaikoTB.code");
}

QString StockRows::joinedWhere(const QString& text, bool lowOnly, bool withZero) {
    return QStringLiteral("INNER JOIN Master ON ZaikoTB.Code = Master.Code ") +
           where(text, lowOnly, withZero);
}

GridRowData StockRows::productRow(const VwZaiko& v, int n) {
    GridRowData row(Cols);
    row.setText(1, v.rec_Code(n));
    row.setText(2, v.rec_Name(n));
    const DecimalQty stock = storedNumber(v.rec_ZaikoSuu(n));
    const DecimalQty minimum = storedNumber(v.rec_Stock(n));
    const DecimalQty one = DecimalQty::fromInt(1);
    // Ink is black at or above the minimum; below it, red under 1 and purple otherwise. Example:
    // with minimum 5, stock 0 is red, 3 purple and 5 black.
    row.setNumber(3, stock, stock >= minimum ? Ink::Black : (stock < one ? Ink::Red : Ink::Purple));
    row.setNumber(4, storedNumber(v.rec_NyuPrice(n)));
    row.setNumber(5, storedNumber(v.rec_SyuPrice(n)));
    row.setText(8, v.rec_Unit(n));
    row.setNumber(9, minimum);
    // The hidden key column holds n, the record's number in the view buffer.
    row.setText(KeyCol, QString::number(n));
    return row;
}

namespace {

struct Sums {
    DecimalQty quantity, discount, amount;
};

// The lines of one half's movements (one per price and unit, or the zero line at the
// product's own price); nullopt when the query failed, so the half is left out.
template <class View, class Fields>
std::optional<Sums> movementLines(View& v, const QString& code, const QString& label, int priceCol,
                                  const QString& ownPrice, const QString& unit, Fields fields,
                                  std::vector<GridRowData>& out) {
    const DBResult r = v.SelectTB(whereCode(code));
    Sums s;
    // 0 records give the zero line at the product's own price, a positive count gives grouped
    // lines, and a failed read gives none.
    if (r == 0)
        out.push_back(noMovementLine(label, priceCol, ownPrice, unit));
    else if (r > 0)
        groupLines(v, label, priceCol, fields, out, s.quantity, s.discount, s.amount);
    // The view is cleared in every case, before a failure is returned.
    v.DataClear();
    if (r < 0) return std::nullopt;
    return s;
}

// A half's closing lines: its figure at the product's receiving price, and the total.
void closingLines(const QString& label, const DecimalQty& qty, const QString& price,
                  const QString& sumLabel, const Sums& s, const QString& unit,
                  std::vector<GridRowData>& out) {
    const DecimalQty p = storedNumber(price);
    // The figure line is priced at the receiving price. The total line has no price and adds the
    // movements' quantity, amount and discount to it.
    out.push_back(figureLine(label, qty, price, qty * p, unit));
    GridRowData sum = figureLine(sumLabel, qty + s.quantity, QString(), qty * p + s.amount, unit);
    sum.setNumber(6, s.discount);
    out.push_back(std::move(sum));
}

}  // namespace

void StockRows::receipts(DBCtl& db, int n, const Labels& labels, std::vector<GridRowData>& out,
                         DecimalQty& total) {
    const VwZaiko& z = db.ViewZaiko();
    total = DecimalQty();
    const auto s = movementLines(
        db.ViewZaiInp(), z.rec_Code(n), QStringLiteral("　① ") + labels.receiving, 4,
        z.rec_NyuPrice(n), z.rec_Unit(n),
        [](const VwZaiInp& w, int j) {
            return std::tuple{w.rec_NyuPrice(j),
                              storedNumber(w.rec_SuuGoukei(j)) - storedNumber(w.rec_HenGoukei(j)),
                              storedNumber(w.rec_NebikiGoukei(j))};
        },
        out);
    // When the query fails, total stays 0 and the carry-over lines are left out.
    if (!s) return;
    const DecimalQty k = storedNumber(z.rec_KuriSuu(n));
    closingLines(QStringLiteral("　② 履歴繰越"), k, z.rec_NyuPrice(n),
                 QStringLiteral("　合計 （ ①＋② ）"), *s, z.rec_Unit(n), out);
    // The carried-over quantity plus the received quantity, handed on to shipments.
    total = k + s->quantity;
}

void StockRows::shipments(DBCtl& db, int n, const Labels& labels, const DecimalQty& total,
                          std::vector<GridRowData>& out) {
    const VwZaiko& z = db.ViewZaiko();
    const auto s = movementLines(
        db.ViewZaiOutp(), z.rec_Code(n), QStringLiteral("　③ ") + labels.shipping, 5,
        z.rec_SyuPrice(n), z.rec_Unit(n),
        [](const VwZaiOutp& w, int j) {
            return std::tuple{w.rec_SyuPrice(j), storedNumber(w.rec_SuuGoukei(j)),
                              storedNumber(w.rec_NebikiGoukei(j))};
        },
        out);
    if (!s) return;
    // Consumption is what was received but neither shipped nor still in stock. Example: total 100,
    // stock 30 and shipped 50 give 20, priced at the receiving price.
    const DecimalQty c = total - storedNumber(z.rec_ZaikoSuu(n)) - s->quantity;
    closingLines(QStringLiteral("　④ ") + labels.components + QStringLiteral("消費"), c,
                 z.rec_NyuPrice(n), QStringLiteral("　合計 （ ③＋④ ）"), *s, z.rec_Unit(n), out);
}

std::vector<GridRowData> StockRows::breakdown(DBCtl& db, int n, const Labels& labels) {
    std::vector<GridRowData> out;
    DecimalQty total;
    // Order matters: receipts sets total, which shipments reads.
    receipts(db, n, labels, out, total);
    shipments(db, n, labels, total, out);
    return out;
}

std::vector<GridRowData> StockRows::productBlock(DBCtl& db, int n, bool detail,
                                                 const Labels& labels) {
    std::vector<GridRowData> out{productRow(db.ViewZaiko(), n)};
    if (detail) {
        // The product row is painted yellow, as NormalRowColour paints product rows in the detail
        // view.
        out.front().back = QColor(255, 255, 0);
        std::vector<GridRowData> lines = breakdown(db, n, labels);
        std::move(lines.begin(), lines.end(), std::back_inserter(out));
    }
    return out;
}

std::vector<GridRowData> StockRows::allRows(DBCtl& db, bool detail, const Labels& labels,
                                            const std::function<void(int)>& progress) {
    std::vector<GridRowData> out;
    const int n = db.ViewZaiko().Kensu();
    // Eight rows per product is an estimate; the vector grows past it when needed.
    out.reserve(static_cast<size_t>(n) * (detail ? 8 : 1));
    for (int i = 1; i <= n; ++i) {
        if (detail) {
            std::vector<GridRowData> block = productBlock(db, i, true, labels);
            std::move(block.begin(), block.end(), std::back_inserter(out));
        } else {
            out.push_back(productRow(db.ViewZaiko(), i));
        }
        // Progress is reported once per product, not once per written row.
        if (progress) progress(i);
    }
    return out;
}

bool StockRows::sortNormal(std::vector<GridRowData>& rows, int col) {
    if (!sortable(col)) return false;
    // Code, name and unit sort ascending; the figure columns sort descending. Ties fall back to
    // code, then name, and stable_sort keeps rows equal in all three in their order. Example: by
    // column 3, stock 50 comes above 20.
    const bool up = col == 1 || col == 2 || col == 8;
    const auto cmp = &GridRowData::compare;
    std::stable_sort(rows.begin(), rows.end(), [&](const GridRowData& a, const GridRowData& b) {
        int c = cmp(a, b, col);
        if (c != 0) return up ? c < 0 : c > 0;
        c = cmp(a, b, 1);
        if (c != 0) return c < 0;
        return cmp(a, b, 2) < 0;
    });
    return true;
}
