#pragma once

#include "invoxa/A4VoucherLayout.h"

// A4 invoice set on preprinted paper, small characters: only the values, on the sheet's fields.
class frmRpt_None_Seikyu_Small : public A4VoucherLayout {
public:
    frmRpt_None_Seikyu_Small() : A4VoucherLayout(Size::Small, Paper::None, Set::Seikyu) {}
};
