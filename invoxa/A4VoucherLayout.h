#pragma once

#include "invoxa/VoucherLayout.h"

// The A4 voucher family: one sheet per page with an upper and a lower copy. The design is
// the plain small invoice; the big characters, the delivery set and the preprinted paper
// each change it as their sheets require.
class A4VoucherLayout : public VoucherLayout {
public:
    enum class Size { Small, Big };
    enum class Paper { Line, None };
    enum class Set { Seikyu, Nouhin };

protected:
    A4VoucherLayout(Size size, Paper paper, Set set);

private:
    static Spec specFor(Size size, Set set);
    void buildSmallInvoice();
    void applyBig();
    void applyDeliverySet();
    void applyDeliveryBig();
    void applyInvoicePreprinted();
    void applyDeliveryPreprinted();
    void place(const char* name, int index, int x, int y);
    void moveBy(const char* name, int index, int dx, int dy);

    Size m_size;
};
