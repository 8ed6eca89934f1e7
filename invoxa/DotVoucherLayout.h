#pragma once

#include "invoxa/VoucherLayout.h"

// The continuous multi-part form for dot printers, 9 1/2 x 4 1/2 inches: one copy, five item
// rows, only the values and the small captions (the form carries everything else).
class DotVoucherLayout : public VoucherLayout {
public:
    enum class Size { Small, Big };

protected:
    explicit DotVoucherLayout(Size size);

private:
    static Spec specFor(Size size);
    void build(Size size);
};
