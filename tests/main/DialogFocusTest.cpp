// After a dialog of Main's window closes, by Esc or by its own confirm button, the button that
// opened it has the focus again and shows it, and no other control does.
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "MainWindowFixture.h"
#include "common/Printer_Properties.h"
#include "main/ListPage.h"
#include "main/MovementPage.h"
#include "main/PeriodBoxes.h"
#include "main/StockPage.h"
#include "platform/PrintDevice.h"
#include "platform/RecordingPrintDevice.h"
#include "platform/SpreadGrid.h"
#include "tests/common/DialogLeave.h"
#include "tests/common/FocusLookCheck.h"

namespace {

class MainDialogFocusTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        ResetPrinter();
        PrintDevice::setFactory([] { return std::make_unique<RecordingPrintDevice>(); });
        openDatabase();
        addBaseData();
        insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {"P001", "5", "0"});
        insert("InpTB",
               {"Code", "Name", "NyuSuu", "NyuPrice", "NyuSakiCD", "NysName", "NyuDate", "NyuTime",
                "Unit", "NyuNebiki", "Henkyaku", "TanCD", "TanName", "InpDate"},
               {"P001", "商品一", "0000001", "0000100", "S001", "仕入先一", "20050330", "090000",
                "個", "0000000", "0000000", "T001", "担当一", "20050330090000"});
    }
    void TearDown() override {
        ResetPrinter();
        PrintDevice::setFactory({});
        MainWindowFixture::TearDown();
    }

    // Presses `button` as the user does, with the focus on it, and closes the dialog it opens
    // by Esc, or by its button `closer`; true when a dialog opened.
    bool openAndClose(QPushButton* button, const char* closer) {
        return focuslook::OpenAndClose(m_form.get(), button, [&](QDialog& dialog) {
            if (!closer)
                Leave(dialog, LeaveBy::Escape);
            else if (auto* b = dialog.findChild<QPushButton*>(closer))
                b->click();
        });
    }
};

TEST_F(MainDialogFocusTest, TheButtonThatOpenedADialogShowsTheFocusAfterIt) {
    const struct {
        const char* what;
        int page;
        std::function<QPushButton*(frmMain&)> button;
        const char* closer;  // besides Esc: its confirm, or its back button where confirming
                             // would end the program or ask for a file
    } dialogs[] = {
        {"receipt labels", 0, [](frmMain& f) { return f.Nyu->cmdPrint; }, "CmdOK"},
        {"stock list", 2, [](frmMain& f) { return f.Zai->cmdRptZList; }, "CmdOK"},
        {"receipt list", 3, [](frmMain& f) { return f.NL->cmdRptList; }, "CmdOK"},
        {"history save", 0, [](frmMain& f) { return f.cmdRirekiOut; }, "CmdEnd"},
        {"quit", 0, [](frmMain& f) { return f.CmdEnd; }, "CmdEnd"},
    };
    for (const auto& d : dialogs) {
        for (const char* closer : {static_cast<const char*>(nullptr), d.closer}) {
            SCOPED_TRACE(std::string(d.what) + ", closed by " + (closer ? closer : "Esc"));
            qputenv("ORV_MSGBOX_ANSWERS", "yes,yes,yes,yes");
            MsgBoxResetAnswers();
            frmMain& f = loadForm();
            showForm();
            QApplication::setActiveWindow(&f);
            f.Nyu->period->setDates("20050301", "20050331");
            f.Nyu->cmdKensaku_Click();
            ASSERT_EQ(f.Nyu->Sprd->MaxRows(), 1);
            f.Nyu->Sprd->SetText(8, 1, QStringLiteral("1"));  // a label to print
            f.SSTab->setCurrentIndex(d.page);
            if (d.page == 2) {
                f.Zai->txtZBarCode->setText("P*");
                f.Zai->cmdZKensaku_Click();
            } else if (d.page == 3) {
                f.NL->period->setDates("20050301", "20050331");
                f.NL->cmdKensaku_Click();
            }
            QApplication::processEvents();
            QPushButton* button = d.button(f);
            EXPECT_TRUE(openAndClose(button, closer));
            EXPECT_FALSE(g_EndFlg);
            EXPECT_TRUE(f.isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), button)
                << focuslook::NameOf(QApplication::focusWidget()).toStdString();
            EXPECT_TRUE(focuslook::OneControlShowsTheFocus(&f));
            m_form.reset();
        }
    }
}

// The list print dialog after its printer's dialog: cancelled, it stays with the focus back where
// the user was (印刷 when clicked) and only there; when the printer fails it closes after its
// box, and the list's print button has the focus again.
TEST_F(MainDialogFocusTest, TheListPrintDialogKeepsTheFocusAfterThePrinterDialog) {
    for (const bool fails : {false, true}) {
        for (const bool onPrint : {true, false}) {
            SCOPED_TRACE(std::string(fails ? "the printer failed" : "cancelled") +
                         (onPrint ? ", from 印刷" : ", from a page box"));
            ResetPrinter();
            PrintDevice::setFactory([fails] {
                auto d = std::make_unique<RecordingPrintDevice>();
                d->dialogWindow = true;
                d->dialogAnswer = fails ? 1 : 2;
                if (fails) d->failAt = RecordingPrintDevice::FailAt::EndDoc;
                return d;
            });
            qputenv("ORV_MSGBOX_ANSWERS", "yes,yes,yes,yes");
            MsgBoxResetAnswers();
            frmMain& f = loadForm();
            showForm();
            QApplication::setActiveWindow(&f);
            f.SSTab->setCurrentIndex(2);
            f.Zai->txtZBarCode->setText("P*");
            f.Zai->cmdZKensaku_Click();
            QApplication::processEvents();
            QPushButton* button = f.Zai->cmdRptZList;
            const size_t before = boxes().size();
            bool checked = false;
            EXPECT_TRUE(focuslook::OpenAndClose(&f, button, [&](QDialog& dialog) {
                auto* print = dialog.findChild<QPushButton*>("CmdOK");
                QWidget* user = onPrint ? static_cast<QWidget*>(print)
                                        : dialog.findChild<QWidget*>("txtPage_1");
                ASSERT_NE(user, nullptr);
                focuslook::PressFrom(dialog, user, print);
                EXPECT_EQ(dialog.isVisible(), !fails);
                if (!fails) {
                    EXPECT_TRUE(focuslook::FocusBackOn(dialog, user));
                    Leave(dialog, LeaveBy::Escape);
                }
                checked = true;
            }));
            EXPECT_TRUE(checked);
            EXPECT_EQ(boxes().size(), before + (fails ? 1 : 0));
            EXPECT_EQ(QApplication::focusWidget(), button);
            EXPECT_TRUE(focuslook::OneControlShowsTheFocus(&f));
            m_form.reset();
        }
    }
}

}  // namespace
