// The voucher print dialog's page boxes stop taking characters when full, but Tab and Esc
// still move on and close.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "invoxa/frmPriCheck_Voucher.h"
#include "tests/common/KeyTestSupport.h"

TEST(frmPriCheck_VoucherKeysTest, TabAndEscLeaveAFullPageBox) {
    frmPriCheck_Voucher dialog(nullptr);
    dialog.show();
    keytest::expectTabAndEscLeave(dialog, dialog.txtPage[0], QStringLiteral("123"),
                                  dialog.txtPage[1]);
}
