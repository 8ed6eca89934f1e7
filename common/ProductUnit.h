#pragma once

#include "platform/SpreadGrid.h"

// A product's unit ("個", "ケース"): text of at most kMaxChars characters, as the products page
// takes it. Every grid that lists units shows them whole.
namespace ProductUnit {

constexpr int kMaxChars = 6;

// Column `col` of `grid` lists units: it leaves room for the longest a product may have, in
// full-width characters, and widens to a longer unit stored or handed over by another program,
// which it keeps whole; what the user types keeps the column's own limit.
inline void ShowWhole(SpreadGrid& grid, int col) {
    grid.setColWhole(col, kMaxChars, SpreadGrid::Widest::FullWidth);
    grid.setColLimitsTypingOnly(col);
}

}  // namespace ProductUnit
