// After a dialog of the voucher screen closes, by Esc or by its own confirm button, the
// control that opened it has the focus again, shows it, and is the only control that does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "common/FormLock.h"
#include "common/Printer_Properties.h"
#include "platform/PrintDevice.h"
#include "platform/RecordingPrintDevice.h"
#include "tests/common/DialogLeave.h"
#include "tests/common/FocusLookCheck.h"
#include "tests/invoxa/VoucherFormTest.h"

namespace {

class VoucherDialogFocusTest : public VoucherFormTest {
protected:
    void SetUp() override {
        VoucherFormTest::SetUp();
        // Every print device made during the test is a RecordingPrintDevice, so printing from the
        // dialogs is recorded rather than sent to a printer.
        PrintDevice::setFactory([] { return std::make_unique<RecordingPrintDevice>(); });
        setIni({{"Rpt_Opt", "PrinterOpt", "1"},
                {"Rpt_Opt", "Sheet1Opt", "1"},
                {"Rpt_Opt", "OutLine", "1"}});
        writeHandoff({kTitles,
                      {"A001", "ボルト", "1005", "2", "個", "0", "0", ""},
                      {"B002", "ナット", "1001", "1", "箱", "0", "0", ""}});
    }
    void TearDown() override {
        // Clearing the factory before the base TearDown keeps this fixture's recording device from
        // reaching later tests.
        PrintDevice::setFactory({});
        VoucherFormTest::TearDown();
    }
};

enum class CloseBy { Escape, Confirm };

TEST_F(VoucherDialogFocusTest, TheButtonThatOpenedADialogShowsTheFocusAfterIt) {
    const struct {
        const char* what;
        // Members are picked through pointers to members because each round loads a new form, so
        // no widget pointer lasts from one round to the next.
        QPushButton* frmVoucher::*button;
        // nullptr means no Tab step is checked for that dialog.
        QPushButton* frmVoucher::*tabTo;  // the next control of the Tab chain
    } dialogs[] = {
        {"print", &frmVoucher::cmdPrint, &frmVoucher::CmdEnd},
        {"labels", &frmVoucher::cmdBarCodePrint, nullptr},
    };
    for (const auto& d : dialogs) {
        for (const CloseBy how : {CloseBy::Escape, CloseBy::Confirm}) {
            SCOPED_TRACE(std::string(d.what) +
                         (how == CloseBy::Escape ? ", closed by Esc" : ", confirmed"));
            // The form is reset at the end of each round, so every dialog and close is tried on a
            // freshly loaded form.
            ASSERT_TRUE(load());
            SetMainForm(form.get());  // as the program does: 印刷 locks the screen
            form->show();
            QApplication::setActiveWindow(form.get());
            QPushButton* button = (*form).*d.button;
            button->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            // The check after the dialog only means something if exactly one control showed the
            // focus before it opened.
            ASSERT_TRUE(focuslook::OneControlShowsTheFocus(form.get()));

            bool opened = false;
            // Runs when the dialog opens: Esc goes through Leave, while Confirm clicks the
            // dialog's own CmdOK button.
            const auto watch = focuslook::WhenDialogOpens(&opened, [&](QDialog& dialog) {
                if (how == CloseBy::Escape) {
                    Leave(dialog, LeaveBy::Escape);
                } else if (auto* ok = dialog.findChild<QPushButton*>("CmdOK")) {
                    ok->click();
                }
            });
            button->click();
            // The window manager activates the window again once its dialog has gone.
            QApplication::setActiveWindow(form.get());
            QCoreApplication::processEvents();
            EXPECT_TRUE(opened);
            EXPECT_TRUE(form->isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), button);
            EXPECT_TRUE(focuslook::OneControlShowsTheFocus(form.get()));
            // Tab from the restored button must reach the next control of the chain, so the focus
            // is truly back on it, not just drawn there.
            if (d.tabTo && QApplication::focusWidget()) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QApplication::sendEvent(QApplication::focusWidget(), &tab);
                EXPECT_EQ(QApplication::focusWidget(), (*form).*d.tabTo);
            }
            // The main form is cleared before the form is destroyed, so it never names a deleted
            // window.
            SetMainForm(nullptr);
            form.reset();
        }
    }
}

// The printer's dialog of 伝票印刷 cancelled, or the printer failing: the dialog stays, with the
// focus back where the user was (印刷 when clicked) and only there.
TEST_F(VoucherDialogFocusTest, ThePrintDialogKeepsTheFocusAfterThePrinterDialog) {
    const struct {
        const char* what;
        // Per the case names, answer 2 goes with cancelling the printer's dialog, and 1 with
        // accepting it and then failing at EndDoc.
        int answer;
        RecordingPrintDevice::FailAt failAt;
    } endings[] = {
        {"cancelled", 2, RecordingPrintDevice::FailAt::Nothing},
        {"the printer failed", 1, RecordingPrintDevice::FailAt::EndDoc},
    };
    for (const auto& e : endings) {
        for (const bool onPrint : {true, false}) {
            SCOPED_TRACE(std::string(e.what) + (onPrint ? ", from 印刷" : ", from a page box"));
            // The printer state is reset before each round and once more at the end, so no round
            // sees the printer set up by the last.
            ResetPrinter();
            // e is captured by reference; the array outlives every print run of the test, and
            // TearDown clears the factory.
            PrintDevice::setFactory([&e] {
                auto d = std::make_unique<RecordingPrintDevice>();
                d->dialogWindow = true;
                d->dialogAnswer = e.answer;
                d->failAt = e.failAt;
                return d;
            });
            answers("ok");
            ASSERT_TRUE(load());
            SetMainForm(form.get());
            form->show();
            QApplication::setActiveWindow(form.get());
            bool opened = false, checked = false;
            const auto watch = focuslook::WhenDialogOpens(&opened, [&](QDialog& dialog) {
                auto* print = dialog.findChild<QPushButton*>("CmdOK");
                // The focus starts either on the dialog's print button or on its first page box.
                QWidget* user = onPrint ? static_cast<QWidget*>(print)
                                        : dialog.findChild<QLineEdit*>("txtPage_1");
                ASSERT_NE(user, nullptr);
                focuslook::PressFrom(dialog, user, print);
                // The focus must come back to where the user was after the printer's dialog ends.
                EXPECT_TRUE(focuslook::FocusBackOn(dialog, user));
                checked = true;
                // Closing by Esc ends the dialog so that cmdPrint's click returns.
                Leave(dialog, LeaveBy::Escape);
            });
            form->cmdPrint->click();
            EXPECT_TRUE(opened);
            EXPECT_TRUE(checked);
            SetMainForm(nullptr);
            form.reset();
        }
    }
    ResetPrinter();
}

}  // namespace
