#pragma once

#include "invoxa/A4VoucherLayout.h"

// A4 delivery set on preprinted paper, small characters.
class frmRpt_None_Nouhin_Small : public A4VoucherLayout {
public:
    frmRpt_None_Nouhin_Small() : A4VoucherLayout(Size::Small, Paper::None, Set::Nouhin) {}
};
