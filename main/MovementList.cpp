/*
 * Builds the rows of the receiving or shipping list from the DBCtl buffers. tail composes the
 * WHERE clause, and loadSummary or loadDetail fills a buffer with it. summaryRows or detailRows
 * then turn that buffer into GridRowData rows, each keeping its 1-based buffer record in
 * recordCol(). Detail rows pass through regroup, which inserts a yellow subtotal row after each
 * run of equal values in the grouping column and ends with a green total row. The sorts drop those
 * sum rows, reorder with stable multi-key comparisons and, for details, regroup by the sorted
 * column.
 */
#include "main/MovementList.h"

#include <algorithm>

#include "storekeep/DBCtl.h"
#include "storekeep/SqlText.h"

namespace {

// tail compares the filter label with this text to select every code.
const QString& allEntry() {
    static const QString s = QStringLiteral("（すべて）");
    return s;
}

// A label holding * or ? counts as a pattern, so tail matches the code with Like instead of
// equality.
bool hasWildcard(const QString& s) {
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

// Splits YYYYMMDD into YYYY/MM/DD, e.g. 12345678 becomes 1234/56/78.
QString slashDate(const QString& d) {
    return d.left(4) + QLatin1Char('/') + d.mid(4, 2) + QLatin1Char('/') + d.mid(6, 2);
}

// Summary figures beyond the number cells' range stay empty.
void setSummaryNumber(GridRowData& row, int col, const QString& stored, bool signedInk) {
    // The figure is kept only when strictly below numberLimit; otherwise the cell stays unset, and
    // addSums later skips it.
    const DecimalQty v = storedNumber(stored);
    if (!(v < GridRowData::numberLimit())) return;
    if (signedInk)
        row.setSignedNumber(col, v);
    else
        row.setNumber(col, v);
}

// One sort level: the column compared and its direction.
struct SortKey {
    int col;
    bool ascending;
};

void sortRows(std::vector<GridRowData>& rows, const std::vector<SortKey>& keys) {
    // The first key with a nonzero compare decides, and descending keys invert it; a full tie
    // returns false, so the stable sort keeps the incoming order among equal rows.
    std::stable_sort(rows.begin(), rows.end(), [&](const GridRowData& a, const GridRowData& b) {
        for (const SortKey& k : keys) {
            const int c = GridRowData::compare(a, b, k.col);
            if (c != 0) return k.ascending ? c < 0 : c > 0;
        }
        return false;
    });
}

}  // namespace

// isSumRow recognises subtotal and total rows only by these texts in column 1, so changing them
// changes which rows sorts and regroup drop.
const QString& MovementList::SubtotalLabel() {
    static const QString s = QStringLiteral("　　小計");
    return s;
}

const QString& MovementList::TotalLabel() {
    static const QString s = QStringLiteral("　　合計");
    return s;
}

const QString& MovementList::AllPartners() {
    static const QString s = QStringLiteral("          －");
    return s;
}

const QString& MovementList::AllStaff() {
    static const QString s = QStringLiteral("       －");
    return s;
}

// Index k of every sums vector refers to column summedCols()[k]; shipping adds column 11 for its
// second return figure.
const std::vector<int>& MovementList::summedCols() const {
    static const std::vector<int> in{5, 6, 7, 10};
    static const std::vector<int> out{5, 6, 7, 10, 11};
    return m_shipping ? out : in;
}

// Any other column makes sortSummary return false and leaves the rows untouched.
bool MovementList::sortableSummary(int col) const {
    return col == 2 || col == 5 || col == 7 || col == 8 || col == 10 || (m_shipping && col == 11);
}

// Date, name, partner name, code and staff name of a detail row.
bool MovementList::sortableDetail(int col) {
    return col == 1 || col == 2 || col == 3 || col == 8 || col == 9;
}

// The date column switches between SyuDate and NyuDate, and both bounds are inclusive.
QString MovementList::tail(const Filter& f) const {
    const QString date = m_shipping ? QStringLiteral("SyuDate") : QStringLiteral("NyuDate");
    QString t = QStringLiteral("WHERE ") + date + QStringLiteral(" >= ") +
                SqlText::literal(f.from) + QStringLiteral("  AND ") + date +
                QStringLiteral(" <= ") + SqlText::literal(f.to);
    // A wildcard label wins first and matches f.code with Like; the all-products entry adds a Like
    // that selects every code; any other label selects its exact code.
    if (hasWildcard(f.label))
        t += QStringLiteral(" AND Code Like ") + SqlText::literal(f.code);
    else if (f.label == allEntry())
        t += QStringLiteral(" AND Code Like '*'");
    else
        t += QStringLiteral(" AND Code = ") + SqlText::literal(f.code);
    // An unset optional adds no condition, so every partner or staff member matches.
    if (f.partner)
        t += (m_shipping ? QStringLiteral(" AND Syusakicd = ")
                         : QStringLiteral(" AND Nyusakicd = ")) +
             SqlText::literal(*f.partner);
    if (f.staff) t += QStringLiteral(" AND TanCD = ") + SqlText::literal(*f.staff);
    return t;
}

DBResult MovementList::loadSummary(DBCtl& db, const QString& tail) const {
    const QString order = QStringLiteral(" ORDER BY Name, Code");
    return m_shipping ? db.ViewIROut().SelectTB(tail, order, QString())
                      : db.ViewIRInp().SelectTB(tail, order, QString());
}

DBResult MovementList::loadDetail(DBCtl& db, const QString& tail) const {
    return m_shipping
               ? db.TblOutp_w().SelectTB(tail + QStringLiteral(" ORDER BY SyuDate, Name, Code"))
               : db.TblInp_w().SelectTB(tail + QStringLiteral(" ORDER BY NyuDate, Name, Code"));
}

// Only the buffers of this list's kind are cleared; the other kind's stay.
void MovementList::clearBuffers(DBCtl& db) const {
    if (m_shipping) {
        db.ViewIROut().DataClear();
        db.TblOutp_w().DataClear();
    } else {
        db.ViewIRInp().DataClear();
        db.TblInp_w().DataClear();
    }
}

std::vector<GridRowData> MovementList::summaryRows(DBCtl& db, const QString& partner,
                                                   const QString& staff,
                                                   const Progress& progress) const {
    std::vector<GridRowData> rows;
    // Kensu is the record count; records are addressed 1 to n.
    const int n = m_shipping ? db.ViewIROut().Kensu() : db.ViewIRInp().Kensu();
    rows.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        GridRowData row(cols());
        // An empty text stands for all and shows the dash labels.
        row.setText(3, partner.isEmpty() ? AllPartners() : partner);
        row.setText(9, staff.isEmpty() ? AllStaff() : staff);
        if (m_shipping) {
            const VwIROut& v = db.ViewIROut();
            row.setText(2, v.rec_Name(i));
            // The price goes in without the limit check that the summed figures get.
            row.setNumber(4, storedNumber(v.rec_SyuPrice(i)));
            setSummaryNumber(row, 5, v.rec_SuuGoukei(i), false);
            setSummaryNumber(row, 6, v.rec_SNebikiGoukei(i), false);
            setSummaryNumber(row, 7, v.rec_KaneGoukei(i), true);
            setSummaryNumber(row, 10, v.rec_RHenGoukei(i), false);
            setSummaryNumber(row, 11, v.rec_FHenGoukei(i), false);
            row.setText(8, v.rec_Code(i));
            row.setText(12, v.rec_Unit(i));
        } else {
            const VwIRInp& v = db.ViewIRInp();
            row.setText(2, v.rec_Name(i));
            row.setNumber(4, storedNumber(v.rec_NyuPrice(i)));
            setSummaryNumber(row, 5, v.rec_SuuGoukei(i), false);
            setSummaryNumber(row, 6, v.rec_NNebikiGoukei(i), false);
            setSummaryNumber(row, 7, v.rec_KaneGoukei(i), true);
            setSummaryNumber(row, 10, v.rec_HenGoukei(i), false);
            row.setText(8, v.rec_Code(i));
            row.setText(11, v.rec_Unit(i));
        }
        row.setText(recordCol(), QString::number(i));
        rows.push_back(std::move(row));
        // progress receives the record just done, so a caller can drive a bar up to n.
        if (progress) progress(i);
    }
    return rows;
}

