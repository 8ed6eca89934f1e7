#pragma once

#include "invoxa/A4VoucherLayout.h"

// A4 invoice set on plain paper, small characters: the invoice above, the delivery-note copy
// below, each with three address lines and two bank lines. The reference of the family.
class frmRpt_Line_Seikyu_Small : public A4VoucherLayout {
public:
    frmRpt_Line_Seikyu_Small() : A4VoucherLayout(Size::Small, Paper::Line, Set::Seikyu) {}
};
