// The stock page and the shipping list in the window: searches, views and header sorts as
// the grid shows them.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <QFileInfo>

#include "main/MovementList.h"
#include "platform/SpreadGrid.h"
#include "tests/FaultyDisk.h"
#include "tests/main/MainWindowFixture.h"

namespace {

class StockListPageTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addPartner("C002", "得意先二", false, true);
        addBaseData();
    }

    void stock(const QString& code, const QString& name, const QString& qty) {
        insert("Master", {"Code", "Name", "NyuPrice", "SyuPrice", "Unit", "Stock"},
               {code, name, "0000100", "0000150", "個", "0"});
        insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {code, qty, "0"});
    }

    void ship(const QString& code, const QString& name, const QString& date,
              const QString& customer, const QString& customerName, const QString& qty) {
        static int stamp = 0;
        insert("OutTB",
               {"Code", "Name", "SyuSuu", "SyuPrice", "SyuSakiCD", "SysName", "SyuDate", "Unit",
                "SyuNebiki", "RHenkyaku", "FHenkyaku", "TanCD", "TanName", "InpDate"},
               {code, name, qty, "0000010", customer, customerName, date, "個", "0000000",
                "0000000", "0000000", "T001", "担当一", QString::number(++stamp)});
    }

    void enter(QLineEdit* box, const QString& text) {
        box->setText(text);
        short key = 13;
        m_form->CodeBoxKeyPress(m_form->SSTab->currentIndex(), key);
    }

    static QStringList column(SpreadGrid* g, int col) {
        QStringList out;
        for (int r = 1; r <= g->MaxRows(); ++r) out << g->GetText(col, r);
        return out;
    }
};

TEST_F(StockListPageTest, StockSearchViewsAndSort) {
    stock("A1", "一", "5");
    stock("A2", "二", "12");
    stock("A3", "三", "1.5");
    stock("A4", "四", "0");
    frmMain& f = loadForm();
    showForm();
    f.SSTab->setCurrentIndex(2);
    StockPage& z = *f.Zai;
    SpreadGrid* g = z.Sprd_Zai;

    enter(z.txtZBarCode, "A*");
    EXPECT_EQ(column(g, 1), (QStringList{"A1", "A2", "A3"}));  // stock "0" hidden
    EXPECT_EQ(g->GetText(1, 0), "▲ コード");
    EXPECT_EQ(g->GetText(2, 0), "▽ 名称");
    EXPECT_EQ(g->GetText(3, 0), "▽在庫数");
    EXPECT_EQ(g->GetText(6, 0), "－");
    EXPECT_FALSE(z.g_Z_Search_Now.isNull());

    g->SetActiveCell(2, 1);  // A1 highlighted
    z.Sprd_Zai_Click(3, 0);
    EXPECT_EQ(column(g, 1), (QStringList{"A2", "A1", "A3"}));
    EXPECT_EQ(g->GetText(3, 0), "▲在庫数");
    EXPECT_EQ(g->GetText(1, 0), "▽ コード");
    EXPECT_EQ(g->ActiveRow(), 2);  // the product keeps the highlight
    z.Sprd_Zai_Click(6, 0);
    EXPECT_EQ(column(g, 1), (QStringList{"A2", "A1", "A3"}));

    frmMain::Press(z.optZDetail);
    ASSERT_EQ(g->MaxRows(), 3 * 7);
    EXPECT_EQ(g->GetText(1, 8), "A2");  // buffer order, not the sorted order
    EXPECT_EQ(g->GetText(1, 0), "コード");
    z.Sprd_Zai_Click(3, 0);  // no sort in the detail view
    EXPECT_EQ(g->GetText(1, 1), "A1");
    frmMain::Press(z.optZNormal);

    // Scans build a list newest first; a hidden product keeps the list and its buffer.
    enter(z.txtZBarCode, "");
    EXPECT_EQ(g->MaxRows(), 0);
    enter(z.txtZBarCode, "A1");
    enter(z.txtZBarCode, "a2");
    enter(z.txtZBarCode, "A2");  // already listed: only selected
    EXPECT_EQ(column(g, 1), (QStringList{"A2", "A1"}));
    enter(z.txtZBarCode, "A4");
    EXPECT_EQ(boxTitles(), QStringList{" 在庫数 非該当"});
    frmMain::Press(z.optZDetail);
    EXPECT_EQ(g->MaxRows(), 2 * 7);
    EXPECT_EQ(g->GetText(1, 1), "A1");  // oldest first after a view switch
}

