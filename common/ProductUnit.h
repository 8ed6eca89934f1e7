#pragma once

#include "platform/SpreadGrid.h"

// A product's unit ("個", "ケース"): text of at most kMaxChars characters, as the products page
// takes it. Every grid that lists units shows them whole.
namespace ProductUnit {

constexpr int kMaxChars = 6;

// Column `col` of `grid` lists units: it leaves room for `leastChars` full-width characters (the
// longest unit a product may have, unless the cell takes fewer typed) and widens to a longer unit
// stored or handed over by another program, which it keeps whole; what the user types keeps the
// column's own limit.
inline void ShowWhole(SpreadGrid& grid, int col, int leastChars = kMaxChars) {
    grid.setColWhole(col, leastChars, SpreadGrid::Widest::FullWidth);
    grid.setColLimitsTypingOnly(col);
}

}  // namespace ProductUnit
