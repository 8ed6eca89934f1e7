// Keystroke scans on the main window, sent through the scan interpreter and the real key
// posting: Tab leaves the filtered boxes, and every key of one scan reaches its cell, in order,
// also when a cell's change holds the busy lock in between.
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "MainWindowFixture.h"
#include "main/MovementUpdate.h"
#include "main/ScanInterpreter.h"
#include "main/frmPriCheck_List.h"
#include "platform/ScanDispatcher.h"
#include "platform/ScanSource.h"
#include "platform/SendKeys.h"
#include "platform/SpreadGrid.h"
#include "storekeep/TBTable.h"
#include "tests/common/KeyTestSupport.h"

namespace {

using keytest::pumpUntil;

// The reader's buffer: scans waiting in order of arrival.
class QueuedScans : public ScanSource {
public:
    void arrive(const QStringList& scans) {
        m_waiting += scans;
        ScanDispatcher::instance().scheduleDelivery();
    }
    bool hasScan() const override { return !m_waiting.isEmpty(); }
    QString takeScan() override { return m_waiting.isEmpty() ? QString() : m_waiting.takeFirst(); }

private:
    QStringList m_waiting;
};

}  // namespace

class frmMainKeysTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
    }
    void TearDown() override {
        ScanDispatcher::instance().setSource(nullptr);
        ScanDispatcher::instance().setMainWindow(nullptr, nullptr);
        MainWindowFixture::TearDown();
    }

    // Receipts of 5 at 100 yen, one at each stamp.
    void addReceipts(const QStringList& stamps) {
        for (const QString& stamp : stamps)
            insert("InpTB",
                   {"Code", "NyuSuu", "NyuPrice", "NyuNebiki", "Henkyaku", "NyuDate", "NyuTime",
                    "InpDate"},
                   {"P001", "0000005", "0000100", "0000000", "0000000", stamp.left(8), stamp.mid(8),
                    stamp});
    }

    void start() {
        loadForm();
        showForm();
        QApplication::setActiveWindow(m_form.get());
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == m_form.get(); }));
    }

    bool idle() const { return !KeysPending() && m_form->isEnabled(); }

    // One keystroke scan through the interpreter; returns once its keys have gone out and the
    // window is idle again.
    void scanKeys(const QString& keys) {
        m_form->Interpreter().BarCodeSyori(keys);
        ASSERT_TRUE(pumpUntil([&] { return idle(); })) << keys.toStdString();
    }

    QString focusName() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("(none)");
    }

    SpreadGrid& grid() { return *m_form->Nyu->Sprd; }
    QString quantity(int row) {
        grid().setCol(MovementUpdate::ColSuu);
        grid().setRow(row);
        return grid().Value();
    }
    // The stored quantities of the receipts, newest first.
    QStringList storedQuantities() {
        TBInput& t = g_DBCtl->TblInp_w();
        QStringList out;
        for (qint32 i = t.SelectTB(QStringLiteral("ORDER BY InpDate DESC"), QString()); i >= 1; --i)
            out.prepend(t.rec_NyuSuu(i));
        return out;
    }
    QString stock() {
        TBZaiko& z = g_DBCtl->TblZaiko();
        z.SelectTB(QStringLiteral("WHERE Code='P001'"));
        return z.rec_ZaikoSuu(1);
    }
};

