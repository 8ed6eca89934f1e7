// The list-print dialog on the main window's pages: what it shows, its page boxes, a cancelled
// printer choice, and a printed header that describes the search behind the rows.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "common/Printer_Properties.h"
#include "main/frmPriCheck_List.h"
#include "platform/RecordingPrintDevice.h"
#include "platform/SpreadGrid.h"
#include "tests/main/ListPrintTestSupport.h"
#include "tests/main/MainWindowFixture.h"

namespace {

using Item = RecordingPrintDevice::Item;
using listprint::lineAt;

// Fixture for the list-print dialog: each test prints to a recording device, and the base data
// gets a second supplier, S002, so a test can switch the supplier box after its search.
class ListPrintDialogTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The printer is reset before the recording factory is set and again before it is cleared,
        // so the printer that dev() casts is one the factory made.
        ResetPrinter();
        PrintDevice::setFactory([] { return std::make_unique<RecordingPrintDevice>(); });
        dev().dpi[0] = dev().dpi[1] = 1440;
        openDatabase();
        addBaseData();
        // 仕入先二 exists only so the first test has a different supplier to pick after searching.
        addPartner("S002", "仕入先二", true, false);
    }
    void TearDown() override {
        ResetPrinter();
        PrintDevice::setFactory({});
        MainWindowFixture::TearDown();
    }
    // A reference dynamic_cast throws std::bad_cast rather than returning null if the current
    // printer is not a recording device.
    static RecordingPrintDevice& dev() {
        return dynamic_cast<RecordingPrintDevice&>(CurrentPrinter());
    }

    // Inserts n receipts of P001 from S001 on `date`. Each InpDate is "2005033", the date's last
    // character, then i padded to seven digits, so rows differ: date "20050330", i = 4 gives
    // "200503300000004".
    void receipts(int n, const QString& date) {
        for (int i = 0; i < n; ++i)
            insert("InpTB",
                   {"Code", "Name", "NyuSuu", "NyuPrice", "NyuSakiCD", "NysName", "NyuDate", "Unit",
                    "NyuNebiki", "Henkyaku", "TanCD", "TanName", "InpDate"},
                   {"P001", "商品一", "0000001", "0000100", "S001", "仕入先一", date, "個",
                    "0000000", "0000000", "T001", "担当一",
                    QStringLiteral("2005033%1%2").arg(date.right(1)).arg(i, 7, 10, QChar('0'))});
    }
    // Adds products Z001 to Z00n (i = 51 gives "Z051"), each with a Master row and a ZaikoTB row
    // of 5 in stock.
    void stock(int n) {
        for (int i = 1; i <= n; ++i) {
            const QString code = QStringLiteral("Z%1").arg(i, 3, 10, QChar('0'));
            insert("Master", {"Code", "Name", "NyuPrice", "SyuPrice", "Unit", "Stock"},
                   {code, "品", "100", "150", "個", "0"});
            insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {code, "5", "0"});
        }
    }
    // Sends only a key press, straight to `w`, without a release and without going through focus
    // routing.
    static void key(QWidget* w, int k, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    }
    // Presses a page's print button; `act` runs on the dialog once it is up.
    void withDialog(QPushButton* print, const std::function<void(frmPriCheck_List&)>& act) {
        bool ran = false;
        // click() blocks inside the modal dialog's own event loop, so the zero-delay timer is what
        // runs `act` while the dialog is up. A failed ASSERT leaves only this lambda, which keeps
        // `ran` false so the check after click() reports it.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmPriCheck_List*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            ran = true;
            act(*d);
            // Closing a dialog that `act` left open is what lets click() return.
            if (d->isVisible()) d->CmdEnd->click();
        });
        print->click();
        EXPECT_TRUE(ran) << "the dialog opened";
    }
};

