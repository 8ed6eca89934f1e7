/*
 * Each per-column vector holds cols + 1 entries so that index c is grid column c. Index 0 is never
 * used by cols().
 */
#include "main/GridRowData.h"

GridRowData::GridRowData(int cols)
    : m_text(static_cast<size_t>(cols) + 1),
      m_number(static_cast<size_t>(cols) + 1),
      m_ink(static_cast<size_t>(cols) + 1, Ink::Default) {}

void GridRowData::setText(int col, const QString& text) {
    m_text[static_cast<size_t>(col)] = text;
    // Drops any earlier number so the cell now sorts as text.
    m_number[static_cast<size_t>(col)].reset();
}

void GridRowData::setNumber(int col, const DecimalQty& value, Ink ink) {
    // The shown text is made from the exact value, so the two always agree.
    m_text[static_cast<size_t>(col)] = value.toAmount();
    m_number[static_cast<size_t>(col)] = value;
    m_ink[static_cast<size_t>(col)] = ink;
}

void GridRowData::setSignedNumber(int col, const DecimalQty& value) {
    setNumber(col, value, value.isNegative() ? Ink::Red : Ink::Black);
}

DecimalQty storedNumber(const QString& text) {
    return DecimalQty::parse(text).value_or(DecimalQty());
}

int GridRowData::compare(const GridRowData& a, const GridRowData& b, int col) {
    const auto& na = a.number(col);
    const auto& nb = b.number(col);
    if (na && nb) {
        const auto o = *na <=> *nb;
        return o < 0 ? -1 : (o > 0 ? 1 : 0);
    }
    // Only one row has a number, and that row sorts after the other. So an empty number cell comes
    // first when sorting ascending.
    if (na || nb) return na ? 1 : -1;
    return a.text(col).compare(b.text(col));
}

const DecimalQty& GridRowData::numberLimit() {
    static const DecimalQty v = DecimalQty::parse(QStringLiteral("99999999999999")).value();
    return v;
}