TEST_F(StockListPageTest, ShippingDetailSortRegroupsAndKeepsTotals) {
    ship("P001", "b", "20050331", "C001", "得意先一", "0000001");
    ship("P002", "a", "20050331", "C002", "得意先二", "0000002");
    ship("P001", "b", "20050401", "C002", "得意先二", "0000004");
    frmMain& f = loadForm();
    showForm();
    f.SSTab->setCurrentIndex(4);
    ListPage& sl = *f.SL;
    SpreadGrid* g = sl.Sprd;
    sl.cmdKensaku_Click();
    EXPECT_EQ(column(g, 1),
              (QStringList{"2005/03/31", "2005/03/31", MovementList::SubtotalLabel(), "2005/04/01",
                           MovementList::SubtotalLabel(), MovementList::TotalLabel()}));
    EXPECT_EQ(g->GetText(1, 0), "▲ 出荷日");
    EXPECT_EQ(g->GetText(5, 6), "7");
    EXPECT_EQ(g->GetText(7, 6), "70");

    g->SetActiveCell(1, 4);  // P001 of 2005/04/01
    sl.Sprd_Click(3, 0);
    EXPECT_EQ(column(g, 3), (QStringList{"得意先一", "", "得意先二", "得意先二", "", ""}));
    EXPECT_EQ(g->GetText(2, 2), "　　（出荷先 計）");
    EXPECT_EQ(g->GetText(3, 0), "▲ 出荷先");
    EXPECT_EQ(g->GetText(1, 0), "▽ 出荷日");
    EXPECT_EQ(g->GetText(7, 6), "70");
    EXPECT_EQ(g->GetText(8, g->ActiveRow()), "P001");
    EXPECT_EQ(g->GetText(1, g->ActiveRow()), "2005/04/01");
    sl.Sprd_Click(5, 0);  // the quantity does not sort a detail list
    EXPECT_EQ(g->GetText(3, 0), "▲ 出荷先");

    // Summary: column 1 "－", the customer column shows the chosen customer.
    sl.chkSum->setChecked(true);
    sl.cmbSaki->setCurrentIndex(sl.cmbSaki->findText("得意先二"));
    sl.cmdKensaku_Click();
    EXPECT_EQ(column(g, 8), (QStringList{"P002", "P001"}));
    EXPECT_EQ(g->GetText(1, 0), "－");
    EXPECT_EQ(g->GetText(3, 1), "得意先二");
    EXPECT_EQ(sl.m_SLSakiCode, "C002");
    sl.Sprd_Click(5, 0);
    EXPECT_EQ(column(g, 8), (QStringList{"P001", "P002"}));
    EXPECT_EQ(g->GetText(5, 0), "▲数量");

    // Enter on an empty box resets the page.
    enter(sl.txtBarCode, "");
    EXPECT_EQ(g->MaxRows(), 0);
    EXPECT_FALSE(sl.chkSum->isChecked());
    EXPECT_EQ(sl.cmbSaki->currentText(), "（すべて）");
    EXPECT_TRUE(boxes().empty());
}

// A stock search whose read the disk refuses, a pattern's or a code's, is told in one Japanese box
// naming the I/O error and the data folder: no box of the store's in English calling the file
// damaged. The grid keeps what it showed, and the search once the disk reads again finds the
// rows.
TEST_F(StockListPageTest, ASearchWhoseReadTheDiskRefusesNamesTheIoError) {
    stock("A1", "一", "5");
    frmMain& f = loadForm();
    showForm();
    f.SSTab->setCurrentIndex(2);
    StockPage& z = *f.Zai;
    const QString folder = QFileInfo(g_DBCtl->dbName()).absolutePath();
    for (const char* text : {"A*", "A1"}) {
        SCOPED_TRACE(text);
        QFile::remove(boxLog());
        {
            FaultyDisk disk(".mdb", FaultyDisk::Op::Read, EIO);
            enter(z.txtZBarCode, text);
            EXPECT_TRUE(disk.struck());
        }
        const auto b = boxes();
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].title, "検索エラー");
        EXPECT_EQ(b[0].icon, "critical");
        EXPECT_EQ(b[0].text, "フォルダ 「" + folder +
                                 "」 の データファイルを 読み書きできなかったため"
                                 "（装置の読み書きに失敗しました）、\r\n「 " +
                                 g_ListIniFileIO->MainTab(2) +
                                 " 」 の検索ができませんでした。\r\n\r\n　ディスクや 装置を "
                                 "確かめてから、再度 「検索」 を押して下さい。　　");
        EXPECT_EQ(z.Sprd_Zai->MaxRows(), 0);
    }
    QFile::remove(boxLog());
    enter(z.txtZBarCode, "A*");
    EXPECT_EQ(column(z.Sprd_Zai, 1), QStringList{"A1"});
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
