/*
 * Builds the small-character A4 invoice page as positioned labels and lines for VoucherLayout: the
 * invoice is the upper copy and the delivery-note copy the lower one. The constructor hands
 * smallSpec() to the base first, then buildDesign() adds every label by name and index and every
 * rule. Indices follow one scheme: header values are copy 0 and 1, frame captions 200+ above and
 * 0+ below, shaded boxes 280+ and 80+, item cells 300+ and 100+, rules 200+ and 250+ above, 0+ and
 * 50+ below. The spec's lists name these same indices, so a change on one side must be made on the
 * other.
 */
#include "invoxa/frmRpt_Line_Seikyu_Small.h"

namespace {

// Every label built without a size of its own gets this one, through the default argument of at().
constexpr double kDefault = 9;  // labels with no font of their own
const QColor kShade(192, 255, 192);

// Fills one label from position, size, font size, alignment and caption; a caller that passes only
// the geometry gets kDefault, alignment 0 and an empty caption.
LayoutLabel at(int x, int y, int w, int h, double size = kDefault, int align = 0,
               const QString& caption = {}) {
    LayoutLabel l;
    l.left = x;
    l.top = y;
    l.width = w;
    l.height = h;
    l.fontSize = size;
    l.alignment = align;
    l.caption = caption;
    return l;
}

// Both ends are included: range(0, 14) gives 15 values. When from is greater than to the list is
// empty.
QList<int> range(int from, int to) {
    QList<int> out;
    for (int i = from; i <= to; ++i) out << i;
    return out;
}

}  // namespace

VoucherLayout::Spec frmRpt_Line_Seikyu_Small::smallSpec() {
    Spec s;
    s.rowsPerPage = 7;
    s.myAddressCuts = {24, 30, 26};
    s.youAddressCuts = {27, 27, 26};
    s.lineClosing = true;
    s.bankLines = 2;
    s.koteiLower = 8;
    s.koteiCount = 16;
    s.shadedBoxes = {80, 81, 82, 83, 280, 281, 282, 283};
    // The horizontal rules are h + 0..14 (0..14 and 200..214). The vertical ones are v + 0..9 and
    // v + 11..16, so 60 and 260 are skipped, the same as the loop below, which never draws v + 10.
    s.rules = range(0, 14) + range(200, 214) + range(50, 59) + range(61, 66) + range(250, 259) +
              range(261, 266);
    // Covers 0..16 and 200..216: the sixteen frame captions plus the two thanks lines at 7 and
    // 207.
    s.frameCaptions = range(0, 16) + range(200, 216);
    return s;
}

// The base is built from the spec before buildDesign() runs, since the labels and lines are added
// onto it.
frmRpt_Line_Seikyu_Small::frmRpt_Line_Seikyu_Small() : frmRpt_Line_Seikyu_Small(smallSpec()) {
    buildDesign();
}