std::vector<GridRowData> MovementList::detailRows(DBCtl& db, const QStringList& titles,
                                                  const Progress& progress) const {
    std::vector<GridRowData> rows;
    const int n = m_shipping ? db.TblOutp_w().Kensu() : db.TblInp_w().Kensu();
    rows.reserve(static_cast<size_t>(n) + 64);
    for (int i = 1; i <= n; ++i) {
        GridRowData row(cols());
        DecimalQty price, qty, discount, returned;
        if (m_shipping) {
            const TBOutput& t = db.TblOutp_w();
            row.setText(1, slashDate(t.rec_SyuDate(i)));
            row.setText(2, t.rec_Name(i));
            row.setText(3, t.rec_SysName(i));
            price = storedNumber(t.rec_SyuPrice(i));
            qty = storedNumber(t.rec_SyuSuu(i));
            discount = storedNumber(t.rec_SyuNebiki(i));
            const DecimalQty good = storedNumber(t.rec_RHenkyaku(i));
            const DecimalQty bad = storedNumber(t.rec_FHenkyaku(i));
            // Shipping has two return figures, columns 10 and 11; their sum reduces the amount.
            returned = good + bad;
            row.setText(8, t.rec_Code(i));
            row.setText(9, t.rec_TanName(i));
            row.setNumber(10, good);
            row.setNumber(11, bad);
            row.setText(12, t.rec_Unit(i));
            row.setText(13, t.rec_Bikou(i));
        } else {
            const TBInput& t = db.TblInp_w();
            row.setText(1, slashDate(t.rec_NyuDate(i)));
            row.setText(2, t.rec_Name(i));
            row.setText(3, t.rec_NysName(i));
            price = storedNumber(t.rec_NyuPrice(i));
            qty = storedNumber(t.rec_NyuSuu(i));
            discount = storedNumber(t.rec_NyuNebiki(i));
            returned = storedNumber(t.rec_Henkyaku(i));
            row.setText(8, t.rec_Code(i));
            row.setText(9, t.rec_TanName(i));
            row.setNumber(10, returned);
            row.setText(11, t.rec_Unit(i));
            row.setText(12, t.rec_Bikou(i));
        }
        row.setNumber(4, price);
        row.setNumber(5, qty);
        row.setNumber(6, discount);
        // Amount = price × (quantity − returns) − discount, e.g. 120 × (10 − 2) − 50 = 910.
        row.setSignedNumber(7, price * (qty - returned) - discount);
        row.setText(recordCol(), QString::number(i));
        rows.push_back(std::move(row));
        if (progress) progress(i);
    }
    // The buffer arrives in date order, so grouping by column 1 gives one subtotal per date.
    if (!rows.empty()) regroup(rows, 1, titles);
    return rows;
}

