#pragma once

#include "invoxa/A4VoucherLayout.h"

// A4 delivery set on plain paper, small characters: the delivery note above, the goods-receipt note
// below.
class frmRpt_Line_Nouhin_Small : public A4VoucherLayout {
public:
    frmRpt_Line_Nouhin_Small() : A4VoucherLayout(Size::Small, Paper::Line, Set::Nouhin) {}
};
