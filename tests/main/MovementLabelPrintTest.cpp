// The label buttons of the receiving and shipping pages hand their grid to the label dialog.
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "common/FormStyle.h"
#include "common/frm_PriCheck.h"
#include "main/MovementPage.h"
#include "platform/SpreadGrid.h"
#include "tests/main/MainWindowFixture.h"

namespace {

class MovementLabelPrintTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
    }
    // Pages are cast from index: 0 is the receiving page and 1 the shipping page.
    MovementPage& page(int i) { return *static_cast<MovementPage*>(m_form->Page(i)); }

    // What the label dialog held while open; opened stays false when no dialog appeared.
    struct Seen {
        bool opened = false;
        short no = -1, pCol = -1, nCol = -1;
        SpreadGrid* grid = nullptr;
        bool windowEnabled = true;
        QColor button;
    };
    Seen press(int p) {
        Seen seen;
        QObject guard;
        // The zero timer fires inside the dialog's own event loop, while Press is still blocked;
        // guard dies with this call, so an unfired timer never runs the lambda after the captured
        // locals are gone.
        QTimer::singleShot(0, &guard, [&] {
            frm_PriCheck* d = frm_PriCheck::current();
            if (!d) return;
            seen = {true,
                    frm_PriCheck::PrtNo,
                    frm_PriCheck::PrtPCol,
                    frm_PriCheck::PrtNCol,
                    frm_PriCheck::PrtSprd,
                    m_form->isEnabled(),
                    page(p).cmdPrint->palette().color(QPalette::Button)};
            // Closing the dialog lets Press return, so the test continues.
            d->CmdEnd->click();
        });
        FormStyle::Press(page(p).cmdPrint);
        return seen;
    }
};

TEST_F(MovementLabelPrintTest, PagesPassTheirContextGridAndQuantityColumn) {
    loadForm();
    showForm();
    for (int p : {0, 1}) {
        SpreadGrid* grid = page(p).Sprd;
        grid->setMaxRows(1);
        grid->SetText(1, 1, QStringLiteral("P001"));
        Seen one = press(p);
        ASSERT_TRUE(one.opened) << p;
        // Receiving gives print number 3 and shipping 4.
        EXPECT_EQ(one.no, p == 0 ? 3 : 4);
        EXPECT_EQ(one.grid, grid);
        EXPECT_EQ(one.pCol, 8);
        EXPECT_EQ(one.nCol, 0);
        // The main window stays disabled while the dialog is open and is enabled again afterwards.
        EXPECT_FALSE(one.windowEnabled);
        EXPECT_EQ(one.button, m_form->ReferenceColour());
        EXPECT_TRUE(m_form->isEnabled());

        // Choosing this option makes the dialog read quantities from grid column 4 instead of 0.
        FormStyle::Press(page(p).optPrintS);
        EXPECT_EQ(press(p).nCol, 4);
    }
}

TEST_F(MovementLabelPrintTest, AnEmptyGridGivesTheDialogsMessage) {
    loadForm();
    showForm();
    // With no rows, no dialog opens; a message box shows instead and focus goes back to the print
    // button.
    page(0).Sprd->setMaxRows(0);
    EXPECT_FALSE(press(0).opened);
    EXPECT_EQ(boxTitles(), QStringList{"バーコード印刷"});
    EXPECT_TRUE(m_form->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), page(0).cmdPrint);
}

}  // namespace
