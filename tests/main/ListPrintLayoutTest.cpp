// The three list layouts and their print run on a recording printer: page breaks, the rows
// of the last page, headings of the views, the header, failures and copies.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFontMetrics>
#include <algorithm>

#include "common/PrintRun.h"
#include "common/Printer_Properties.h"
#include "main/ListPrintRun.h"
#include "main/rptList_InOut.h"
#include "main/rptList_Stock.h"
#include "platform/RecordingPrintDevice.h"
#include "tests/PrintErrorBox.h"
#include "tests/common/CommonTestSupport.h"
#include "tests/common/LayoutPrinterTest.h"
#include "tests/main/ListPrintTestSupport.h"

namespace {

using Item = RecordingPrintDevice::Item;
using listprint::lineAt;
using Kind = ListPrintRun::Kind;
using Page = QList<Item>;

// A grid whose cell (col, row) reads "r<row>c<col>", or what `cell` makes of it.
ListGridSource gridOf(int rows, std::function<QString(int, int)> cell = {}) {
    // By default the cell at column 1, row 26 reads "r26c1". The page-break tests search for these
    // texts to see which rows landed on which page.
    if (!cell) cell = [](int col, int row) { return QStringLiteral("r%1c%2").arg(row).arg(col); };
    return {rows, cell};
}

// Fixture over a recording printer. run() builds the layout for a kind, counts the pages that
// `rows` need and prints the range from start to end; the layout is kept in a member so that tests
// can read label positions after the print.
class ListPrintTest : public LayoutPrinterTest {
protected:
    bool run(Kind kind, int rows, int start, int end, const ListPrintRun::Header& header = {},
             const ListGridSource* grid = nullptr) {
        layout = ListPrintRun::layoutFor(kind);
        // max is the page count of the whole grid, not of the range printed, so a page's footer
        // still counts every page (see RangeOfPagesKeepsTheWholeCount).
        const int max = ListPrintRun::pageCount(kind, rows);
        const ListGridSource g = grid ? *grid : gridOf(rows);
        return ListPrintRun::print(*layout, kind, {max, start, end}, header, g);
    }
    // Reads the last document the device recorded, so it needs a run that reached the device
    // first.
    const QList<Page>& pages() const { return dev().documents.back().pages; }

    // Collects the text items of a page in the order they were drawn and skips every other item.
    static QStringList texts(const Page& page) {
        QStringList t;
        for (const Item& i : page)
            if (i.op == RecordingPrintDevice::Op::Text) t << i.text;
        return t;
    }
    // Fills in a colour (bands) or black fills of a width (rules).
    static int fills(const Page& page, const QColor& colour, int width = -1) {
        // A width of -1 matches fills of any width; the rule checks pass the width of a full row
        // rule, for example 16095 - 300 on the stock list.
        int n = 0;
        for (const Item& i : page)
            if (i.op == RecordingPrintDevice::Op::Fill && i.color == colour &&
                (width < 0 || i.rect.width() == width))
                ++n;
        return n;
    }
    // The text drawn at this top-left, or "".
    static QString textAt(const Page& page, int x, int y) {
        // Matches only on the exact top-left point of the item; the empty result means no text
        // starts there, so a misplaced cell fails the EXPECT_EQ it feeds.
        for (const Item& i : page)
            if (i.op == RecordingPrintDevice::Op::Text && i.rect.topLeft() == QPoint(x, y))
                return i.text;
        return QString();
    }

