/*
 * Builds the page layout of the receiving list or, with shipping set, the shipping list.
 * buildHeader adds the title rules, the three filter lines, the page numbers, the period labels
 * and the heading band. buildRows turns each ColumnDesign entry into one heading and RowsPerPage
 * row labels, then adds the row bands and rules. Each element is first added under a name and
 * index, and then drawn or registered by that name. The two designs share the tables below and
 * differ only by small offsets chosen on m_shipping.
 */
#include "main/rptList_InOut.h"

#include <array>

namespace {

// Font names for the title and for the filter and memo values.
const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Tops of the three text lines of row i and of the headings.
int rowTop(int i) { return 2400 + 870 * i; }
const int kLineOffset[] = {60, 360, 600};
const int kHeadingTop[] = {1680, 1920, 2160};

// One column of the list. `line` picks an entry of kLineOffset and kHeadingTop through line − 1.
// gridCol is the grid column the row labels are filled from.
struct ColumnDesign {
    const char* rowName;
    int line;  // 1 to 3
    int left, width;
    int alignment;
    int gridCol;
    int heading;  // lbltltsub index
    const char* headingCaption;
    int headingLeft, headingWidth;  // -1: as the row labels
};

// In drawing order.
const ColumnDesign kIn[] = {
    {"LbDate", 1, 1260, 1005, 0, 1, 0, "入荷日", -1, -1},
    {"LbCode", 1, 2670, 1755, 0, 8, 1, "コード", -1, 855},
    {"LbGoods", 1, 4500, 4815, 0, 2, 2, "商品名", -1, 4185},
    {"LbStore", 1, 9480, 5685, 0, 3, 3, "入荷先", -1, -1},
    {"LbCharge", 2, 1260, 5595, 0, 9, 11, "担当者", -1, -1},
    {"LbMemo", 2, 7230, 9165, 0, 12, 10, "備考", -1, -1},
    {"LbPrice", 3, 1530, 930, 1, 4, 4, "入荷単価", 1290, 1170},
    {"LbNum", 3, 2460, 1665, 1, 5, 5, "数量", -1, -1},
    {"LbHenkyaku", 3, 4320, 1665, 1, 10, 6, "返却数", -1, -1},
    {"LbUnit", 3, 6420, 735, 0, 11, 7, "単位", -1, -1},
    {"LbDiscount", 3, 7230, 1665, 1, 6, 8, "値引き", 7245, -1},
    {"LbSum", 3, 9090, 1665, 1, 7, 9, "（合計）", -1, -1},
};

// The heading indexes run 0 to 12, each used once, and gridCol runs 1 to 13. LbMemo's heading is
// 11 here and 10 in kIn, the values RemarksHeading() returns.
const ColumnDesign kOut[] = {
    {"LbDate", 1, 1274, 1005, 0, 1, 0, "出荷日", 1260, -1},
    {"LbCode", 1, 2670, 1755, 0, 8, 1, "コード", -1, 855},
    {"LbGoods", 1, 4500, 4815, 0, 2, 2, "商品名", -1, 4215},
    {"LbStore", 1, 9480, 5685, 0, 3, 3, "出荷先", -1, -1},
    {"LbCharge", 2, 1260, 5595, 0, 9, 12, "担当者", -1, -1},
    {"LbMemo", 2, 7230, 9165, 0, 13, 11, "備考", -1, -1},
    {"LbPrice", 3, 1274, 1170, 1, 4, 4, "出荷単価", 1290, -1},
    {"LbNum", 3, 2520, 1665, 1, 5, 5, "数量", -1, -1},
    {"LbUnit", 3, 4500, 735, 0, 12, 6, "単位", -1, -1},
    {"LbDiscount", 3, 5310, 1665, 1, 6, 7, "値引き", 5325, -1},
    {"LbSum", 3, 7290, 1665, 1, 7, 8, "（合計）", -1, -1},
    {"LbRHenkyaku", 3, 9150, 1665, 1, 10, 9, "良品返品", -1, -1},
    {"LbFHenkyaku", 3, 11010, 1665, 1, 11, 10, "不良返品", -1, -1},
};

// The period line: left and width on the receiving list, then on the shipping list.
struct PeriodDesign {
    // Label name. With index −1 it is a single value label; 0 to 6 are the lbldayfromto captions.
    const char* name;
    int index;
    int inLeft, inWidth, outLeft, outWidth, height;
    const char* caption;
    int alignment;
};

// Start and end date values, each followed by its caption. Index 3 is the range sign between them.
const PeriodDesign kPeriod[] = {
    {"LbSYear", -1, 9375, 600, 9390, 555, 285, "", 1},
    {"lbldayfromto", 0, 9975, 375, 9945, 375, 315, "年", 2},
    {"LbSMonth", -1, 10350, 345, 10320, 345, 285, "", 2},
    {"lbldayfromto", 1, 10695, 375, 10665, 375, 315, "月", 2},
    {"LbSDate", -1, 11070, 345, 11040, 345, 285, "", 2},
    {"lbldayfromto", 2, 11415, 375, 11385, 375, 315, "日", 2},
    {"lbldayfromto", 3, 11790, 375, 11760, 375, 345, "～", 2},
    {"LbEYear", -1, 12165, 600, 12135, 555, 285, "", 1},
    {"lbldayfromto", 4, 12765, 375, 12690, 375, 315, "年", 2},
    {"LbEMonth", -1, 13140, 345, 13065, 345, 285, "", 2},
    {"lbldayfromto", 5, 13485, 375, 13410, 375, 315, "月", 2},
    {"LbEDate", -1, 13860, 345, 13785, 345, 285, "", 2},
    {"lbldayfromto", 6, 14205, 375, 14130, 375, 315, "日", 2},
};

}  // namespace