TEST_F(frmMainKeysTest, TabLeavesTheCodeBoxesAndThePeriodBoxes) {
    start();
    const struct {
        int page;
        const char* box;
        const char* next;
    } cases[] = {
        {0, "txtNBarCode", "cmdNKousin"},  {1, "txtSBarCode", "cmdSKousin"},
        {2, "txtZBarCode", "cmdZKensaku"}, {3, "txtNLBarCode", "cmbNLSaki"},
        {4, "txtSLBarCode", "cmbSLSaki"},  {0, "txtNyyyy_F", "txtNmm_F"},
        {0, "txtNmm_F", "txtNdd_F"},       {0, "txtNdd_F", "txtNyyyy_T"},
        {0, "txtNyyyy_T", "txtNmm_T"},     {0, "txtNmm_T", "txtNdd_T"},
        {0, "txtNdd_T", "cmdNKensaku"},    {1, "txtSyyyy_F", "txtSmm_F"},
        {1, "txtSdd_F", "txtSyyyy_T"},     {1, "txtSdd_T", "cmdSKensaku"},
        {3, "txtNLyyyy_F", "txtNLmm_F"},   {3, "txtNLmm_T", "txtNLdd_T"},
        {3, "txtNLdd_T", "chkNLSum"},      {4, "txtSLmm_F", "txtSLdd_F"},
        {4, "txtSLyyyy_T", "txtSLmm_T"},   {4, "txtSLdd_T", "chkSLSum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        m_form->SSTab->setCurrentIndex(c.page);
        ASSERT_TRUE(pumpUntil([&] { return idle(); }));
        auto* box = m_form->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        const QString text = box->text();
        box->setFocus();
        ASSERT_TRUE(pumpUntil([&] { return box->hasFocus(); }));
        scanKeys(QStringLiteral("{TAB}"));
        EXPECT_EQ(focusName(), QString::fromLatin1(c.next));
        EXPECT_EQ(box->text(), text) << "Tab types nothing";
    }
}

TEST_F(frmMainKeysTest, TheBoxesStillRefuseWhatTheirFiltersRefuse) {
    start();
    QLineEdit* month = m_form->Nyu->period->mm_F;
    QLineEdit* code = m_form->Nyu->txtBarCode;
    month->clear();
    month->setFocus();
    scanKeys(QStringLiteral("{a}{-}{1}"));
    EXPECT_EQ(month->text(), "1");
    code->clear();
    code->setFocus();
    scanKeys(QStringLiteral("{*}{a}{-}{?}{1}"));
    EXPECT_EQ(code->text(), "a-1");
}

TEST_F(frmMainKeysTest, OneScanThatEditsTwoCellsOfASearchedGridReachesBoth) {
    insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {"P001", "100", "0"});
    addReceipts({"20050401080000", "20050331100000"});  // grid rows 1 (the newest) and 2
    start();
    answer({"yes", "ok"});
    QueuedScans scans;
    ScanDispatcher::instance().setSource(&scans);
    ScanDispatcher::instance().setMainWindow(m_form.get(), &m_form->Interpreter());
    // The search leaves the quantity of row 1 active; the scan types 12 there, goes down a
    // row, types 20 and leaves the cell. The update comes right behind it from the reader.
    scans.arrive({"[E]", "{1}{2}{DOWN}{2}{0}{TAB}", "[I]"});
    ASSERT_TRUE(pumpUntil([&] { return boxTitles().contains(QStringLiteral("更新の完了")); }))
        << boxTitles().join(',').toStdString();
    EXPECT_EQ(boxTitles(), (QStringList{"更新の確認", "更新の完了"}));
    EXPECT_EQ(quantity(1), "12");
    EXPECT_EQ(quantity(2), "20");
    EXPECT_EQ(grid().GetText(MovementUpdate::ColAmount, 1), "1,200");
    EXPECT_EQ(grid().GetText(MovementUpdate::ColAmount, 2), "2,000");
    EXPECT_EQ(storedQuantities(), (QStringList{"0000012", "0000020"}));
    EXPECT_EQ(stock(), "122");  // 100 + 7 + 15
    EXPECT_EQ(grid().ActiveRow(), 2);
    EXPECT_EQ(grid().ActiveCol(), MovementUpdate::ColSuu + 1);
    EXPECT_TRUE(m_form->isEnabled());
}

TEST_F(frmMainKeysTest, TabAndEscLeaveAFullPageBoxOfTheListPrintDialog) {
    start();
    frmPriCheck_List dialog(*m_form);
    dialog.show();
    keytest::expectTabAndEscLeave(dialog, dialog.txtPage[0], QStringLiteral("1234"),
                                  dialog.txtPage[1]);
}