bool MovementList::sortSummary(std::vector<GridRowData>& rows, int col) const {
    if (!sortableSummary(col)) return false;
    // Name and code sort ascending and figures largest first; ties fall back to name, then code.
    const bool up = col == 2 || col == 8;
    sortRows(rows, {{col, up}, {2, true}, {8, true}});
    return true;
}

bool MovementList::sortDetail(std::vector<GridRowData>& rows, int col,
                              const QStringList& titles) const {
    if (!sortableDetail(col)) return false;
    std::erase_if(rows, isSumRow);
    std::vector<SortKey> keys{{col, true}};
    // Tie-breakers after the clicked column: date then name and code; name then code and date;
    // code then date; any other column then name, code and date.
    const std::vector<int> more = col == 1   ? std::vector<int>{2, 8}
                                  : col == 2 ? std::vector<int>{8, 1}
                                  : col == 8 ? std::vector<int>{1}
                                             : std::vector<int>{2, 8, 1};
    for (int c : more) keys.push_back({c, true});
    sortRows(rows, keys);
    // Subtotals follow runs of the sorted column, so each distinct value gets one subtotal.
    regroup(rows, col, titles);
    return true;
}

bool MovementList::isSumRow(const GridRowData& row) {
    return row.text(1) == SubtotalLabel() || row.text(1) == TotalLabel();
}

QString MovementList::groupLabel(int col, const QStringList& titles) {
    // Name and code groups share one product label. Other columns take their title from titles,
    // which is empty when col is out of range.
    if (col == 2 || col == 8) return QStringLiteral("　　（商品 計）");
    return QStringLiteral("　　（") + titles.value(col) + QStringLiteral(" 計）");
}

void MovementList::addSums(std::vector<DecimalQty>& sums, const GridRowData& row) const {
    const std::vector<int>& c = summedCols();
    // An unset number cell adds nothing to its sum.
    for (size_t k = 0; k < c.size(); ++k)
        if (const auto& v = row.number(c[k])) sums[k] = sums[k] + *v;
}

GridRowData MovementList::sumRow(const QString& label, const QString& group,
                                 const std::vector<DecimalQty>& sums, const QColor& back) const {
    GridRowData row(cols());
    row.setText(1, label);
    row.setText(2, group);
    const std::vector<int>& c = summedCols();
    for (size_t k = 0; k < c.size(); ++k) {
        // The amount, column 7, is the only summed column written signed.
        if (c[k] == 7)
            row.setSignedNumber(7, sums[k]);
        else
            row.setNumber(c[k], sums[k]);
    }
    row.back = back;
    return row;
}

void MovementList::regroup(std::vector<GridRowData>& rows, int col,
                           const QStringList& titles) const {
    std::erase_if(rows, isSumRow);
    // With no data rows, neither subtotals nor a total are added.
    if (rows.empty()) return;
    const QString label = groupLabel(col, titles);
    const size_t k = summedCols().size();
    std::vector<DecimalQty> group(k), grand(k);
    std::vector<GridRowData> out;
    out.reserve(rows.size() + rows.size() / 4 + 2);
    // Emits the running subtotal, folds it into the grand total and resets the group, so the total
    // always equals the sum of the subtotals.
    auto closeGroup = [&] {
        out.push_back(sumRow(SubtotalLabel(), label, group, SubtotalBack()));
        for (size_t i = 0; i < k; ++i) grand[i] = grand[i] + group[i];
        group.assign(k, DecimalQty());
    };
    // Seeding with the first row's value keeps an empty subtotal from appearing before it. Values
    // A, A, B give A, A, subtotal, B, subtotal, total.
    QString previous = rows.front().text(col);
    for (size_t r = 0; r < rows.size(); ++r) {
        // Groups are runs of equal text, so equal values that are not adjacent form separate
        // groups.
        if (rows[r].text(col) != previous) {
            closeGroup();
            previous = rows[r].text(col);
        }
        addSums(group, rows[r]);
        // Each data row is reset to white, whatever background it had.
        rows[r].back = QColor(255, 255, 255);
        out.push_back(std::move(rows[r]));
    }
    // Closes the last group after the loop, then appends the total row with an empty group label.
    closeGroup();
    out.push_back(sumRow(TotalLabel(), QString(), grand, TotalBack()));
    rows = std::move(out);
}