    TestEnvironment env;
    std::unique_ptr<ListLayout> layout;
};

// kBand is the colour of the row bands and kBlack the colour of the rules that fills() counts.
const QColor kBand(255, 255, 128);
const QColor kBlack(Qt::black);

// The cases show 25 rows per stock page (25 gives 1 page, 26 gives 2, 5000 gives 200) and 10 per
// receiving or shipping page (10 gives 1, 11 gives 2, 95 gives 10); 0 rows give 0 pages. kindOf
// matches the title with its space, and the title without it gives no kind.
TEST(ListPrintRules, PageCountsAndKinds) {
    const struct {
        Kind kind;
        int rows, pages;
    } cases[] = {{Kind::Stock, 25, 1}, {Kind::Stock, 26, 2}, {Kind::Stock, 5000, 200},
                 {Kind::In, 10, 1},    {Kind::In, 11, 2},    {Kind::Out, 95, 10},
                 {Kind::In, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ListPrintRun::pageCount(c.kind, c.rows), c.pages) << c.rows;
    EXPECT_EQ(ListPrintRun::kindOf("在庫商品 一覧"), Kind::Stock);
    EXPECT_EQ(ListPrintRun::kindOf("入荷商品 一覧"), Kind::In);
    EXPECT_EQ(ListPrintRun::kindOf("出荷商品 一覧"), Kind::Out);
    EXPECT_FALSE(ListPrintRun::kindOf("在庫商品一覧").has_value());
}

// The cases on 7 pages: "0".."3" becomes 1..3, "5".."2" becomes 5..7, "9".."12" and empty boxes
// both become 1..7, "3".."0" becomes 3..7, and "7".."7" is kept.
TEST(ListPrintRules, PageBoxesRepairedOnSevenPages) {
    const struct {
        const char *first, *last;
        int start, end;
    } cases[] = {{"0", "3", 1, 3}, {"5", "2", 5, 7}, {"9", "12", 1, 7},
                 {"", "", 1, 7},   {"3", "0", 3, 7}, {"7", "7", 7, 7}};
    for (const auto& c : cases) {
        QString first = c.first, last = c.last;
        PrintRun::repairRange(first, last, 7);
        EXPECT_EQ(first.toInt(), c.start) << c.first << ".." << c.last;
        EXPECT_EQ(last.toInt(), c.end) << c.first << ".." << c.last;
    }
}

// The date, the time and 現在 are each separated by two spaces, and seconds are dropped.
TEST(ListPrintRules, SearchTimeText) {
    EXPECT_EQ(ListPrintRun::searchTimeText(QDateTime(QDate(2004, 5, 6), QTime(14, 7, 59))),
              "2004/05/06  14:07  現在");
}

// 30 stock rows need 2 pages: rows 1 to 25 on the first page and 26 to 30 on the second.
TEST_F(ListPrintTest, StockListOfThirtyRowsBreaksAfterTwentyFive) {
    ListPrintRun::Header h;
    h.searchTime = QDateTime(QDate(2004, 5, 6), QTime(14, 7));
    ASSERT_TRUE(run(Kind::Stock, 30, 1, 2, h));
    ASSERT_EQ(dev().documents.size(), 1);
    EXPECT_TRUE(dev().documents[0].ended);
    ASSERT_EQ(pages().size(), 2) << "no blank page after the last";
    const Page& p1 = pages()[0];
    const Page& p2 = pages()[1];
    EXPECT_TRUE(texts(p1).contains("在庫 明細一覧"));
    EXPECT_TRUE(texts(p1).contains("2004/05/06  14:07  現在"));
    EXPECT_TRUE(texts(p1).contains("r25c1"));
    EXPECT_FALSE(texts(p1).contains("r26c1"));
    // Bands lie behind every other layout row from row 0, so 25 rows get 13 bands (rows 0, 2, ...,
    // 24).
    EXPECT_EQ(fills(p1, kBand), 13);
    EXPECT_EQ(fills(p1, kBlack, 16095 - 300), 25 + 2) << "25 row rules and the heading rules";

    // Page 2: grid rows 26 to 30 in layout rows 0 to 4, nothing below.
    for (int r = 26; r <= 30; ++r) {
        // Stock layout rows start at y 2115 with a pitch of 360, so grid row 30 (layout row 4)
        // prints at 2115 + 4 * 360 = 3555, with column 1 at x 554 and column 2 at x 2100.
        const int row = r - 26;
        EXPECT_EQ(textAt(p2, 554, 2115 + 360 * row), QStringLiteral("r%1c1").arg(r));
        EXPECT_EQ(textAt(p2, 2100, 2115 + 360 * row), QStringLiteral("r%1c2").arg(r));
    }
    EXPECT_FALSE(texts(p2).contains("r25c1"));
    EXPECT_EQ(fills(p2, kBand), 3) << "bands behind rows 0, 2 and 4 only";
    EXPECT_EQ(fills(p2, kBlack, 16095 - 300), 5 + 2);
    // The texts at y 765 read the page number followed by the page count: 2 and 2 here, 2 and 7 in
    // the range test below.
    EXPECT_EQ(lineAt(p2, 765), "22") << "page 2 of 2";
    EXPECT_EQ(lineAt(p2, 810), "/");
    EXPECT_EQ(lineAt(p2, 780), "ページ");
}

// Exactly 25 rows fill one page completely, with 13 bands and 27 rules, and no second page
// follows.
TEST_F(ListPrintTest, StockListOfExactlyOnePage) {
    ASSERT_TRUE(run(Kind::Stock, 25, 1, 1));
    ASSERT_EQ(pages().size(), 1);
    EXPECT_EQ(fills(pages()[0], kBand), 13);
    EXPECT_EQ(fills(pages()[0], kBlack, 16095 - 300), 25 + 2);
}

// Both views print all seven shared headings and the nine value columns; 値引き and （合計） appear only
// in the detail view, where normalView is false.
TEST_F(ListPrintTest, StockHeadingsOfTheTwoViews) {
    // Full-width texts print whole, so each value is one text item.
    const ListGridSource grid =
        gridOf(1, [](int col, int) { return QStringLiteral("値%1").arg(col); });
    for (bool normal : {true, false}) {
        SCOPED_TRACE(normal ? "normal view" : "detail view");
        ListPrintRun::Header h;
        h.normalView = normal;
        ASSERT_TRUE(run(Kind::Stock, 1, 1, 1, h, &grid));
        const QStringList t = texts(pages()[0]);
        for (const char* heading :
             {"コード", "商品名", "最低在庫数", "在庫数", "単位", "入荷単価", "出荷単価"})
            EXPECT_TRUE(t.contains(heading)) << heading;
        EXPECT_EQ(t.contains("値引き"), !normal);
        EXPECT_EQ(t.contains("（合計）"), !normal);
        for (int col = 1; col <= 9; ++col)
            EXPECT_TRUE(t.contains(QStringLiteral("値%1").arg(col))) << "column " << col;
    }
}

// 175 rows make 7 pages. Printing pages 2 and 3 draws two pages, which begin with rows 26 and 51.
TEST_F(ListPrintTest, RangeOfPagesKeepsTheWholeCount) {
    ASSERT_TRUE(run(Kind::Stock, 7 * 25, 2, 3));
    ASSERT_EQ(pages().size(), 2);
    EXPECT_TRUE(texts(pages()[0]).contains("r26c1"));
    EXPECT_EQ(lineAt(pages()[0], 765), "27") << "2 / 7 ページ";
    EXPECT_TRUE(texts(pages()[1]).contains("r51c1"));
}

// The 3 copies chosen in the printer dialog reach the document as a count, while the 12 receiving
// rows are drawn once, on 2 pages.
TEST_F(ListPrintTest, CopiesAreTheDevicesNotRedrawnPages) {
    dev().chosenCopies = 3;
    ASSERT_EQ(PrinterSelect(nullptr), 0);
    ASSERT_TRUE(run(Kind::In, 12, 1, 2));
    ASSERT_EQ(dev().documents.size(), 1);
    EXPECT_EQ(dev().documents[0].copies, 3);
    EXPECT_EQ(pages().size(), 2);
}

// 23 receiving rows take 3 pages, and the third page holds grid rows 21 to 23.
TEST_F(ListPrintTest, ReceivingListOfTwentyThreeRows) {
    ListPrintRun::Header h;
    h.search = {"2024", "04", "01", "2024", "04", "30", "仕入先一", "（すべて）", "担当一", false};
    ASSERT_TRUE(run(Kind::In, 23, 1, 3, h));
    ASSERT_EQ(pages().size(), 3);
    const Page& p3 = pages()[2];
    // Rows 21 to 23 in layout rows 0 to 2 (line 1 of a row: the date and the code).
    for (int r = 21; r <= 23; ++r) {
        // Receiving layout rows start at y 2400 with a pitch of 870; within a row the code line is
        // at +60 and the charge line at +360. Row 23, for example, has its top at 2400 + 2 * 870 =
        // 4140.
        const int top = 2400 + 870 * (r - 21);
        EXPECT_EQ(textAt(p3, layout->label("LbCode", r - 21).left, top + 60),
                  QStringLiteral("r%1c8").arg(r));
        EXPECT_EQ(textAt(p3, layout->label("LbCharge", r - 21).left, top + 360),
                  QStringLiteral("r%1c9").arg(r));
    }
    EXPECT_FALSE(texts(p3).contains("r24c1"));
    EXPECT_EQ(fills(p3, kBand), 3);
    EXPECT_EQ(fills(p3, kBlack, 15990 - 1110), 3 + 2);
    // On the receiving list each row has a band: 10 on the full first page and 3 on the last page.
    // Its rules are 15990 - 1110 wide.
    EXPECT_EQ(fills(pages()[0], kBand), 10);
    const QStringList head = texts(p3);
    for (const char* t : {"入荷 明細一覧", "入荷先 ：", "仕入先一", "（すべて）", "担当一",
                          "入荷日", "備考", "担当者", "返却数"})
        EXPECT_TRUE(head.contains(t)) << t;
    // The search period is printed on the line at y 1200 in Japanese year, month and day form.
    EXPECT_EQ(lineAt(p3, 1200), "2024年04月01日～2024年04月30日");
    // The line at y 600 ends with the page number and count, 3 and 3, followed by ページ.
    EXPECT_TRUE(lineAt(p3, 600).endsWith("33ページ")) << "page 3 of 3";
}

// In the summed view, both lists drop the date and remarks headings and keep the rest; the
// shipping list also keeps both return headings.
TEST_F(ListPrintTest, SummaryHidesDateAndRemarksHeadings) {
    for (Kind kind : {Kind::In, Kind::Out}) {
        ListPrintRun::Header h;
        h.search.summary = true;
        ASSERT_TRUE(run(kind, 2, 1, 1, h));
        const QStringList t = texts(pages()[0]);
        const bool out = kind == Kind::Out;
        EXPECT_FALSE(t.contains(out ? "出荷日" : "入荷日"));
        EXPECT_FALSE(t.contains("備考"));
        for (const char* shown : {"コード", "商品名", "担当者", "数量", "値引き", "（合計）"})
            EXPECT_TRUE(t.contains(shown)) << shown;
        if (out) {
            EXPECT_TRUE(t.contains("良品返品"));
            EXPECT_TRUE(t.contains("不良返品"));
        }
    }
}

TEST_F(ListPrintTest, EachGridColumnLandsInItsRowLabel) {
    // Full-width texts print whole at the label's left, or their width before its right edge.
    const ListGridSource grid =
        gridOf(1, [](int col, int) { return QStringLiteral("列%1").arg(col, 2, 10, QChar('0')); });
    const struct {
        Kind kind;
        std::vector<std::pair<int, const char*>> map;
    } cases[] = {
        {Kind::Stock,
         {{1, "LbCode"},
          {2, "LbGoods"},
          {3, "LbStock"},
          {4, "LbInPrice"},
          {5, "LbOutPrice"},
          {6, "LbDiscount"},
          {7, "LbSum"},
          {8, "LbUnit"},
          {9, "LbMinStock"}}},
        {Kind::In,
         {{1, "LbDate"},
          {2, "LbGoods"},
          {3, "LbStore"},
          {4, "LbPrice"},
          {5, "LbNum"},
          {6, "LbDiscount"},
          {7, "LbSum"},
          {8, "LbCode"},
          {9, "LbCharge"},
          {10, "LbHenkyaku"},
          {11, "LbUnit"},
          {12, "LbMemo"}}},
        {Kind::Out,
         {{1, "LbDate"},
          {2, "LbGoods"},
          {3, "LbStore"},
          {4, "LbPrice"},
          {5, "LbNum"},
          {6, "LbDiscount"},
          {7, "LbSum"},
          {8, "LbCode"},
          {9, "LbCharge"},
          {10, "LbRHenkyaku"},
          {11, "LbFHenkyaku"},
          {12, "LbUnit"},
          {13, "LbMemo"}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(run(c.kind, 1, 1, 1, {}, &grid));
        const Page& page = pages()[0];
        for (const auto& [col, name] : c.map) {
            const LayoutLabel& l = layout->label(name, 0);
            // em is the label's font size in twips at 20 twips per point. The test takes each
            // "列NN" text to be 3 em wide, so at size 9 (em 180) a right-aligned label (alignment
            // 1) places the text at left + width - 540, and a centred one (alignment 2) at the
            // label's middle minus 270.
            const int em = qRound(1440 / 72.0 * l.fontSize);
            const QString text = QStringLiteral("列%1").arg(col, 2, 10, QChar('0'));
            int x = l.left;
            if (l.alignment == 1) x = l.left + l.width - 3 * em;
            if (l.alignment == 2) x = qRound(l.left + l.width / 2.0 - 3 * em / 2.0);
            EXPECT_EQ(textAt(page, x, l.top), text) << name << " column " << col;
        }
    }
}

// A code of 13 wide letters and a unit of six full-width characters print whole within their
// boxes, smaller where they must, on every list.
TEST_F(ListPrintTest, CodesAndUnitsPrintWholeInTheirBoxes) {
    // A code of 13 wide letters and dashes and a unit of six full-width characters, placed in each
    // list's code and unit columns.
    const QString code = QStringLiteral("MW-WMWM-MWM-W"), unit = QStringLiteral("ケース箱箱箱");
    const struct {
        Kind kind;
        int codeCol, unitCol;
    } cases[] = {{Kind::Stock, 1, 8}, {Kind::In, 8, 11}, {Kind::Out, 8, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const ListGridSource grid = gridOf(1, [&](int col, int) {
            return col == c.codeCol ? code : col == c.unitCol ? unit : QString();
        });
        ASSERT_TRUE(run(c.kind, 1, 1, 1, {}, &grid));
        for (const auto& [name, text] : {std::pair{"LbCode", code}, {"LbUnit", unit}}) {
            SCOPED_TRACE(name);
            const LayoutLabel& l = layout->label(name, 0);
            // The text must appear as a single item, so it was not split. The font is rebuilt from
            // the recorded family and pixel size, with the label's bold, to measure the width
            // actually printed.
            const auto drawn = std::find_if(pages()[0].cbegin(), pages()[0].cend(),
                                            [&](const Item& i) { return i.text == text; });
            ASSERT_NE(drawn, pages()[0].cend()) << "printed whole";
            QFont font(drawn->fontFamily);
            font.setPixelSize(drawn->fontPixels);
            font.setBold(l.bold);
            const int x = drawn->rect.left();
            // The drawn text must start at or after the label's left edge and end at or before
            // left + width.
            EXPECT_GE(x, l.left);
            EXPECT_LE(x + QFontMetrics(font).horizontalAdvance(text), l.left + l.width);
        }
    }
}

// The box names the cause, as the printer gave it.
TEST_F(ListPrintTest, EveryPrinterFailureStopsWithOneBoxNamingItsCauseAndNoDocument) {
    using F = RecordingPrintDevice::FailAt;
    using C = PrintDevice::Failure;
    // Adds two cases to the shared printer failures: one fails StartPage before the first page,
    // and one fails a draw after one page, so the failure falls on page 2.
    QList<printerror::Kind> cases(std::begin(printerror::kKinds), std::end(printerror::kKinds));
    cases << printerror::Kind{"NoFirstPage", F::StartPage, 0, C::NoNewPage}
          << printerror::Kind{"DrawOnPage2", F::Draw, 1, C::DeviceError};
    // The environment's box log is never cleared between cases, so the expected count grows by one
    // with each failed run.
    int boxes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dev().failAt = c.at;
        dev().failAfterPages = c.afterPages;
        EXPECT_FALSE(run(Kind::Out, 25, 1, 3));
        for (const auto& d : dev().documents) EXPECT_FALSE(d.ended);
        const auto log = env.boxes();
        ASSERT_EQ(log.size(), ++boxes) << "one box per failed run";
        EXPECT_EQ(log.back()["title"].toString(), " 印刷エラー");
        EXPECT_EQ(log.back()["icon"].toString(), "critical");
        EXPECT_EQ(log.back()["text"].toString(),
                  printerror::boxText(PrintDevice::failureLine(c.cause)));
        // Nothing of the failed run is left in the layout.
        for (int i = 0; i < rptList_InOut::RowsPerPage; ++i) {
            EXPECT_TRUE(layout->label("LbCode", i).caption.isEmpty());
            EXPECT_TRUE(layout->line("LnIn", i).visible);
            EXPECT_TRUE(layout->label("LbYerrow", i).visible);
        }
    }
    // With failures turned off, the same run prints and ends its document, so no failed run left
    // the device or the layout unusable.
    dev().failAt = F::Nothing;
    EXPECT_TRUE(run(Kind::Out, 25, 1, 3));
    EXPECT_TRUE(dev().documents.back().ended);
}

// Only the exact value "ZERO" moves the offsets. In the stock cases, physical offsets of 100,100
// become the reference positions 125,250 (dots), and 150,300 become -25,-50. "zero", "ZERO " and
// an empty value leave the offsets at 100,100.
TEST_F(ListPrintTest, ZeroOffsetsRebaseOnTheReferenceLines) {
    const auto stock = ListPrintRun::layoutFor(Kind::Stock);
    const auto in = ListPrintRun::layoutFor(Kind::In);
    const struct {
        const ListLayout* layout;
        const char* value;
        double physX, physY, wantX, wantY;
    } cases[] = {
        // Line10 at 300 twips = 125 dots at 600 dpi; Line1 at 600 twips = 250 dots.
        {stock.get(), "ZERO", 100, 100, 125, 250},
        {stock.get(), "ZERO", 150, 300, -25, -50},
        {stock.get(), "zero", 100, 100, 100, 100},
        {stock.get(), "ZERO ", 100, 100, 100, 100},
        {stock.get(), "", 100, 100, 100, 100},
        // 1110 twips = 462.5 dots; 374 twips = 155.83 dots.
        {in.get(), "ZERO", 100, 100, 462.5, 374 / 1440.0 * 600},
    };
    for (const auto& c : cases) {
        // The dpi and offsets are globals that correctOffsets reads and writes, so each case sets
        // them again before it runs.
        g_DpiX = g_DpiY = 600;
        g_OffsetX = c.physX;
        g_OffsetY = c.physY;
        ListPrintRun::correctOffsets(*c.layout, c.value);
        EXPECT_DOUBLE_EQ(g_OffsetX, c.wantX) << c.value;
        EXPECT_DOUBLE_EQ(g_OffsetY, c.wantY) << c.value;
    }
}

}  // namespace