// Header first, then rows. The rows refer to no header element except the lines Line10 and Line11.
rptList_InOut::rptList_InOut(bool shipping) : ListLayout(RowsPerPage), m_shipping(shipping) {
    buildHeader();
    buildRows();
}

void rptList_InOut::buildHeader() {
    const bool out = m_shipping;
    // The two designs differ by a twip here and there.
    const int y1 = out ? 360 : 374;
    addLine("Line1", -1, 7754, y1, 11474, y1, 2);
    // The name differs in case between the designs. drawCaption below must use the same spelling.
    LayoutLabel& title =
        addLabel(out ? "Label1" : "label1", -1, 7620, 495, out ? 4154 : 4155, 495,
                 out ? QStringLiteral("出荷 明細一覧") : QStringLiteral("入荷 明細一覧"), 2);
    title.fontName = kGothic;
    title.fontSize = 20.25;
    addLine("Line2", -1, 7754, 975, 11474, 975, 2);

    const int capLeft = out ? 1066 : 1065, valueLeft = out ? 2326 : 2325;
    const int h = out ? 240 : 255;
    const std::array<QString, 3> captions = {
        out ? QStringLiteral("出荷先 ：") : QStringLiteral("入荷先 ："),
        QStringLiteral("商品名 ："), QStringLiteral("担当者 ：")};
    const char* values[] = {"LbNyuka", "LbSyouhin", "LbTantou"};
    // Filter lines at tops 600, 930 and 1260: a caption, then the value label.
    for (int k = 0; k < 3; ++k) {
        const int top = 600 + 330 * k;
        addLabel("lblselect_t", k, capLeft, top, 1200, h, captions[k], 1);
        LayoutLabel& v = addLabel(values[k], -1, valueLeft, top, 5280, h);
        v.fontName = kMincho;
        v.fontSize = 9;
    }
    // Page number, slash, page count and the page word, in a row.
    addLabel("LbPage", -1, out ? 13231 : 13230, 600, out ? 554 : 555, 255, QString(), 2).fontSize =
        12;
    addLabel("Label2", -1, out ? 13771 : 13770, 645, 255, 255, QStringLiteral("/"), 2);
    addLabel("LbSPage", -1, 14010, 600, out ? 554 : 555, 255, QString(), 2).fontSize = 12;
    addLabel("Label3", -1, out ? 14671 : 14670, 600, 855, out ? 255 : 270, QStringLiteral("ページ"))
        .fontSize = 12;

    const int periodTop = out ? 1140 : 1200;
    for (const PeriodDesign& p : kPeriod) {
        LayoutLabel& l = addLabel(p.name, p.index, out ? p.outLeft : p.inLeft, periodTop,
                                  out ? p.outWidth : p.inWidth, p.height,
                                  QString::fromUtf8(p.caption), p.alignment);
        // The range sign is set slightly smaller than the other period labels.
        l.fontSize = p.index == 3 ? 11.25 : 12;
    }
    // Green heading band between the rules at 1620 and 2400.
    addLabel("Label4", -1, 1110, 1620, 14880, 795).backColor = QColor(192, 255, 192);
    addLine("Line10", -1, 1110, 1620, 15990, 1620, 1);
    addLine("Line11", -1, 1110, 2400, 15990, 2400, 1);

    drawLine("Line1");
    drawLine("Line2");
    drawCaption(out ? "Label1" : "label1", -1, false);
    drawCaption("Label2");
    drawCaption("Label3");
    // The seven period captions, indexes 0 to 6 of kPeriod.
    for (int k = 0; k <= 6; ++k) drawCaption("lbldayfromto", k);
    for (int k = 0; k <= 2; ++k) drawCaption("lblselect_t", k);
    for (const char* name : {"LbPage", "LbSPage", "LbSYear", "LbSMonth", "LbSDate", "LbEYear",
                             "LbEMonth", "LbEDate", "LbNyuka", "LbSyouhin", "LbTantou"})
        drawCaption(name);
    drawBox("Label4");
}

