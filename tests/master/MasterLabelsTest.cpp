// Master's label buttons: the products page prints its ticked rows through the label dialog,
// never its entry row; the reader port page opens the function-barcode sheet.
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "common/FormStyle.h"
#include "common/frmPriCheck_Kinou.h"
#include "common/frm_PriCheck.h"
#include "master/PortPage.h"
#include "platform/RecordingPrintDevice.h"
#include "tests/master/MasterFixture.h"

namespace {

// Each print device the label dialog asks for records into docs, which outlives the dialog, so
// texts() can still read what was printed after the dialog has closed.
class MasterLabelsTest : public MasterFixture {
protected:
    void SetUp() override {
        MasterFixture::SetUp();
        PrintDevice::setFactory([this] {
            auto d = std::make_unique<RecordingPrintDevice>();
            d->keepIn = &docs;  // the dialog drops its device when it closes
            return d;
        });
    }
    void TearDown() override {
        // The empty factory goes back before the base teardown, so a later test's dialog cannot
        // write into this fixture's docs once it is destroyed.
        PrintDevice::setFactory({});
        MasterFixture::TearDown();
    }
    // Every text item of every page of every recorded document, in order; drawings and other kinds
    // are left out.
    QStringList texts() const {
        QStringList out;
        for (const auto& doc : docs)
            for (const auto& page : doc.pages)
                for (const auto& item :
                     RecordingPrintDevice::ofKind(page, RecordingPrintDevice::Op::Text))
                    out << item.text;
        return out;
    }

    QList<RecordingPrintDevice::Document> docs;
};

TEST_F(MasterLabelsTest, ProductLabelsOfTheTickedRows) {
    addProduct(QStringLiteral("A1"), QStringLiteral("りんご"));
    addProduct(QStringLiteral("B2"), QStringLiteral("みかん"));
    frmMaster& form = showForm();
    enter(0, QStringLiteral("A1"));
    enter(0, QStringLiteral("B2"));
    SpreadGrid& grid = *list(0).Sprd;
    ASSERT_EQ(grid.MaxRows(), 3);  // two products and the entry row
    // Column 9 is the print column of the products page; rows 1 and 2 are ticked, and row 3, the
    // entry row, is left as it is.
    grid.SetText(9, 1, QStringLiteral("1"));
    grid.SetText(9, 2, QStringLiteral("1"));
    bool enabledWhileOpen = true;
    // cmdPrint's click blocks in the dialog's own loop, so this zero-delay shot runs while the
    // dialog is open: it reads the window's state there and then presses OK to let the click
    // return.
    QTimer::singleShot(0, [&] {
        frm_PriCheck* dialog = frm_PriCheck::current();
        ASSERT_NE(dialog, nullptr);
        enabledWhileOpen = form.isEnabled();
        // Two rows ticked, so the dialog's second line box is expected to show 2.
        EXPECT_EQ(dialog->txtLine[1]->text(), QStringLiteral("2"));
        EXPECT_FALSE(dialog->txtPrtNum->isHidden());
        dialog->CmdOK->click();
    });
    list(0).cmdPrint->click();
    EXPECT_FALSE(enabledWhileOpen);
    EXPECT_TRUE(form.isEnabled());
    ASSERT_EQ(docs.size(), 1);
    const QStringList printed = texts();
    // One row's code and the other row's name, so both ticked rows reached the labels.
    EXPECT_TRUE(printed.contains(QStringLiteral("A1")));
    EXPECT_TRUE(printed.contains(QStringLiteral("みかん")));
    // After printing, both ticks are cleared and the dialog leaves g_PrtCode empty.
    EXPECT_EQ(grid.cellValue(9, 1), QStringLiteral("0"));
    EXPECT_EQ(grid.cellValue(9, 2), QStringLiteral("0"));
    EXPECT_EQ(frm_PriCheck::g_PrtCode, QString());
}

TEST_F(MasterLabelsTest, AGridWithOnlyItsEntryRowIsRefused) {
    showForm();
    list(0).cmdPrint->click();
    // With no product rows, the refusal box is the only result and no device ever records a
    // document.
    EXPECT_EQ(boxTitles(), QStringList{"バーコード印刷"});
    EXPECT_TRUE(docs.isEmpty());
}

TEST_F(MasterLabelsTest, ReaderPortPageOpensTheFunctionBarcodeSheet) {
    frmMaster& form = showForm();
    bool opened = false;
    // The sheet is found as the active modal widget once its loop runs, then closed with its end
    // button so the press returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmPriCheck_Kinou*>(QApplication::activeModalWidget());
        opened = dialog != nullptr;
        if (dialog) dialog->CmdEnd->click();
    });
    auto* button = form.findChild<QPushButton*>(QStringLiteral("cmdKinouPrint"));
    ASSERT_NE(button, nullptr);
    FormStyle::Press(button);  // as the reader's letter N does on that page
    EXPECT_TRUE(opened);
    // The window is enabled again once the sheet has closed.
    EXPECT_TRUE(form.isEnabled());
}

}  // namespace
