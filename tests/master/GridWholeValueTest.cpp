// Master's lists take a scanned or pasted value whole or refuse it whole, and show their
// fixed-form texts and captions whole in the font the grid is shown in.
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>

#include "master/PartnersPage.h"
#include "master/ProductsPage.h"
#include "tests/TextWidth.h"
#include "tests/master/MasterFixture.h"
#include "tests/platform/SpreadGridKeys.h"
#include "tests/platform/SpreadGridShownText.h"

namespace {

using SpreadGridShownText::fitsItsColumn;

class GridWholeValueTest : public MasterFixture {
protected:
    // Returns the grid's QLineEdit only while it is visible, that is, while a cell is being
    // edited, and nullptr otherwise. An EXPECT_EQ against nullptr therefore means editing has
    // ended.
    QLineEdit* editor(SpreadGrid& g) {
        auto* e = g.findChild<QLineEdit*>();
        return e && e->isVisible() ? e : nullptr;
    }
};

// The product list's 入荷数 of a registered product: a scanned 2.5 was stored as 25, a pasted
// one as 3. Each is refused with the box, and 更新 has nothing to store.
TEST_F(GridWholeValueTest, AProductCountRefusesADecimalScannedOrPasted) {
    addProduct("P1", "一");
    showForm();
    enter(0, QStringLiteral("*"));
    ListPage& page = list(frmMaster::Products);
    SpreadGrid& g = *page.Sprd;
    ASSERT_EQ(g.GetText(1, 1), "P1");
    // Typing with the false flag is how these tests feed a keystroke scan, the same form
    // GridEntryTest uses.
    const auto scan = [&] {
        SpreadGridKeys::type(QStringLiteral("2.5"), false);
        SpreadGridKeys::enter(false);
    };
    const auto paste = [&] {
        QApplication::clipboard()->setText(QStringLiteral("2.5"));
        // Calls the base class's edit to open the editor on the current cell. selectAll then makes
        // the Ctrl+V replace the cell's "1" rather than add to it; "\x16" is the character Ctrl+V
        // produces.
        g.QAbstractItemView::edit(g.currentIndex());
        QApplication::processEvents();
        ASSERT_NE(editor(g), nullptr);
        editor(g)->selectAll();
        SpreadGridKeys::key(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        SpreadGridKeys::enter();
    };
    // Boxes pile up across both roads, so after each refusal the title count is one more than
    // before: 1, then 2.
    int count = 0;
    for (const auto& [what, road] :
         {std::pair<const char*, std::function<void()>>{"scanned", scan}, {"pasted", paste}}) {
        SCOPED_TRACE(what);
        // Column 4 is 入荷数, which addProduct left at "1", the value each refusal must keep.
        g.SetActiveCell(4, 1);
        g.setFocus();
        QApplication::processEvents();
        road();
        EXPECT_EQ(editor(g), nullptr);
        const QStringList titles = boxTitles();
        ASSERT_EQ(titles.size(), ++count);
        EXPECT_EQ(titles.last(), QStringLiteral("入力エラー"));
        EXPECT_EQ(g.GetText(4, 1), QStringLiteral("1")) << "the cell keeps its value";
        EXPECT_FALSE(page.Changed());
    }
    // Queues the answers for the boxes cmdUpdate_Click may raise. Since nothing was taken, the
    // stored NyuSuu must still read 1.
    answer({"yes", "ok"});
    page.cmdUpdate_Click();
    EXPECT_EQ(value("SELECT NyuSuu FROM Master WHERE Code='P1'"), QStringLiteral("1"));
}

// The 〒 column's own filter refuses "."; a scanned post code with one is refused whole,
// not stored without it.
TEST_F(GridWholeValueTest, AScannedPostCodeAFilterRefusesIsRefusedWhole) {
    showForm();
    m_form->SSTab_mas->setCurrentIndex(frmMaster::Partners);
    QApplication::processEvents();
    SpreadGrid& g = *list(frmMaster::Partners).Sprd;
    ASSERT_GE(g.MaxRows(), 1);
    // Column 3 is the 〒 column, as in the cells list below, and the scan goes into the last row.
    // An empty cell afterwards shows the value was refused whole rather than stored with its "."
    // dropped.
    g.SetActiveCell(3, g.MaxRows());
    g.setFocus();
    QApplication::processEvents();
    SpreadGridKeys::type(QStringLiteral("100.0001"), false);
    SpreadGridKeys::enter(false);
    EXPECT_EQ(g.GetText(3, g.MaxRows()), QString());
    ASSERT_FALSE(boxTitles().isEmpty());
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("入力エラー"));
}

// Serial-like codes, post codes, phone numbers, units and every caption show whole.
TEST_F(GridWholeValueTest, FixedFormTextsAndCaptionsShowWhole) {
    insert("Master", {"Code", "Name", "NyuSuu", "NyuPrice", "SyuSuu", "SyuPrice", "Unit", "Stock"},
           {"P2", "二", "1", "100", "1", "150", "ケース入", "0"});
    insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {"P2", "0", "0"});
    insert("KokyakuTB", {"Code", "Name", "Zip", "Tel", "Fax", "NyuKyk", "SyuKyk"},
           {"K1", "顧客", "100-0001", "03-0000-0000", "(03)0000-0000", "1", "1"});
    showForm();
    struct Cell {
        int page;
        const char* search;
        int col;
        const char* text;
    };
    // Each cell gives the page, the code the "*" search must bring to row 1, the column and the
    // fixed-form text whose shown width is checked.
    const QList<Cell> cells = {
        {frmMaster::Products, "P2", 8, "ケース入"},
        {frmMaster::Partners, "K1", 3, "100-0001"},
        {frmMaster::Partners, "K1", 5, "03-0000-0000"},
        {frmMaster::Partners, "K1", 6, "(03)0000-0000"},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.text);
        m_form->SSTab_mas->setCurrentIndex(c.page);
        QApplication::processEvents();
        enter(c.page, QStringLiteral("*"));
        SpreadGrid& g = *list(c.page).Sprd;
        ASSERT_EQ(g.GetText(1, 1), QString::fromLatin1(c.search));
        g.SetActiveCell(1, 1);
        EXPECT_TRUE(fitsItsColumn(g, c.col, 1, QString::fromUtf8(c.text)));
    }
    for (int page : {frmMaster::Products, frmMaster::Partners, frmMaster::Staff}) {
        m_form->SSTab_mas->setCurrentIndex(page);
        QApplication::processEvents();
        SpreadGrid& g = *list(page).Sprd;
        const QHeaderView* header = g.horizontalHeader();
        // Grid columns here are 1-based and Qt's are 0-based, hence col - 1. Row 0 holds the
        // caption; hidden columns and empty captions are skipped, and every other caption must fit
        // the column in the header's font.
        for (int col = 1; col <= g.MaxCols(); ++col) {
            const QString caption = g.GetText(col, 0).trimmed();
            if (g.isColumnHidden(col - 1) || caption.isEmpty()) continue;
            SCOPED_TRACE(caption.toStdString());
            EXPECT_GE(g.columnWidth(col - 1), TextWidth(header->font(), caption));
        }
    }
}

}  // namespace
