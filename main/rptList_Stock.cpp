/*
 * Builds the stock list page. It adds the title between two rules, the page number and page count,
 * the search time and a green heading band. Each entry of kColumns then gives one heading and 25
 * row labels. Rules under every row and yellow bands behind every second row follow. Elements are
 * added by name first, then drawn or registered as columns by that name.
 */
#include "main/rptList_Stock.h"

namespace {

const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");

// Heading position and row-label position, kept apart because only the code and goods columns
// differ.
struct ColumnDesign {
    const char* heading;
    int left, width;  // heading (and row labels unless given below)
    int rowLeft, rowWidth;
    int alignment;
    const char* rowName;
    int gridCol;
};

// Heading index = position in this table.
const ColumnDesign kColumns[] = {
    {"コード", 554, 855, 554, 1500, 0, "LbCode", 1},
    {"商品名", 2220, 4515, 2100, 4815, 0, "LbGoods", 2},
    {"最低在庫数", 6960, 1005, 6960, 1005, 1, "LbMinStock", 9},
    {"在庫数", 8010, 1665, 8010, 1665, 1, "LbStock", 3},
    {"単位", 9720, 735, 9720, 735, 2, "LbUnit", 8},
    {"入荷単価", 10500, 1005, 10500, 1005, 1, "LbInPrice", 4},
    {"出荷単価", 11550, 1005, 11550, 1005, 1, "LbOutPrice", 5},
    {"値引き", 12600, 1665, 12600, 1665, 1, "LbDiscount", 6},
    {"（合計）", 14310, 1665, 14310, 1665, 1, "LbSum", 7},
};

}  // namespace

rptList_Stock::rptList_Stock() : ListLayout(RowsPerPage) {
    addLine("Line1", -1, 6435, 600, 10153, 600, 2);
    LayoutLabel& title =
        addLabel("Label1", -1, 6435, 720, 3810, 495, QStringLiteral("在庫 明細一覧"), 2);
    title.fontName = kGothic;
    title.fontSize = 20.25;
    addLine("Line2", -1, 6435, 1200, 10153, 1200, 2);
    addLabel("LbPage", -1, 13650, 765, 555, 270, QString(), 2).fontSize = 12;
    addLabel("Label2", -1, 14145, 810, 255, 255, QStringLiteral("/"), 2);
    addLabel("LbSPage", -1, 14340, 765, 555, 270, QString(), 2).fontSize = 12;
    addLabel("Label3", -1, 14940, 780, 855, 255, QStringLiteral("ページ")).fontSize = 12;
    addLabel("LbDate", -1, 2100, 1080, 3450, 345).fontSize = 12;
    addLabel("Label4", -1, 300, 1560, 15795, 495).backColor = QColor(192, 255, 192);
    addLine("Line10", -1, 300, 1560, 16095, 1560, 1);
    addLine("Line11", -1, 300, 2040, 16095, 2040, 1);

    // k counts the headings, and also gives each heading's index.
    int k = 0;
    for (const ColumnDesign& c : kColumns) {
        addLabel("lbltltsub", k++, c.left, 1725, c.width, 255, QString::fromUtf8(c.heading),
                 c.alignment);
        // Row i has its top at 2115 + 360 × i. Example: row 24 starts at 10755.
        for (int i = 0; i < RowsPerPage; ++i)
            addLabel(c.rowName, i, c.rowLeft, 2115 + 360 * i, c.rowWidth, 255, QString(),
                     c.alignment);
    }
    // Each rule lies 285 below its row's top, under the text.
    for (int i = 0; i < RowsPerPage; ++i)
        addLine("LnIn", i, 300, 2400 + 360 * i, 16095, 2400 + 360 * i, 1);
    // (25 + 1) / 2 gives 13 bands. Band b spans 2040 + 720 × b to 2385 + 720 × b, behind rows 0,
    // 2, 4 … 24.
    for (int b = 0; b < (RowsPerPage + 1) / 2; ++b)
        addLabel("LbYerrow", b, 300, 2040 + 720 * b, 15795, 345).backColor = QColor(255, 255, 128);

    drawLine("Line1");
    drawLine("Line2");
    drawCaption("Label1", -1, false);
    for (const char* name : {"Label2", "Label3", "LbPage", "LbSPage", "LbDate"}) drawCaption(name);
    drawBox("Label4");
    // Draws every heading added above, all nine.
    for (int h = 0; h < k; ++h) drawCaption("lbltltsub", h);
    drawLine("Line10");
    drawLine("Line11");
    for (const ColumnDesign& c : kColumns) addColumn(c.rowName, c.gridCol, printsWhole(c.rowName));
    setBands("LbYerrow", false);
    setRules("LnIn");
}
