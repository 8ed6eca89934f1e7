#pragma once

#include "invoxa/A4VoucherLayout.h"

// A4 delivery set on preprinted paper, big characters.
class frmRpt_None_Nouhin_Big : public A4VoucherLayout {
public:
    frmRpt_None_Nouhin_Big() : A4VoucherLayout(Size::Big, Paper::None, Set::Nouhin) {}
};