TEST_F(ListPrintDialogTest, PrintedHeaderIsTheSearchNotTheBoxesChangedLater) {
    // Twelve rows give more than ten, which is two pages.
    receipts(12, "20050330");
    frmMain& f = loadForm();
    showForm();
    f.SSTab->setCurrentIndex(3);
    ListPage& nl = *f.NL;
    nl.period->setDates("20050301", "20050331");
    nl.cmbSaki->setCurrentIndex(nl.cmbSaki->findText("仕入先一"));
    nl.cmdKensaku_Click();
    ASSERT_GT(nl.Sprd->MaxRows(), 10);

    // Changed after the search: the printed header must not show these.
    nl.period->setDates("20040101", "20040102");
    nl.cmbSaki->setCurrentIndex(nl.cmbSaki->findText("仕入先二"));
    nl.chkSum->setChecked(true);

    withDialog(nl.cmdRptList, [&](frmPriCheck_List& d) {
        EXPECT_EQ(d.windowTitle(), " 一覧印刷");
        EXPECT_EQ(d.lblSyori->text(), "【 入荷商品 一覧  】");
        EXPECT_EQ(d.lblListName->text(),
                  "一覧表示されている情報を\r\n「 入荷 明細一覧 」\r\nに 印刷します");
        EXPECT_EQ(d.MaxPage(), 2);
        EXPECT_EQ(d.txtPage[0]->text(), "1");
        EXPECT_EQ(d.txtPage[1]->text(), "2");
        // Prints from within the dialog; the dialog is expected to end Accepted.
        d.BarEtc("P");
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    ASSERT_EQ(dev().documents.size(), 1);
    const auto& doc = dev().documents[0];
    EXPECT_TRUE(doc.ended);
    EXPECT_EQ(doc.orientation, PrintDevice::Landscape);
    ASSERT_EQ(doc.pages.size(), 2);
    // lineAt gives the text drawn at the given vertical position on that page.
    EXPECT_EQ(lineAt(doc.pages[1], 1200), "2005年03月01日～2005年03月31日");
    EXPECT_TRUE(lineAt(doc.pages[1], 600).startsWith("入荷先 ：仕入先一2")) << "then page 2";
    EXPECT_TRUE(lineAt(doc.pages[0], 1680).startsWith("入荷日")) << "the detail view's headings";
}

TEST_F(ListPrintDialogTest, CancelledPrinterKeepsTheDialogWithRepairedPages) {
    // Sixty rows make MaxPage() report three.
    stock(60);  // three pages
    frmMain& f = loadForm();
    showForm();
    f.SSTab->setCurrentIndex(2);
    StockPage& z = *f.Zai;
    z.txtZBarCode->setText("Z*");
    z.cmdZKensaku_Click();
    ASSERT_EQ(z.Sprd_Zai->MaxRows(), 60);
    // Answer 0 cancels the printer choice, so the first OK prints nothing and leaves the dialog
    // open.
    dev().dialogAnswer = 0;
    withDialog(z.cmdRptZList, [&](frmPriCheck_List& d) {
        EXPECT_EQ(d.lblSyori->text(), "【 在庫商品 一覧  】");
        EXPECT_EQ(d.MaxPage(), 3);
        // A range from 3 to 0 is given; after the cancel both boxes read 3.
        d.txtPage[0]->setText("3");
        d.txtPage[1]->setText("0");
        d.CmdOK->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.isEnabled());
        EXPECT_TRUE(d.isScanning());
        EXPECT_EQ(d.txtPage[0]->text(), "3");
        EXPECT_EQ(d.txtPage[1]->text(), "3");

        // Answer 1 accepts the printer, so this OK prints just page three and closes the dialog.
        dev().dialogAnswer = 1;
        d.CmdOK->click();  // now the third page only
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(dev().documents.size(), 1);
    ASSERT_EQ(dev().documents[0].pages.size(), 1);
    const QList<Item>& page = dev().documents[0].pages[0];
    // The 51st of the sixty rows is on that third page.
    EXPECT_EQ(lineAt(page, 2115), "Z051品05個100150")
        << "code, name, minimum, stock, unit and prices of the 51st row";
    EXPECT_EQ(lineAt(page, 1080), "2005/04/01  09:00  現在");
    // Neither the cancel nor the print raised a message box.
    EXPECT_TRUE(boxTitles().isEmpty());
}

TEST_F(ListPrintDialogTest, PageBoxKeys) {
    // One row gives a single page, so pressing Enter in the boxes is the only thing that could
    // print.
    stock(1);
    frmMain& f = loadForm();
    showForm();
    f.SSTab->setCurrentIndex(2);
    f.Zai->txtZBarCode->setText("*");
    f.Zai->cmdZKensaku_Click();
    withDialog(f.Zai->cmdRptZList, [&](frmPriCheck_List& d) {
        EXPECT_EQ(d.focusWidget(), d.CmdOK) << "the dialog opens on 印刷";
        QLineEdit* first = d.txtPage[0];
        first->setFocus();
        first->setText("1234");
        first->deselect();
        key(first, Qt::Key_5, "5");
        EXPECT_EQ(first->text(), "1234") << "a fifth digit is refused";
        key(first, Qt::Key_Backspace);
        EXPECT_EQ(first->text(), "123");
        key(first, Qt::Key_A, "a");
        EXPECT_EQ(first->text(), "123") << "digits only";
        first->selectAll();
        key(first, Qt::Key_7, "7");
        EXPECT_EQ(first->text(), "7") << "a selection is replaced";
        // Enter in the first page box moves the focus to the second box; Enter there moves it to
        // CmdOK.
        key(first, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.txtPage[1]);
        key(d.txtPage[1], Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.CmdOK);
        EXPECT_TRUE(d.isVisible()) << "Enter in a page box does not print";
    });
    // The key presses never reached a print.
    EXPECT_TRUE(dev().documents.isEmpty());
}

}  // namespace
