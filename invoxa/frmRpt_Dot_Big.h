#pragma once

#include "invoxa/DotVoucherLayout.h"

// Continuous form for dot printers, big characters: two address lines, one bank line.
class frmRpt_Dot_Big : public DotVoucherLayout {
public:
    frmRpt_Dot_Big() : DotVoucherLayout(Size::Big) {}
};
