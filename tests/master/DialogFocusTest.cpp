// After a dialog of Master's window closes, by Esc or by its own confirm button, a control of
// the window has the focus and shows it, and no other control does; the reader-port page
// shows its focus on entry.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "common/FocusFrame.h"
#include "master/PortPage.h"
#include "platform/PrintDevice.h"
#include "platform/RecordingPrintDevice.h"
#include "tests/common/DialogLeave.h"
#include "tests/common/FocusLookCheck.h"
#include "tests/master/MasterFixture.h"

namespace {

class MasterDialogFocusTest : public MasterFixture {
protected:
    void SetUp() override {
        MasterFixture::SetUp();
        if (HasFatalFailure()) return;
        PrintDevice::setFactory([] { return std::make_unique<RecordingPrintDevice>(); });
    }
    void TearDown() override {
        PrintDevice::setFactory({});
        MasterFixture::TearDown();
    }

    // A confirm needs something to print: the first barcode group of the function sheet.
    static void confirm(QDialog& dialog, QPushButton* b) {
        if (auto* group = dialog.findChild<QCheckBox*>(QStringLiteral("chkKinouCode(0)")))
            group->setChecked(true);
        b->click();
    }

    // Presses `button` as the user does, with the focus on it, and closes the dialog it opens
    // by Esc, or by its button `closer`; true when a dialog opened.
    bool openAndClose(QPushButton* button, const char* closer) {
        return focuslook::OpenAndClose(m_form.get(), button, [&](QDialog& dialog) {
            if (!closer)
                Leave(dialog, LeaveBy::Escape);
            else if (auto* b = dialog.findChild<QPushButton*>(closer))
                confirm(dialog, b);
        });
    }
};

TEST_F(MasterDialogFocusTest, TheButtonThatOpenedADialogShowsTheFocusAfterIt) {
    addProduct("X1", "一");
    const struct {
        const char* what;
        int page;
        std::function<QPushButton*(frmMaster&)> button;
        const char* closer;  // besides Esc: its confirm, or its back button where confirming
                             // would end the program or ask for a file
    } dialogs[] = {
        {"version", frmMaster::Products, [](frmMaster& f) { return f.CmdVer; }, "CmdEnd"},
        {"product labels", frmMaster::Products, [this](frmMaster&) { return list(0).cmdPrint; },
         "CmdOK"},
        {"function barcodes", frmMaster::Port,
         [](frmMaster& f) {
             return static_cast<PortPage*>(f.page(frmMaster::Port))->cmdKinouPrint;
         },
         "CmdOK"},
        {"quit", frmMaster::Products, [](frmMaster& f) { return f.CmdEnd; }, "CmdEnd"},
        {"file management", frmMaster::Products, [](frmMaster& f) { return f.CmdBkUp; }, "CmdEnd"},
    };
    for (const auto& d : dialogs) {
        for (const char* closer : {static_cast<const char*>(nullptr), d.closer}) {
            SCOPED_TRACE(std::string(d.what) + ", closed by " + (closer ? closer : "Esc"));
            showForm();
            QApplication::setActiveWindow(m_form.get());
            enter(0, QStringLiteral("X1"));
            list(0).Sprd->SetText(9, 1, QStringLiteral("1"));  // a label to print
            m_form->SSTab_mas->setCurrentIndex(d.page);
            QApplication::processEvents();
            QPushButton* button = d.button(*m_form);
            EXPECT_TRUE(openAndClose(button, closer));
            EXPECT_FALSE(g_EndFlg);
            EXPECT_TRUE(m_form->isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), button)
                << focuslook::NameOf(QApplication::focusWidget()).toStdString();
            EXPECT_TRUE(focuslook::OneControlShowsTheFocus(m_form.get()));
            m_form.reset();
        }
    }
}

// Entering the reader-port page puts the focus on the port list, framed as a focused list is;
// no other control shows the focus.
TEST_F(MasterDialogFocusTest, TheReaderPortPageShowsItsFocusOnEntry) {
    showForm();
    QApplication::setActiveWindow(m_form.get());
    auto* port = static_cast<PortPage*>(m_form->page(frmMaster::Port));
    m_form->SSTab_mas->setCurrentIndex(frmMaster::Port);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), port->ComboCom)
        << focuslook::NameOf(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(focuslook::OneControlShowsTheFocus(m_form.get()));
    port->cmdKinouPrint->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(focuslook::OneControlShowsTheFocus(m_form.get()));
    EXPECT_TRUE(focuslook::ShowsFocus(m_form.get(), port->ComboCom, false));
}

}  // namespace
