#pragma once

#include "invoxa/A4VoucherLayout.h"

// A4 invoice set on plain paper, big characters: two address lines and one bank line a copy.
class frmRpt_Line_Seikyu_Big : public A4VoucherLayout {
public:
    frmRpt_Line_Seikyu_Big() : A4VoucherLayout(Size::Big, Paper::Line, Set::Seikyu) {}
};
