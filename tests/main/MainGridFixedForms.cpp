// Main's grids in their fonts show every caption whole, sort marks included.
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>

#include "platform/SpreadGrid.h"
#include "tests/TextWidth.h"
#include "tests/main/MainWindowFixture.h"

namespace {

class MainGridFixedForms : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
    }
};

// Each visible caption that is not empty must fit its column, measured in the header's font
// without margins.
TEST_F(MainGridFixedForms, EveryCaptionShowsWhole) {
    frmMain& f = loadForm();
    showForm();
    for (int page = 0; page <= 4; ++page) {
        f.SSTab->setCurrentIndex(page);
        QApplication::processEvents();
        // Page(page)->Grid() gives the list grid of each of the five pages in turn, so the stock
        // and list pages are covered as well as the recording pages.
        SpreadGrid& g = *f.Page(page)->Grid();
        const QHeaderView* header = g.horizontalHeader();
        // Grid columns count from 1 and row 0 holds the captions, while Qt's columns count from 0.
        // So grid column 1 is Qt column 0, hence col - 1.
        for (int col = 1; col <= g.MaxCols(); ++col) {
            const QString caption = g.GetText(col, 0).trimmed();
            if (g.isColumnHidden(col - 1) || caption.isEmpty()) continue;
            SCOPED_TRACE(std::to_string(page) + " " + caption.toStdString());
            EXPECT_GE(g.columnWidth(col - 1), TextWidth(header->font(), caption));
        }
    }
}

// After a search and after each sort the sortable columns' captions carry a mark before their
// titles; each caption with its mark shows whole in its column, measured in the captions' font
// with the room the header leaves around a caption, on every list page in both forms.
class MainMarkedCaptions : public MainWindowFixture {
protected:
    // Two products, each with a stock row, one receipt and one shipment on 20050331. This gives
    // every list two rows to sort. Appending the code to InpDate keeps each product's stamps
    // distinct.
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
        addProduct("P002", "商品二");
        for (const char* code : {"P001", "P002"}) {
            insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {code, "5", "0"});
            insert("InpTB",
                   {"Code", "Name", "NyuSuu", "NyuPrice", "NyuSakiCD", "NysName", "NyuDate",
                    "NyuTime", "Unit", "NyuNebiki", "Henkyaku", "TanCD", "TanName", "InpDate"},
                   {code, "商品", "0000001", "0000100", "S001", "仕入先一", "20050331", "090000",
                    "個", "0000000", "0000000", "T001", "担当一", QString("20050331%1").arg(code)});
            insert("OutTB",
                   {"Code", "Name", "SyuSuu", "SyuPrice", "SyuSakiCD", "SysName", "SyuDate", "Unit",
                    "SyuNebiki", "RHenkyaku", "FHenkyaku", "TanCD", "TanName", "InpDate"},
                   {code, "商品", "0000001", "0000010", "C001", "得意先一", "20050331", "個",
                    "0000000", "0000000", "0000000", "T001", "担当一",
                    QString("20050331%1").arg(code)});
        }
    }

    // A sort mark is ▲ or ▽ as the caption's first character.
    static bool marked(const QString& caption) {
        return caption.startsWith(QStringLiteral("▲")) || caption.startsWith(QStringLiteral("▽"));
    }

    // Every caption of the grid whole; returns how many carry a mark.
    static int expectWhole(SpreadGrid& g, const std::string& state) {
        const QHeaderView& h = *g.horizontalHeader();
        // The header margin comes on both sides of a caption, hence twice the style's metric.
        const int margins = 2 * g.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &h);
        int marks = 0;
        for (int col = 1; col <= g.MaxCols(); ++col) {
            const QString caption = g.GetText(col, 0);
            // Unlike the test above, the caption is measured untrimmed, so any padding around its
            // mark counts toward the width.
            if (g.isColumnHidden(col - 1) || caption.trimmed().isEmpty()) continue;
            if (marked(caption)) ++marks;
            EXPECT_GE(g.columnWidth(col - 1), TextWidth(h.font(), caption) + margins)
                << state << ", column " << col << " 「" << caption.toStdString() << "」";
        }
        return marks;
    }

    // The captions after the search that filled the grid, then after a sort by each column.
    template <typename SortBy>
    void expectWholeThroughSorts(SpreadGrid& g, const std::string& form, SortBy sortBy) {
        // Sorting needs at least two rows to mean anything.
        ASSERT_GE(g.MaxRows(), 2) << form;
        // After a search at least one caption must already carry a mark. After each sort only the
        // widths are checked, not the count.
        EXPECT_GT(expectWhole(g, form + " after the search"), 0) << form;
        for (int col = 1; col <= g.MaxCols(); ++col) {
            if (g.isColumnHidden(col - 1)) continue;
            // Every visible column is clicked, including those without a mark, so a click on a
            // column that does not sort must not widen a caption past its column either.
            sortBy(col);
            QApplication::processEvents();
            expectWhole(g, form + " sorted by column " + std::to_string(col));
        }
    }
};

TEST_F(MainMarkedCaptions, ShowWholeOnEveryListPageAndForm) {
    frmMain& f = loadForm();
    showForm();

    f.SSTab->setCurrentIndex(2);
    QApplication::processEvents();
    StockPage& z = *f.Zai;
    // With "*" in the code box, Enter (key code 13) runs the stock search that fills the grid.
    z.txtZBarCode->setText(QStringLiteral("*"));
    short enter = 13;
    f.CodeBoxKeyPress(2, enter);
    QApplication::processEvents();
    expectWholeThroughSorts(*z.Sprd_Zai, "stock", [&](int col) { z.Sprd_Zai_Click(col, 0); });

    // Page 3 holds the receipts list and page 4 the shipments list, and each is checked in detail
    // view and in summary view.
    for (ListPage* list : {f.NL, f.SL}) {
        const std::string page = list == f.NL ? "receipts" : "shipments";
        f.SSTab->setCurrentIndex(list == f.NL ? 3 : 4);
        QApplication::processEvents();
        for (bool summary : {false, true}) {
            list->chkSum->setChecked(summary);
            list->cmdKensaku_Click();
            QApplication::processEvents();
            expectWholeThroughSorts(*list->Sprd, page + (summary ? " summary" : " detail"),
                                    [&](int col) { list->Sprd_Click(col, 0); });
        }
    }
    // No message box may have appeared during the whole run, for example from an empty search.
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
