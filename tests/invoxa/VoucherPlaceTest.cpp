// Invoxa's window and its print dialog open centred on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "invoxa/frmPriCheck_Voucher.h"
#include "invoxa/frmVoucher.h"
#include "tests/ScreenPlaceCheck.h"
#include "tests/common/CommonTestSupport.h"

namespace {

TEST(VoucherPlaceTest, WindowAndPrintDialogOpenCentredOnTheScreen) {
    TestEnvironment env;
    frmVoucher form;
    form.show();
    QApplication::processEvents();
    ExpectCentredOnScreen(form);

    form.move(form.screen()->availableGeometry().topLeft());  // the user moved it away
    frmPriCheck_Voucher dialog(&form);
    QTimer::singleShot(0, &dialog, [&] {
        ExpectCentredOnScreen(dialog);
        dialog.reject();
    });
    dialog.exec();
}

}  // namespace
