// The voucher print dialog's page boxes stop taking characters when full, but Tab and Esc
// still move on and close; Enter walks its boxes to 印刷, each showing the focus.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "invoxa/frmPriCheck_Voucher.h"
#include "tests/common/FocusLookCheck.h"
#include "tests/common/KeyTestSupport.h"

TEST(frmPriCheck_VoucherKeysTest, TabAndEscLeaveAFullPageBox) {
    frmPriCheck_Voucher dialog(nullptr);
    dialog.show();
    keytest::expectTabAndEscLeave(dialog, dialog.txtPage[0], QStringLiteral("123"),
                                  dialog.txtPage[1]);
}

TEST(frmPriCheck_VoucherKeysTest, EnterChainsShowWhereTheFocusIs) {
    frmPriCheck_Voucher dialog(nullptr);
    dialog.fraSeikyu->setEnabled(true);  // plain A4 paper, both sets
    dialog.fraNouhin->setEnabled(true);
    dialog.show();
    EXPECT_EQ(focuslook::WalkEnterChain(dialog, dialog.txtSeikyu_Title[0], dialog.CmdOK),
              (QStringList{"txtSeikyu_Title_0", "txtSeikyu_Title_1", "txtNouhin_Title_0",
                           "txtNouhin_Title_1", "CmdOK"}));
    EXPECT_EQ(focuslook::WalkEnterChain(dialog, dialog.txtPage[0], dialog.CmdOK),
              (QStringList{"txtPage_0", "txtPage_1", "CmdOK"}));
}