void frmRpt_Line_Seikyu_Small::buildDesign() {
    // Header values: upper copy (0) and lower copy (1).
    struct Pair {
        const char* name;
        int x0, y0, w0, x1, y1, w1, h;
        double size;
        int align;
    };
    // Each entry gives one name twice: x0, y0, w0 are the upper copy (index 0) and x1, y1, w1 the
    // lower (index 1). Height, size and alignment are shared by both.
    const Pair pairs[] = {
        {"lblYouPos", 915, 1365, 795, 945, 9210, 795, 195, kDefault, 0},
        {"lblYouCompany", 675, 2265, 5385, 675, 10110, 5145, 225, 8.25, 0},
        {"lblYouTan", 675, 2505, 5295, 675, 10350, 5145, 165, 8.25, 0},
        {"lblYouTel", 1215, 2850, 1305, 1215, 10725, 1305, 165, kDefault, 0},
        {"lblYouFAX", 3315, 2850, 1305, 3315, 10725, 1305, 165, kDefault, 0},
        {"lblYouCode", 2085, 3225, 795, 2025, 11115, 795, 195, kDefault, 0},
        {"lblDate", 6945, 1095, 1290, 6945, 8985, 1290, 180, kDefault, 0},
        {"lblDenpyou", 8625, 1095, 1230, 8625, 8985, 1110, 180, kDefault, 0},
        {"lblMyTan", 10065, 1095, 1080, 10065, 8985, 1080, 180, kDefault, 0},
        {"lblMyCompany", 5985, 1440, 5505, 5985, 9315, 5505, 195, kDefault, 2},
        {"lblMyPos", 6765, 1725, 735, 6705, 9600, 735, 195, kDefault, 0},
        {"lblMyTel", 7065, 2535, 1305, 7065, 10410, 1305, 165, kDefault, 0},
        {"lblMyFAX", 9255, 2535, 1305, 9255, 10410, 1305, 165, kDefault, 0},
        {"lblTekiyou", 1335, 7830, 5415, 1335, 15705, 5415, 165, 6.75, 0},
        {"lblSouGaku", 8715, 7845, 2445, 8715, 15705, 2445, 165, 8.25, 1},
    };
    for (const Pair& p : pairs) {
        addLabel(QLatin1String(p.name), 0, at(p.x0, p.y0, p.w0, p.h, p.size, p.align));
        addLabel(QLatin1String(p.name), 1, at(p.x1, p.y1, p.w1, p.h, p.size, p.align));
    }
    // Indices 0..2 are the upper copy and 3..5 the lower; the third line of each copy (k % 3 == 2)
    // is narrower and taller, 3465 by 225 instead of 5235 by 195.
    const int youY[] = {1605, 1785, 1965, 9450, 9630, 9810};
    for (int k = 0; k < 6; ++k) {
        const bool third = k % 3 == 2;
        addLabel(QStringLiteral("lblYouAddress"), k,
                 at(675, youY[k], third ? 3465 : 5235, third ? 225 : 195, 8.25));
    }
    const int myY[] = {1935, 2115, 2295, 9810, 9990, 10170};
    for (int k = 0; k < 6; ++k)
        addLabel(QStringLiteral("lblMyAddress"), k, at(6495, myY[k], 5145, 195, 8.25));
    // Two bank lines per copy: k 0 and 1 above, 2 and 3 below. Odd k is 30 narrower than even k.
    const int bankY[] = {2805, 3030, 10680, 10905};
    for (int k = 0; k < 4; ++k)
        addLabel(QStringLiteral("lblMyFurisaki"), k,
                 at(6495, bankY[k], k % 2 ? 4845 : 4875, 195, 8.25));

    // Small captions: upper k, lower k + 8.
    struct Kotei {
        const char* caption;
        int x, y0, y1, w;
    };
    const Kotei kotei[] = {
        {"〒", 675, 1365, 9210, 240},           {"ＴＥＬ ： ", 675, 2850, 10725, 570},
        {"ＦＡＸ ： ", 2745, 2850, 10725, 570}, {"〒", 6495, 1725, 9600, 240},
        {"ＴＥＬ ： ", 6525, 2535, 10410, 570}, {"ＦＡＸ ： ", 8685, 2535, 10410, 570},
        {"【振込先】", 5730, 2805, 10680, 765}, {"【振込先】", 5730, 3015, 10890, 765},
    };
    for (int k = 0; k < 8; ++k) {
        const QString caption = QString::fromUtf8(kotei[k].caption);
        // The upper caption keeps index k and the lower one k + 8, so the 8 entries fill indices
        // 0..15, the koteiCount of the spec.
        addLabel(QStringLiteral("RptLabelKotei"), k,
                 at(kotei[k].x, kotei[k].y0, kotei[k].w, 180, kDefault, 0, caption));
        addLabel(QStringLiteral("RptLabelKotei"), k + 8,
                 at(kotei[k].x, kotei[k].y1, kotei[k].w, 180, kDefault, 0, caption));
    }

    // Frame captions printed on plain paper: upper 200 + k, lower k.
    struct Frame {
        int upper, lower;
        const char* caption;
        int x0, x1, y0, y1;
        double size;
        int align;
    };
    // upper and lower give the index of the caption in each copy; x0 and y0 place the upper one,
    // x1 and y1 the lower.
    const Frame frames[] = {
        {200, 0, "請　求　書", 1740, 1740, 870, 8745, 15.75, 1},
        {201, 1, "日　　　　付", 7110, 7110, 780, 8655, 9.75, 0},
        {202, 2, "伝　票　番　号", 8580, 8580, 780, 8655, 9.75, 0},
        {203, 3, "担　　　当", 10200, 10200, 780, 8655, 9.75, 0},
        {204, 4, "検", 8865, 8865, 3435, 11280, kDefault, 0},
        {205, 5, "印", 8865, 8865, 3690, 11535, kDefault, 0},
        {206, 6, "お客様コードNo.", 675, 675, 3240, 11130, 8.25, 0},
        {208, 8, "品　　　　　番　　　　　・　　　　　品　　　　　名", 1365, 1365, 4125, 11985,
         kDefault, 0},
        {209, 9, "数　　　量", 5340, 5325, 4125, 11985, kDefault, 0},
        {210, 10, "単　位", 6375, 6375, 4125, 11985, kDefault, 2},
        {211, 11, "単　　　　価", 7230, 7230, 4125, 11985, kDefault, 0},
        {212, 12, "  金       　額　", 8520, 8520, 4125, 11985, kDefault, 0},
        {213, 13, "備　　　　考", 10095, 10095, 4125, 11985, kDefault, 0},
        {214, 14, "摘要", 840, 840, 7725, 15600, 8.25, 0},
        {215, 16, "合", 7305, 7305, 7785, 15645, 11.25, 0},
        {216, 15, "計", 7785, 7785, 7785, 15645, 11.25, 0},
    };
    for (const Frame& f : frames) {
        const QString caption = QString::fromUtf8(f.caption);
        const int w = static_cast<int>(caption.size() * f.size * 20);
        addLabel(QStringLiteral("RptLabel"), f.upper,
                 at(f.x0, f.y0, w, 240, f.size, f.align, caption));
        addLabel(QStringLiteral("RptLabel"), f.lower,
                 at(f.x1, f.y1, w, 240, f.size, f.align, caption));
    }
    // The title caption is widened past its computed width (5 × 15.75 × 20 = 1575) to 4545 in both
    // copies, and the lower copy's title is replaced so that copy reads as the delivery-note copy.
    label(QStringLiteral("RptLabel"), 200).width = 4545;
    label(QStringLiteral("RptLabel"), 0).width = 4545;
    label(QStringLiteral("RptLabel"), 0).caption = QStringLiteral("納品書（控）");
    const QString thanks = QStringLiteral("毎度ありがとうございます。");
    // The two greeting lines share their opening words and differ by copy: 207 above, the invoice
    // wording, and 7 below, the delivery wording.
    addLabel(QStringLiteral("RptLabel"), 207,
             at(765, 3825, 7000, 195, 8.25, 0,
                thanks + QStringLiteral("下記のとおり御請求申し上げます。")));
    addLabel(QStringLiteral("RptLabel"), 7,
             at(765, 11700, 7000, 195, 8.25, 0,
                thanks + QStringLiteral("下記のとおり納品いたしましたので、ご査収ください。")));

    // Shaded boxes.
    struct Box {
        int index, x, y, w, h;
    };
    const Box boxes[] = {
        {280, 6795, 765, 4440, 255},  {80, 6795, 8640, 4440, 255},  {281, 8790, 3315, 330, 660},
        {81, 8790, 11160, 330, 660},  {282, 795, 4080, 10455, 270}, {82, 795, 11925, 10455, 285},
        {283, 6945, 7695, 1425, 420}, {83, 6945, 15570, 1395, 390},
    };
    for (const Box& b : boxes) {
        // A box is a label with no caption and only a background colour; 28x is the upper copy and
        // 8x the lower one.
        LayoutLabel l = at(b.x, b.y, b.w, b.h);
        l.backColor = kShade;
        addLabel(QStringLiteral("RptLabel"), b.index, l);
    }

    // Item cells: row i lies 480 x (i - 1) below row 1.
    struct Cell {
        int x, w, y0, y1;
        double size;
        int align;
    };
    // Eight cell kinds per item row: the first two and the last two share an x position and sit
    // one above the other at different y.
    const Cell cells[8] = {
        {885, 1275, 4395, 12255, 8.25, 0},  {885, 4185, 4605, 12465, 6.75, 0},
        {5145, 1005, 4575, 12435, 8.25, 1}, {6315, 585, 4575, 12435, 8.25, 2},
        {7005, 1275, 4575, 12435, 8.25, 1}, {8355, 1365, 4575, 12435, 8.25, 1},
        {9885, 1335, 4395, 12255, 6.75, 0}, {9885, 1335, 4605, 12465, 6.75, 0},
    };
    for (int c = 0; c < 8; ++c)
        for (int i = 1; i <= 7; ++i) {
            const Cell& k = cells[c];
            // The upper index is 300 + 10c + i and the lower 100 + 10c + i; for example c = 2, i =
            // 3 gives 323 at y 4575 + 480 × 2 = 5535.
            addLabel(QStringLiteral("RptLabel"), 300 + 10 * c + i,
                     at(k.x, k.y0 + 480 * (i - 1), k.w, 165, k.size, k.align));
            addLabel(QStringLiteral("RptLabel"), 100 + 10 * c + i,
                     at(k.x, k.y1 + 480 * (i - 1), k.w, 165, k.size, k.align));
        }
    // Upper cell 313 (c = 1, row 3) is moved to 5550 from the 4605 + 960 = 5565 the loop gave it.
    label(QStringLiteral("RptLabel"), 313).top = 5550;

    // Rules, all BorderWidth 2.
    auto rule = [this](int index, int x1, int y1, int x2, int y2) {
        // Every rule here has border width 2; the final flag is the same for all of them.
        addLine(index, LayoutLine{x1, y1, x2, y2, 2, true});
    };
    const int boxY[2][3] = {{765, 1005, 1351}, {8640, 8880, 9225}};
    const int stampY[2][2] = {{3315, 3960}, {11160, 11805}};
    const int itemY[2][10] = {
        {4080, 4334, 4815, 5295, 5774, 6255, 6735, 7214, 7680, 8114},
        {11925, 12210, 12675, 13154, 13635, 14115, 14594, 15075, 15555, 15975}};
    for (int copy = 0; copy < 2; ++copy) {
        // Horizontal rules number from 200 in the upper copy and from 0 in the lower; vertical
        // ones from 250 and 50, the ranges the spec lists.
        const int h = copy == 0 ? 200 : 0;   // horizontal rules
        const int v = copy == 0 ? 250 : 50;  // vertical rules
        for (int k = 0; k < 3; ++k) rule(h + k, 6795, boxY[copy][k], 11235, boxY[copy][k]);
        const int boxX[] = {6795, 8325, 9991, 11235};
        const int boxEnd[2][2] = {{1355, 1367}, {9230, 9242}};  // the last runs longer
        for (int k = 0; k < 4; ++k)
            rule(v + k, boxX[k], boxY[copy][0], boxX[k], boxEnd[copy][k == 3 ? 1 : 0]);
        for (int k = 0; k < 2; ++k) rule(h + 3 + k, 8790, stampY[copy][k], 11235, stampY[copy][k]);
        const int stampX[] = {8790, 9120, 9811, 10531, 11235};
        for (int k = 0; k < 5; ++k)
            rule(v + 4 + k, stampX[k], stampY[copy][0], stampX[k],
                 stampY[copy][1] + (k == 4 ? 12 : 0));
        // Ten horizontal rules per copy: the header top, the line under the column titles, then
        // one per item row and the bottom of the remarks band.
        for (int k = 0; k < 10; ++k) rule(h + 5 + k, 795, itemY[copy][k], 11235, itemY[copy][k]);
        // rowsEnd is the last item rule, end the bottom of the remarks band; columns that reach
        // end also frame the remarks and total boxes, while the rest stop at the item rows.
        const int top = itemY[copy][0], rowsEnd = itemY[copy][8], end = itemY[copy][9];
        rule(v + 9, 795, top, 795, end);
        rule(v + 11, copy == 0 ? 5115 : 5085, top, copy == 0 ? 5115 : 5085, rowsEnd);
        rule(v + 12, 6240, top, 6240, rowsEnd);
        rule(v + 13, 6931, top, 6931, end);
        rule(v + 14, 8355, top, 8355, end);
        rule(v + 15, 9795, top, 9795, rowsEnd);
        rule(v + 16, 11235, top, 11235, end + (copy == 0 ? 10 : 12));
    }
}
