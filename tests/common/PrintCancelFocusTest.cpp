// The label dialog of the three programs and the function-barcode sheet dialog after their
// printer's dialog: cancelled, or the printer failing on the way, the dialog stays with the
// focus back on the control that opened the printer's dialog (印刷 when clicked, the control
// the user was on when scanned), and that control alone shows the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "common/frmPriCheck_Kinou.h"
#include "common/frm_PriCheck.h"
#include "platform/RecordingPrintDevice.h"
#include "platform/SpreadGrid.h"
#include "platform/SpreadGridConst.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "tests/common/CommonTestSupport.h"
#include "tests/common/FocusLookCheck.h"

namespace {

// The printer factory builds a RecordingPrintDevice that opens a dialog window and takes the
// fixture's answer and failAt as they are when the device is made, so a run sets those two fields
// before it opens a dialog.
class PrintCancelFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ini.setPath(iniDir.path());
        frm_PriCheck::setListIni(&ini);
        // Captures this rather than the values, so each new device sees the answer and failure
        // chosen for the current run.
        PrintDevice::setFactory([this] {
            auto d = std::make_unique<RecordingPrintDevice>();
            d->dialogWindow = true;
            d->dialogAnswer = answer;
            d->failAt = failAt;
            return d;
        });
        // A three-row, nine-column grid whose column 8 is made a check-box column; each row gets a
        // code C1 to C3 in column 1 and a 1 in columns 4 and 8.
        grid.setMaxCols(9);
        grid.setMaxRows(3);
        grid.setCol(8);
        grid.setRow(-1);
        grid.setCellType(CellTypeCheckBox);
        for (int r = 1; r <= 3; ++r) {
            grid.SetText(1, r, QStringLiteral("C%1").arg(r));
            grid.SetText(4, r, QStringLiteral("1"));
            grid.SetText(8, r, QStringLiteral("1"));
        }
    }
    void TearDown() override {
        // Clears the factory and the ini pointer, so later tests cannot reach this fixture's
        // members after they are destroyed.
        PrintDevice::setFactory({});
        frm_PriCheck::setListIni(nullptr);
    }

public:
    // Opens the label dialog through `entry` and runs `act` on it once it shows.
    void label(const std::function<void(SpreadGrid*)>& entry,
               const std::function<void(QDialog&)>& act) {
        // The timer is bound to guard, so if entry returns before any event loop runs, destroying
        // guard drops the callback instead of leaving it for a later test.
        QObject guard;
        // Fires inside the modal loop that entry starts, while the label dialog is the current
        // one; if act left it open, clicking CmdEnd closes it so entry can return.
        QTimer::singleShot(0, &guard, [&] {
            frm_PriCheck* d = frm_PriCheck::current();
            ASSERT_NE(d, nullptr);
            act(*d);
            if (d->isVisible()) d->CmdEnd->click();
        });
        entry(&grid);
    }
    void kinou(const std::function<void(QDialog&)>& act) {
        frmPriCheck_Kinou dialog(nullptr, &ini);
        // Ticks the first function code before act runs; the callback is bound to the dialog, so
        // it dies with it.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.chkKinouCode[0]->setChecked(true);
            act(dialog);
            if (dialog.isVisible()) dialog.CmdEnd->click();
        });
        dialog.exec();
    }

protected:
    TestEnvironment env;
    QTemporaryDir iniDir;
    c_ListIniFileIO ini;
    SpreadGrid grid;
    int answer = 1;
    RecordingPrintDevice::FailAt failAt = RecordingPrintDevice::FailAt::Nothing;
};