void rptList_InOut::buildRows() {
    const bool out = m_shipping;
    int headings = 0;
    const ColumnDesign* first = out ? std::begin(kOut) : std::begin(kIn);
    const ColumnDesign* last = out ? std::end(kOut) : std::end(kIn);
    for (const ColumnDesign* c = first; c != last; ++c) {
        // A heading takes its row labels' left and width unless the design gives its own.
        addLabel("lbltltsub", c->heading, c->headingLeft < 0 ? c->left : c->headingLeft,
                 kHeadingTop[c->line - 1], c->headingWidth < 0 ? c->width : c->headingWidth, 255,
                 QString::fromUtf8(c->headingCaption), c->alignment);
        ++headings;
        for (int i = 0; i < RowsPerPage; ++i) {
            LayoutLabel& l = addLabel(c->rowName, i, c->left, rowTop(i) + kLineOffset[c->line - 1],
                                      c->width, 255, QString(), c->alignment);
            if (QLatin1String(c->rowName) == QLatin1String("LbMemo")) {
                l.fontName = kMincho;
                l.fontSize = 9;
            }
        }
    }
    if (!out) {
        // Receiving-only adjustments to single labels. label() finds only labels already added, so
        // this must follow the loop.
        label("LbDate", 0).left = label("LbDate", 2).left = 1275;
        label("LbPrice", 0).left = 1275;
        label("LbPrice", 0).width = 1170;
    }
    for (int i = 0; i < RowsPerPage; ++i) {
        // Yellow band behind the first text line of each row.
        addLabel("LbYerrow", i, 1110, rowTop(i), 14880, 300).backColor = QColor(255, 255, 128);
        // The rule under each row is at the next row's top; the design puts row 4's rule at 6751
        // instead of 6750.
        const int y = i == 4 ? 6751 : rowTop(i) + 870;
        addLine("LnIn", i, 1110, y, 15990, y, 1);
    }

    // Heading indexes cover 0 to n − 1 exactly, so counting them is enough to draw them all.
    for (int k = 0; k < headings; ++k) drawCaption("lbltltsub", k);
    drawLine("Line10");
    drawLine("Line11");
    setBands("LbYerrow", true);
    // Registers each column's row labels with its grid column, in table order.
    for (const ColumnDesign* c = first; c != last; ++c)
        addColumn(c->rowName, c->gridCol, printsWhole(c->rowName));
    setRules("LnIn");
}
