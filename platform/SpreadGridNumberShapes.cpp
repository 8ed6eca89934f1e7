/*
 * Counts, per column, how many cells hold each shape key, and reports a change only when a key
 * enters or leaves a column's list, so callers resize the column just then.
 */
#include "platform/SpreadGridNumberShapes.h"

#include <algorithm>

SpreadGridNumberShapes::Shape SpreadGridNumberShapes::shapeOf(quint64 key) {
    // Reverses keyOf: the low 32 bits hold whole digits plus one (4 there gives 3 digits), bit 32
    // the sign, bit 33 bold, and the bits above the kind.
    return Shape{int(key >> kFormatShift), bool((key >> kBoldBit) & 1), bool((key >> kSignBit) & 1),
                 int(quint32(key & 0xFFFFFFFFu) - 1)};
}

void SpreadGridNumberShapes::setCols(int cols) { m_cols.resize(size_t(std::max(0, cols)) + 1); }

void SpreadGridNumberShapes::clearColumn(int col) { m_cols.at(size_t(col)).clear(); }

bool SpreadGridNumberShapes::holdsAny(int col) const {
    return col >= 1 && size_t(col) < m_cols.size() && !m_cols[size_t(col)].empty();
}

bool SpreadGridNumberShapes::remove(int col, quint64 key) {
    if (key == 0) return false;
    std::vector<Count>& counts = m_cols.at(size_t(col));
    const auto it =
        std::find_if(counts.begin(), counts.end(), [key](const Count& c) { return c.key == key; });
    if (it == counts.end()) return false;
    // Other cells still share this key, so the column's set of shapes is unchanged.
    if (--it->cells > 0) return false;
    counts.erase(it);
    return true;
}
