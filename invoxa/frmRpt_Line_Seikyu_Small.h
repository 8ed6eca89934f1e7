#pragma once

#include "invoxa/VoucherLayout.h"

// A4 invoice set on plain paper, small characters: the invoice above, the delivery-note copy
// below, each with three address lines and two bank lines. The reference of the family.
class frmRpt_Line_Seikyu_Small : public VoucherLayout {
public:
    frmRpt_Line_Seikyu_Small();

protected:
    // The A4 invoice family's common parts, with the small layout's spec.
    static Spec smallSpec();
    explicit frmRpt_Line_Seikyu_Small(Spec spec) : VoucherLayout(std::move(spec)) {}
    void buildDesign();
};
