// Windows open centred on the screen: the rule, and the shared windows.
#include "common/ScreenPlace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/frmPriCheck_Kinou.h"
#include "common/frm_DirFile.h"
#include "common/frm_End.h"
#include "common/frm_PriCheck.h"
#include "common/frm_ShortWait.h"
#include "common/frm_Wait.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "tests/ScreenPlaceCheck.h"
#include "tests/common/CommonTestSupport.h"

namespace {

// Halves of the spare space round down. For example, 787 wide on 1400 gives (1400 − 787) / 2 =
// 306.5 → 306, and (900 − 574) / 2 = 163. The panel case adds its 30 to (870 − 574) / 2 = 148,
// giving 178.
TEST(ScreenPlaceRule, CentresOnTheAreaAndKeepsTheFrameOnIt) {
    const QRect screen(0, 0, 1400, 900);
    const QRect belowPanel(0, 30, 1400, 870);  // a panel along the top
    const QRect second(1400, 0, 1024, 768);    // a screen right of the first
    const struct {
        QSize frame;
        QRect area;
        QRect expected;
    } cases[] = {
        {{787, 574}, screen, {306, 163, 787, 574}},
        {{787, 574}, belowPanel, {306, 178, 787, 574}},
        {{787, 574}, second, {1518, 97, 787, 574}},
        {{1400, 900}, screen, {0, 0, 1400, 900}},         // exactly the area
        {{1600, 500}, screen, {0, 200, 1600, 500}},       // wider: its left edge on the area
        {{600, 1000}, belowPanel, {400, 30, 600, 1000}},  // taller: its title bar on the area
        {{2000, 1200}, second, {1400, 0, 2000, 1200}},    // both
        {{1, 1}, screen, {699, 449, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenPlace::Centred(c.frame, c.area), c.expected)
            << c.frame.width() << "x" << c.frame.height();
}

class SharedWindowsPlaceTest : public ::testing::Test {
protected:
    // Points the list ini at a temporary folder so the label dialogs read and write no real
    // settings, then places the owner off centre so that a window centred on its owner instead of
    // the screen shows up as a failure.
    void SetUp() override {
        ini.setPath(iniDir.path());
        frm_PriCheck::setListIni(&ini);
        PlaceOwnerOffCentre(owner);
    }
    void TearDown() override { frm_PriCheck::setListIni(nullptr); }

    // Shows a modal dialog and checks its place once it is up.
    static void checkModal(QDialog& dialog) {
        // Runs inside the dialog's own exec loop, once it is shown; reject then ends that loop so
        // exec returns.
        QTimer::singleShot(0, &dialog, [&] {
            ExpectCentredOnScreen(dialog);
            dialog.reject();
        });
        dialog.exec();
    }

    TestEnvironment env;
    QTemporaryDir iniDir;
    c_ListIniFileIO ini;
    QWidget owner;
};

TEST_F(SharedWindowsPlaceTest, DialogsAndWaitBoxesOpenCentredOnTheScreen) {
    const std::function<void()> windows[] = {
        [&] {
            frm_End d(&owner);
            checkModal(d);
        },
        [&] {
            frm_DirFile d(nullptr, nullptr, &owner);
            checkModal(d);
        },
        [&] {
            frmPriCheck_Kinou d(&owner, &ini);
            checkModal(d);
        },
        [&] {
            SpreadGrid grid(&owner);  // the label dialog belongs to the grid's window
            grid.setMaxCols(9);
            grid.setMaxRows(2);
            bool shown = false;
            // The label dialog is made inside MainBarCodePrintOut and is only reachable through
            // current(), so the check is queued on the owner before the call.
            QTimer::singleShot(0, &owner, [&] {
                frm_PriCheck* d = frm_PriCheck::current();
                ASSERT_NE(d, nullptr);
                shown = true;
                ExpectCentredOnScreen(*d);
                d->CmdEnd->click();
            });
            frm_PriCheck::MainBarCodePrintOut(3, &grid, 8, 0);
            // Stays false if the dialog never opened, since the check then never ran.
            EXPECT_TRUE(shown);
        },
        [] {
            // The wait boxes are not modal: Show returns with the box up, so it is checked at
            // once, and Unload closes it.
            frm_ShortWait* box = frm_ShortWait::Show();
            ExpectCentredOnScreen(*box);
            frm_ShortWait::Unload();
        },
        [] {
            frm_Wait* box = frm_Wait::Show();
            ExpectCentredOnScreen(*box);
            frm_Wait::Unload();
        },
    };
    for (const auto& check : windows) check();
}

}  // namespace
