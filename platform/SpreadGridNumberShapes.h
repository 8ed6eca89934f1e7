#pragma once

#include <QtGlobal>
#include <vector>

#include "platform/SpreadGridDecimal.h"

// How many number cells of each shape every column holds. A shape is what decides how wide a
// number is shown: the cell's kind (decimals, separators), bold face, sign and count of whole
// digits. A column is then sized to its widest number by measuring each shape once, not
// every cell, and shrinks back when its widest numbers go. In a column of texts shown whole
// (codes, units) the shape of a text is the width the grid measured it at, so the column
// follows its widest text the same way.
class SpreadGridNumberShapes {
public:
    struct Shape {
        int format = 0;  // the model's kind id
        bool bold = false;
        bool negative = false;
        int wholeDigits = 0;
    };
    struct Count {
        quint64 key;
        int cells;
    };

    // 0 is no shape: an empty cell. Bits from the lowest: whole digits + 1 (32), sign, bold,
    // then the kind.
    static quint64 keyOf(int format, bool bold, SpreadGridDecimal::Shape s) {
        return (quint64(quint32(s.wholeDigits)) + 1) | (quint64(s.negative) << kSignBit) |
               (quint64(bold) << kBoldBit) | (quint64(quint32(format)) << kFormatShift);
    }
    static Shape shapeOf(quint64 key);
    static quint64 textKeyOf(int px) { return kTextBit | (quint64(quint32(px < 0 ? 0 : px)) + 1); }
    static bool isText(quint64 key) { return (key & kTextBit) != 0; }
    static int textPx(quint64 key) { return int(quint32(key & 0xFFFFFFFFu) - 1); }

    void setCols(int cols);  // columns count from 1; new columns hold no number
    void clearColumn(int col);
    bool holdsAny(int col) const;
    const std::vector<Count>& counts(int col) const { return m_cols.at(size_t(col)); }

    // One cell more or fewer of shape `key` in `col`; true when the column's set of shapes
    // changed, the only time its width may have to change.
    // Inline: a fill adds one count per number it writes.
    bool add(int col, quint64 key) {
        if (key == 0) return false;
        for (Count& c : m_cols[size_t(col)]) {
            if (c.key == key) {
                ++c.cells;
                return false;
            }
        }
        m_cols[size_t(col)].push_back({key, 1});
        return true;
    }
    bool remove(int col, quint64 key);

private:
    static constexpr int kSignBit = 32;
    static constexpr int kBoldBit = 33;
    static constexpr int kFormatShift = 34;
    static constexpr quint64 kTextBit = quint64(1) << 63;

    std::vector<std::vector<Count>> m_cols;  // index 0 unused
};
