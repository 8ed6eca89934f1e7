#pragma once

#include "invoxa/A4VoucherLayout.h"

// A4 delivery set on plain paper, big characters.
class frmRpt_Line_Nouhin_Big : public A4VoucherLayout {
public:
    frmRpt_Line_Nouhin_Big() : A4VoucherLayout(Size::Big, Paper::Line, Set::Nouhin) {}
};
