#pragma once

#include "invoxa/DotVoucherLayout.h"

// Continuous form for dot printers, small characters: three address lines, two bank lines, a sender
// block that closes up.
class frmRpt_Dot_Small : public DotVoucherLayout {
public:
    frmRpt_Dot_Small() : DotVoucherLayout(Size::Small) {}
};