TEST_F(PrintCancelFocusTest, TheFocusIsBackWhereTheUserWasAfterThePrinterDialog) {
    using Act = std::function<void(QDialog&)>;
    // Each open runs act inside the dialog it opens; other is the object name that findChild uses
    // to look up the second control.
    const struct {
        const char* dialog;
        std::function<void(PrintCancelFocusTest&, const Act&)> open;
        const char* other;  // a control the user may be on when a scan presses 印刷
    } dialogs[] = {
        {"Master's labels",
         [](PrintCancelFocusTest& t, const Act& act) {
             t.label([](SpreadGrid* g) { frm_PriCheck::MstBarCodePrintOut(0, g, 8); }, act);
         },
         "optPrint(0)"},
        {"Main's labels",
         [](PrintCancelFocusTest& t, const Act& act) {
             t.label([](SpreadGrid* g) { frm_PriCheck::MainBarCodePrintOut(3, g, 8, 0); }, act);
         },
         "optPrint(0)"},
        {"Invoxa's labels",
         [](PrintCancelFocusTest& t, const Act& act) {
             t.label([](SpreadGrid* g) { frm_PriCheck::RptBarCodePrintOut(5, g, 8, 0); }, act);
         },
         "optPrint(0)"},
        {"function barcodes", [](PrintCancelFocusTest& t, const Act& act) { t.kinou(act); },
         "chkKinouCode(0)"},
    };
    // The cancelled case answers the printer's dialog with 2; the failing one answers 1 and fails
    // at EndDoc. Only the failure expects a box, titled 印刷 エラー.
    const struct {
        const char* what;
        int answer;
        RecordingPrintDevice::FailAt failAt;
        const char* box;  // what the user is told
    } endings[] = {
        {"cancelled", 2, RecordingPrintDevice::FailAt::Nothing, nullptr},
        {"the printer failed", 1, RecordingPrintDevice::FailAt::EndDoc, "印刷 エラー"},
    };
    for (const auto& d : dialogs) {
        for (const auto& e : endings) {
            // Every dialog is run with both endings and with the user on either control: 4 × 2 × 2
            // = 16 runs.
            for (const bool onPrint : {true, false}) {
                SCOPED_TRACE(std::string(d.dialog) + ", " + e.what + ", the user on " +
                             (onPrint ? "印刷" : d.other));
                answer = e.answer;
                failAt = e.failAt;
                // Box count before the run, so the check afterwards counts only the boxes this run
                // added.
                const qsizetype boxes = env.boxes().size();
                bool checked = false;
                d.open(*this, [&](QDialog& dialog) {
                    auto* print = dialog.findChild<QPushButton*>(QStringLiteral("CmdOK"));
                    QWidget* user =
                        onPrint ? print : dialog.findChild<QWidget*>(QString::fromUtf8(d.other));
                    ASSERT_NE(user, nullptr);
                    // setFocus only moves QApplication::focusWidget inside the active window, so
                    // the dialog is made active first.
                    QApplication::setActiveWindow(&dialog);
                    user->setFocus(Qt::MouseFocusReason);
                    QApplication::processEvents();
                    print->click();  // a click, or a scan of [P] wherever the user is
                    QApplication::setActiveWindow(&dialog);  // as the window manager does
                    QApplication::processEvents();
                    EXPECT_TRUE(dialog.isVisible());
                    EXPECT_TRUE(dialog.isEnabled());
                    // On failure, the message names whichever widget holds the focus instead.
                    EXPECT_EQ(QApplication::focusWidget(), user)
                        << focuslook::NameOf(QApplication::focusWidget()).toStdString();
                    EXPECT_TRUE(focuslook::OneControlShowsTheFocus(&dialog));
                    checked = true;
                });
                // Stays false if act never ran, for instance when the dialog did not open.
                EXPECT_TRUE(checked);
                const auto shown = env.boxes();
                // Exactly one new box when the printer failed, and none for a cancel.
                ASSERT_EQ(shown.size(), boxes + (e.box ? 1 : 0));
                if (e.box) {
                    EXPECT_EQ(shown.back().value(QStringLiteral("title")).toString(), e.box);
                }
            }
        }
    }
}

}  // namespace
