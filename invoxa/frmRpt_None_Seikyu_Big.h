#pragma once

#include "invoxa/A4VoucherLayout.h"

// A4 invoice set on preprinted paper, big characters.
class frmRpt_None_Seikyu_Big : public A4VoucherLayout {
public:
    frmRpt_None_Seikyu_Big() : A4VoucherLayout(Size::Big, Paper::None, Set::Seikyu) {}
};
