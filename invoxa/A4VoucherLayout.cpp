/*
 * Builds the A4 voucher layout, which prints two copies on a sheet, an upper and a lower one, as
 * named, indexed labels and numbered rules in twips. The constructor always starts from the small
 * plain invoice and then layers edits in a fixed order: big characters, then the delivery set,
 * then the moves for preprinted paper. Each later step edits, by name and index, labels and rules
 * that earlier steps created or left in place, so reordering the steps changes the result. specFor
 * gives the VoucherLayout base the row, address, caption and rule index lists that match the
 * finished layout.
 */
#include "invoxa/A4VoucherLayout.h"

namespace {

constexpr double kDefault = 9;  // labels with no font of their own
// The issue date ("2026年12月28日") and the voucher number (its eight date digits and four
// of its own) are too wide for their boxes at the default size.
constexpr double kDateSize = 7.75;
constexpr double kNumberSize = 7.25;
constexpr double kStampSize = 8.75;  // the goods-receipt stamp caption: 9 pt reaches the frame
// The fill of the eight shaded boxes added in buildSmallInvoice.
const QColor kShade(192, 255, 192);

// Caption defaults to empty for value labels; align is passed through unchanged, and the tables
// below use 0, 1 and 2.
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

// Both ends are included, so range(0, 14) gives the 15 values 0 to 14; when from is greater than
// to, the list is empty.
QList<int> range(int from, int to) {
    QList<int> out;
    for (int i = from; i <= to; ++i) out << i;
    return out;
}

}  // namespace

A4VoucherLayout::A4VoucherLayout(Size size, Paper paper, Set set)
    : VoucherLayout(specFor(size, set)), m_size(size) {
    buildSmallInvoice();
    if (size == Size::Big) applyBig();
    if (set == Set::Nouhin) applyDeliverySet();
    // Paper::None moves the values onto a preprinted sheet; the chosen move depends only on the
    // set, not on the size.
    if (paper == Paper::None) {
        if (set == Set::Seikyu)
            applyInvoicePreprinted();
        else
            applyDeliveryPreprinted();
    }
}

// Seven item rows per page match the seven rows per copy that buildSmallInvoice lays out.
// koteiLower is the step from an upper RptLabelKotei index to its lower twin: 8 for small (k and k
// + 8) and 7 for big (k and k + 7 in applyBig), and koteiCount is twice that. bankLines 2 or 1
// matches the lblMyFurisaki lines each copy gets.
VoucherLayout::Spec A4VoucherLayout::specFor(Size size, Set set) {
    Spec s;
    s.rowsPerPage = 7;
    const bool small = size == Size::Small;
    s.myAddressCuts = small ? QList<int>{24, 30, 26} : QList<int>{21, 21};
    s.youAddressCuts = small ? QList<int>{27, 27, 26} : QList<int>{21, 21};
    s.lineClosing = small;
    s.bankLines = small ? 2 : 1;
    s.koteiLower = small ? 8 : 7;
    s.koteiCount = small ? 16 : 14;
    // Rule indexes follow the scheme in buildSmallInvoice: upper horizontals 200 to 214, lower 0
    // to 14, upper verticals 250 on and lower 50 on. Vertical 10 of each copy is never drawn,
    // hence range(50, 59) + range(61, 66) for the invoice. The delivery set redraws the lower
    // verticals as 59 to 63, so it lists 50 to 63 in one run.
    if (set == Set::Seikyu) {
        s.shadedBoxes = {80, 81, 82, 83, 280, 281, 282, 283};
        s.rules = range(0, 14) + range(200, 214) + range(50, 59) + range(61, 66) + range(250, 259) +
                  range(261, 266);
        s.frameCaptions = range(0, 16) + range(200, 216);
    } else {
        s.nouhinTitles = true;
        s.lowerGroups = 4;
        s.lowerQtyNeedsCode = true;
        s.shadedBoxes = {80, 81, 82, 280, 281, 282, 283};
        s.rules =
            range(0, 14) + range(200, 214) + range(50, 63) + range(250, 259) + range(261, 266);
        // The delivery captions end at 12 for small, because 13 to 16 are removed and 11 and 12
        // are added again; they end at 13 and 215 for big, where 216 is removed and the upper
        // caption is copied into 13.
        s.frameCaptions = small ? range(0, 12) + range(200, 216) : range(0, 13) + range(200, 215);
    }
    return s;
}

// Sets the absolute top-left corner; width, height and font stay as they are.
void A4VoucherLayout::place(const char* name, int index, int x, int y) {
    LayoutLabel& l = label(QLatin1String(name), index);
    l.left = x;
    l.top = y;
}

// A relative move, used when a whole block shifts by the same offset.
void A4VoucherLayout::moveBy(const char* name, int index, int dx, int dy) {
    LayoutLabel& l = label(QLatin1String(name), index);
    l.left += dx;
    l.top += dy;
}

void A4VoucherLayout::buildSmallInvoice() {
    // Header values: upper copy (0) and lower copy (1).
    struct Pair {
        const char* name;
        int x0, y0, w0, x1, y1, w1, h;
        double size;
        int align;
    };
    // Each row gives x0, y0 and w0 for the upper copy (index 0) and x1, y1 and w1 for the lower
    // copy (index 1), with one shared height, size and alignment; the lower copy sits about 7,900
    // twips lower (for example lblYouPos at 1365 and 9210).
    const Pair pairs[] = {
        {"lblYouPos", 915, 1365, 795, 945, 9210, 795, 195, kDefault, 0},
        {"lblYouCompany", 675, 2265, 5385, 675, 10110, 5145, 225, 8.25, 0},
        {"lblYouTan", 675, 2505, 5295, 675, 10350, 5145, 165, 8.25, 0},
        {"lblYouTel", 1215, 2850, 1305, 1215, 10725, 1305, 165, kDefault, 0},
        {"lblYouFAX", 3315, 2850, 1305, 3315, 10725, 1305, 165, kDefault, 0},
        {"lblYouCode", 2085, 3225, 795, 2025, 11115, 795, 195, kDefault, 0},
        {"lblDate", 6945, 1095, 1290, 6945, 8985, 1290, 180, kDateSize, 0},
        {"lblDenpyou", 8625, 1095, 1230, 8625, 8985, 1110, 180, kNumberSize, 0},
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
    // Indexes 0 to 2 are the upper copy and 3 to 5 the lower; the third line of each copy (k % 3
    // == 2, that is, 2 and 5) is narrower (3465) and taller (225).
    const int youY[] = {1605, 1785, 1965, 9450, 9630, 9810};
    for (int k = 0; k < 6; ++k) {
        const bool third = k % 3 == 2;
        addLabel(QStringLiteral("lblYouAddress"), k,
                 at(675, youY[k], third ? 3465 : 5235, third ? 225 : 195, 8.25));
    }
    const int myY[] = {1935, 2115, 2295, 9810, 9990, 10170};
    for (int k = 0; k < 6; ++k)
        addLabel(QStringLiteral("lblMyAddress"), k, at(6495, myY[k], 5145, 195, 8.25));
    // Two lines per copy: 0 and 1 upper, 2 and 3 lower, with odd indexes 30 twips narrower.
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
    // Each upper index k gets a twin k + 8 in the lower copy, the koteiLower that specFor gives
    // small layouts.
    for (int k = 0; k < 8; ++k) {
        const QString caption = QString::fromUtf8(kotei[k].caption);
        addLabel(QStringLiteral("RptLabelKotei"), k,
                 at(kotei[k].x, kotei[k].y0, kotei[k].w, 180, kDefault, 0, caption));
        addLabel(QStringLiteral("RptLabelKotei"), k + 8,
                 at(kotei[k].x, kotei[k].y1, kotei[k].w, 180, kDefault, 0, caption));
    }

    // Frame captions printed on plain paper: upper 200 + k, lower k. Each keeps the size the
    // form gives it unless at that size it would touch the rule or caption that follows it on
    // its line; then it takes the largest quarter point that stays clear.
    struct Frame {
        int upper, lower;
        const char* caption;
        int x0, x1, y0, y1, w;
        double size;
        int align;
    };
    // The upper index is 200 + k, with the lower twin usually at k; the last two pairs cross over
    // (215 with 16, 216 with 15), and 207 and 7 are left out here and added below as the greeting
    // lines.
    const Frame frames[] = {
        {200, 0, "請　求　書", 1740, 1740, 870, 8745, 4545, 15.75, 1},
        {201, 1, "日　　　　付", 7110, 7110, 780, 8655, 1005, 9.75, 0},
        {202, 2, "伝　票　番　号", 8580, 8580, 780, 8655, 1305, 9.75, 0},
        {203, 3, "担　　　当", 10200, 10200, 780, 8655, 930, 9.75, 0},
        {204, 4, "検", 8865, 8865, 3435, 11280, 225, kDefault, 0},
        {205, 5, "印", 8865, 8865, 3690, 11535, 225, kDefault, 0},
        {206, 6, "お客様コードNo.", 675, 675, 3240, 11130, 1125, 8.25, 0},
        {208, 8, "品　　　　　番　　　　　・　　　　　品　　　　　名", 1365, 1365, 4125, 11985,
         3315, 7.5, 0},
        {209, 9, "数　　　量", 5340, 5325, 4125, 11985, 720, 8.75, 0},
        {210, 10, "単　位", 6375, 6375, 4125, 11985, 480, kDefault, 2},
        {211, 11, "単　　　　価", 7230, 7230, 4125, 11985, 840, kDefault, 0},
        {212, 12, "  金       　額　", 8520, 8520, 4125, 11985, 1140, kDefault, 0},
        {213, 13, "備　　　　考", 10095, 10095, 4125, 11985, 885, kDefault, 0},
        {214, 14, "摘要", 840, 840, 7725, 15600, 1485, 8.25, 0},
        {215, 16, "合", 7305, 7305, 7785, 15645, 285, 11.25, 0},
        {216, 15, "計", 7785, 7785, 7785, 15645, 255, 11.25, 0},
    };
    for (const Frame& f : frames) {
        const QString caption = QString::fromUtf8(f.caption);
        addLabel(QStringLiteral("RptLabel"), f.upper,
                 at(f.x0, f.y0, f.w, 240, f.size, f.align, caption));
        addLabel(QStringLiteral("RptLabel"), f.lower,
                 at(f.x1, f.y1, f.w, 240, f.size, f.align, caption));
    }
    // Only the lower copy's title differs from the upper copy's.
    label(QStringLiteral("RptLabel"), 0).caption = QStringLiteral("納品書（控）");
    label(QStringLiteral("RptLabel"), 9).fontSize = kDefault;  // clear of the rule from 5325
    const QString thanks = QStringLiteral("毎度ありがとうございます。");
    // Both greeting lines share the same first sentence, followed by their own second one; the
    // upper copy takes 207 and the lower copy 7.
    addLabel(QStringLiteral("RptLabel"), 207,
             at(765, 3825, 6210, 195, 8.25, 0,
                thanks + QStringLiteral("下記のとおり御請求申し上げます。")));
    addLabel(QStringLiteral("RptLabel"), 7,
             at(765, 11700, 6210, 195, 8.25, 0,
                thanks + QStringLiteral("下記のとおり納品いたしましたので、ご査収ください。")));

    // Shaded boxes.
    struct Box {
        int index, x, y, w, h;
    };
    // Upper boxes are 280 to 283 and lower ones 80 to 83; they have no caption, so only the fill
    // shows.
    const Box boxes[] = {
        {280, 6795, 765, 4440, 255},  {80, 6795, 8640, 4440, 255},  {281, 8790, 3315, 330, 660},
        {81, 8790, 11160, 330, 660},  {282, 795, 4080, 10455, 270}, {82, 795, 11925, 10455, 285},
        {283, 6945, 7695, 1425, 420}, {83, 6945, 15570, 1395, 390},
    };
    for (const Box& b : boxes) {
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
    // Column c of row i is 300 + 10c + i in the upper copy and 100 + 10c + i in the lower, for c 0
    // to 7 and i 1 to 7. For example, c = 2 and i = 3 gives 323 at y = 4575 + 960 = 5535. Columns
    // 0 and 6 sit on the top line of a row, 1 and 7 on the second, and the rest between them.
    const Cell cells[8] = {
        {885, 1275, 4395, 12255, 8.25, 0},  {885, 4185, 4605, 12465, 6.75, 0},
        {5145, 1005, 4575, 12435, 8.25, 1}, {6315, 585, 4575, 12435, 8.25, 2},
        {7005, 1275, 4575, 12435, 8.25, 1}, {8355, 1365, 4575, 12435, 8.25, 1},
        {9885, 1335, 4395, 12255, 6.75, 0}, {9885, 1335, 4605, 12465, 6.75, 0},
    };
    for (int c = 0; c < 8; ++c)
        for (int i = 1; i <= 7; ++i) {
            const Cell& k = cells[c];
            addLabel(QStringLiteral("RptLabel"), 300 + 10 * c + i,
                     at(k.x, k.y0 + 480 * (i - 1), k.w, 165, k.size, k.align));
            addLabel(QStringLiteral("RptLabel"), 100 + 10 * c + i,
                     at(k.x, k.y1 + 480 * (i - 1), k.w, 165, k.size, k.align));
        }
    // Moves upper cell c = 1, i = 3 to 5550, 15 above its grid place 4605 + 960 = 5565; the small
    // delivery set puts it back to 5565.
    label(QStringLiteral("RptLabel"), 313).top = 5550;

    // Rules, all BorderWidth 2.
    auto rule = [this](int index, int x1, int y1, int x2, int y2) {
        addLine(index, LayoutLine{x1, y1, x2, y2, 2, true});
    };
    const int boxY[2][3] = {{765, 1005, 1351}, {8640, 8880, 9225}};
    const int stampY[2][2] = {{3315, 3960}, {11160, 11805}};
    const int itemY[2][10] = {
        {4080, 4334, 4815, 5295, 5774, 6255, 6735, 7214, 7680, 8114},
        {11925, 12210, 12675, 13154, 13635, 14115, 14594, 15075, 15555, 15975}};
    // Copy 0 numbers its horizontals from 200 and its verticals from 250, and copy 1 from 0 and
    // 50. Horizontals 0 to 2 belong to the top box, 3 to 4 to the stamp box and 5 to 14 to the
    // item rows. Verticals 0 to 3 belong to the box, 4 to 8 to the stamp box, 9 is the left edge
    // and 11 to 16 are the item columns.
    for (int copy = 0; copy < 2; ++copy) {
        const int h = copy == 0 ? 200 : 0;   // horizontal rules
        const int v = copy == 0 ? 250 : 50;  // vertical rules
        for (int k = 0; k < 3; ++k) rule(h + k, 6795, boxY[copy][k], 11235, boxY[copy][k]);
        const int boxX[] = {6795, 8325, 9991, 11235};
        const int boxEnd[2][2] = {{1355, 1367}, {9230, 9242}};  // the last runs longer
        for (int k = 0; k < 4; ++k)
            rule(v + k, boxX[k], boxY[copy][0], boxX[k], boxEnd[copy][k == 3 ? 1 : 0]);
        for (int k = 0; k < 2; ++k) rule(h + 3 + k, 8790, stampY[copy][k], 11235, stampY[copy][k]);
        const int stampX[] = {8790, 9120, 9811, 10531, 11235};
        // The right edge of the stamp box (k == 4) runs 12 twips past the bottom rule.
        for (int k = 0; k < 5; ++k)
            rule(v + 4 + k, stampX[k], stampY[copy][0], stampX[k],
                 stampY[copy][1] + (k == 4 ? 12 : 0));
        for (int k = 0; k < 10; ++k) rule(h + 5 + k, 795, itemY[copy][k], 11235, itemY[copy][k]);
        // rowsEnd is the bottom of the seven item rows and end is the bottom of the strip below
        // them; rules 11, 12 and 15 stop at rowsEnd, while 9, 13, 14 and 16 reach end.
        const int top = itemY[copy][0], rowsEnd = itemY[copy][8], end = itemY[copy][9];
        rule(v + 9, 795, top, 795, end);
        // The lower copy's rule stands 30 twips further left (5085 against 5115).
        rule(v + 11, copy == 0 ? 5115 : 5085, top, copy == 0 ? 5115 : 5085, rowsEnd);
        rule(v + 12, 6240, top, 6240, rowsEnd);
        rule(v + 13, 6931, top, 6931, end);
        rule(v + 14, 8355, top, 8355, end);
        rule(v + 15, 9795, top, 9795, rowsEnd);
        rule(v + 16, 11235, top, 11235, end + (copy == 0 ? 10 : 12));
    }
}

// Big characters: two address lines, one bank line, 11.25 pt values and their own places.
void A4VoucherLayout::applyBig() {
    // These four names get fewer entries at big size: address lines drop from 3 to 2 per copy,
    // bank lines from 2 to 1 and fixed captions from 8 to 7. Every index is therefore removed
    // before the smaller set is added.
    const QString names[] = {"lblMyAddress", "lblYouAddress", "lblMyFurisaki", "RptLabelKotei"};
    for (const QString& name : names)
        for (int index : indexes(name)) removeLabel(name, index);

    constexpr double big = 11.25;
    struct Pair {
        const char* name;
        int x0, y0, x1, y1, w;
        double size;
        int align;
    };
    const Pair pairs[] = {
        {"lblYouPos", 915, 1365, 915, 9210, 795, big, 0},
        {"lblYouCompany", 675, 2235, 675, 10050, 5145, big, 0},
        {"lblYouTan", 675, 2505, 675, 10320, 5145, big, 0},
        {"lblYouTel", 1335, 2865, 1335, 10695, 1305, big, 0},
        {"lblYouFAX", 3735, 2865, 3735, 10695, 1305, big, 0},
        {"lblYouCode", 1950, 3195, 2025, 11100, 795, big, 0},
        {"lblDate", 6945, 1095, 6960, 8985, 1290, kDateSize, 0},
        {"lblDenpyou", 8640, 1095, 8655, 8985, 1110, kNumberSize, 0},
        {"lblMyTan", 10080, 1095, 10095, 8985, 1080, kDefault, 0},
        {"lblMyCompany", 6045, 1470, 6045, 9345, 5505, big, 2},
        {"lblMyPos", 6765, 1785, 6765, 9660, 735, big, 0},
        {"lblMyTel", 7215, 2505, 7215, 10380, 1305, big, 0},
        {"lblMyFAX", 9555, 2505, 9525, 10380, 1305, big, 0},
        {"lblTekiyou", 1335, 7815, 1335, 15675, 5415, 9.75, 0},
        {"lblSouGaku", 8700, 7800, 8700, 15660, 2445, big, 1},
    };
    for (const Pair& p : pairs) {
        addLabel(QLatin1String(p.name), 0, at(p.x0, p.y0, p.w, 240, p.size, p.align));
        addLabel(QLatin1String(p.name), 1, at(p.x1, p.y1, p.w, 240, p.size, p.align));
    }
    // Indexes 0 and 1 belong to the upper copy and 2 and 3 to the lower; the k loop pairs each of
    // them with lblMyAddress of the same index.
    const int youY[] = {1605, 1875, 9450, 9690};
    const int myY[] = {2025, 2235, 9900, 10110};
    for (int k = 0; k < 4; ++k) {
        addLabel(QStringLiteral("lblYouAddress"), k, at(675, youY[k], 5235, 240, big));
        addLabel(QStringLiteral("lblMyAddress"), k, at(6555, myY[k], 5145, 240, big));
    }
    // One bank line per copy, matching bankLines 1 in specFor.
    addLabel(QStringLiteral("lblMyFurisaki"), 0, at(6555, 2880, 4875, 240, big));
    addLabel(QStringLiteral("lblMyFurisaki"), 1, at(6555, 10710, 4875, 240, big));
    struct Kotei {
        const char* caption;
        int x0, x1, y0, y1, w;
    };
    const Kotei kotei[] = {
        {"〒", 675, 675, 1365, 9210, 240},
        {"ＴＥＬ ： ", 675, 675, 2865, 10695, 660},
        {"ＦＡＸ ： ", 3075, 3075, 2865, 10695, 660},
        {"〒", 6525, 6525, 1785, 9660, 240},
        {"ＴＥＬ ： ", 6555, 6555, 2505, 10380, 660},
        {"ＦＡＸ ： ", 8895, 8865, 2505, 10380, 660},
        {"【振込先】", 5595, 5595, 2880, 10710, 960},
    };
    // Lower twins are k + 7, the big koteiLower; the seven rows leave one bank caption per copy.
    for (int k = 0; k < 7; ++k) {
        const QString caption = QString::fromUtf8(kotei[k].caption);
        addLabel(QStringLiteral("RptLabelKotei"), k,
                 at(kotei[k].x0, kotei[k].y0, kotei[k].w, 240, big, 0, caption));
        addLabel(QStringLiteral("RptLabelKotei"), k + 7,
                 at(kotei[k].x1, kotei[k].y1, kotei[k].w, 240, big, 0, caption));
    }

    // Item cells, 195 high at 11.25 pt; the numbers of row 7 sit 15 twips higher.
    const int cellX[8] = {900, 900, 5115, 6300, 6975, 8325, 9855, 9855};
    const int rowY[2][3] = {{4365, 4575, 4515}, {12225, 12435, 12375}};
    for (int c = 0; c < 8; ++c)
        for (int i = 1; i <= 7; ++i)
            for (int copy = 0; copy < 2; ++copy) {
                // Columns 0 and 6 take the first line, 1 and 7 the second, and the rest the third.
                // For example, upper c = 3 and i = 7 gives 4515 + 2880 − 15 = 7380. Width and
                // alignment keep the values from buildSmallInvoice.
                const int line = c == 0 || c == 6 ? 0 : c == 1 || c == 7 ? 1 : 2;
                int y = rowY[copy][line] + 480 * (i - 1);
                if (line == 2 && i == 7) y -= 15;
                LayoutLabel& cell =
                    label(QStringLiteral("RptLabel"), (copy ? 100 : 300) + 10 * c + i);
                cell.left = cellX[c];
                cell.top = y;
                cell.height = 195;
                cell.fontSize = big;
            }

    // Frame: the item columns a little to the left, the date box a little higher.
    for (int v : {250, 50}) {
        // The loop covers both copies (250 upper, 50 lower), so both quantity rules now stand at
        // 5085, where the small layout had 5115 for the upper copy.
        RptLine(v + 11).x1 = RptLine(v + 11).x2 = 5085;
        RptLine(v + 12).x1 = RptLine(v + 12).x2 = 6211;
        RptLine(v + 14).x1 = RptLine(v + 14).x2 = 8325;
        RptLine(v + 15).x1 = RptLine(v + 15).x2 = 9765;
    }
    RptLine(200).y1 = RptLine(200).y2 = 750;
    RptLine(201).y1 = RptLine(201).y2 = 991;
    // The lower copy's last horizontal starts 15 further left, and the upper copy's long box edge
    // (253) and right edge (266) are shortened.
    RptLine(14).x1 = 780;
    RptLine(253).y2 = 1365;
    RptLine(266).y2 = 8126;
    // Both titles move left and grow taller to 374; their other settings are kept.
    for (int k : {200, 0}) {
        label(QStringLiteral("RptLabel"), k).left = 1710;
        label(QStringLiteral("RptLabel"), k).height = 374;
    }
    // These caption pairs only change x; upper and lower copies share each new x.
    const struct {
        int upper, lower, x;
    } xs[] = {{203, 3, 10215}, {209, 9, 5310},  {210, 10, 6360}, {212, 12, 8505},
              {214, 14, 825},  {215, 16, 7290}, {216, 15, 7770}};
    for (const auto& m : xs) {
        label(QStringLiteral("RptLabel"), m.upper).left = m.x;
        label(QStringLiteral("RptLabel"), m.lower).left = m.x;
    }
    // "数　　　量" from 5310 ends clear of the rule at 6211 at the default size.
    label(QStringLiteral("RptLabel"), 209).fontSize = kDefault;
    label(QStringLiteral("RptLabel"), 9).fontSize = kDefault;
    // The remarks captions are placed absolutely, keeping their width.
    place("RptLabel", 214, 825, 7710);
    place("RptLabel", 14, 825, 15585);
    label(QStringLiteral("RptLabel"), 204).top = 3420;
    label(QStringLiteral("RptLabel"), 205).top = 3675;
    label(QStringLiteral("RptLabel"), 280).top = 735;
    // The upper total box is sized separately from the lower one, which is also moved to 15555.
    LayoutLabel& total = label(QStringLiteral("RptLabel"), 283);
    total.width = 1395;
    total.height = 420;
    LayoutLabel& lowerTotal = label(QStringLiteral("RptLabel"), 83);
    lowerTotal.width = 1380;
    lowerTotal.height = 405;
    lowerTotal.top = 15555;
}

// The delivery set: the delivery note above with prices and the total, the goods-receipt
// note below with code, name, quantity and unit, and an open box for the receipt stamp.
void A4VoucherLayout::applyDeliverySet() {
    const QString R = QStringLiteral("RptLabel");
    // The lower copy keeps columns 0 to 3 only; indexes 141 to 177 go, together with the lower
    // total value, the lower captions 13 to 16 and the lower shaded box 83.
    for (int c = 4; c < 8; ++c)
        for (int i = 1; i <= 7; ++i) removeLabel(R, 100 + 10 * c + i);
    removeLabel(QStringLiteral("lblSouGaku"), 1);
    for (int k = 13; k <= 16; ++k) removeLabel(R, k);
    removeLabel(R, 83);

    label(R, 200).caption = QStringLiteral("納　品　書");
    label(R, 0).caption = QStringLiteral("物品受領書");
    label(R, 207).caption =
        QStringLiteral("毎度ありがとうございます。下記のとおり納品致しましたのでご査収下さい。");
    label(R, 7).caption = QStringLiteral("毎度ありがとうございます。");
    LayoutLabel stamp = at(7845, 11985, 2685, 240, kStampSize, 0,
                           QStringLiteral("受　　　　　　　　領　　　　　　　　印"));
    // The lower copy's indexes 11 and 12 are added with the stamp caption and the remarks caption.
    addLabel(R, 11, stamp);
    addLabel(R, 12, at(840, 15600, 1485, 180, 8.25, 0, QStringLiteral("摘要")));
    const bool small = m_size == Size::Small;
    // The copy of 215 is taken by value before 216 is removed, so 13 starts with the geometry of
    // the upper caption. Both then sit at top 7785, in the upper copy, even though 13 falls within
    // the lower-copy caption range.
    if (!small) {
        // The big delivery note numbers its total caption 13 ("合") and 215 ("計").
        LayoutLabel first = label(R, 215);
        removeLabel(R, 216);
        addLabel(R, 13, first);
        label(R, 13).caption = QStringLiteral("合");
        label(R, 215).caption = QStringLiteral("計");
        label(R, 215).left = 7770;
        label(R, 13).left = 7290;
        label(R, 13).top = label(R, 215).top = 7785;
    } else {
        place("RptLabel", 215, 7290, 7785);
        place("RptLabel", 216, 7770, 7785);
        // The upper date, number and person captions sit 15 twips lower than in buildSmallInvoice.
        for (int k : {201, 202, 203}) label(R, k).top = 795;
        label(R, 209).left = 5355;
        label(R, 9).left = 5340;
        label(R, 9).fontSize = 8.75;  // 9 pt from 5340 reaches the rule at 6240
        label(R, 212).left = 8535;
    }

    // Frame of the lower copy: the rows are ruled left of the stamp box only.
    const int y[] = {11925, 12195, 12675, 13154, 13635, 14115, 14594, 15075, 15555, 15975};
    for (int k = 0; k < 10; ++k)
        addLine(5 + k, LayoutLine{795, y[k], k >= 2 && k <= 8 ? 6931 : 11235, y[k], 2, true});
    // The loop above gave rule 14 a start of 795, so for big layouts the 780 start from applyBig
    // is set again.
    if (!small) RptLine(14).x1 = 780;
    // The lower verticals 59 to 66 are replaced by five rules, 59 to 63, so the lower copy's
    // verticals run from 50 to 63, the range specFor lists for delivery.
    for (int k = 59; k <= 66; ++k) removeLine(k);
    // These match the quantity and unit rule positions each size already uses: 5115 and 6240 for
    // small, 5085 and 6211 for big after applyBig.
    const int x2 = small ? 5115 : 5085, x3 = small ? 6240 : 6211;
    addLine(59, LayoutLine{795, 11925, 795, 15975, 2, true});
    addLine(60, LayoutLine{x2, 11925, x2, 15555, 2, true});
    addLine(61, LayoutLine{x3, 11925, x3, 15555, 2, true});
    addLine(62, LayoutLine{6931, 11925, 6931, 15975, 2, true});
    addLine(63, LayoutLine{11235, 11925, 11235, 15987, 2, true});

    // The stamp box and both item heading boxes get heights that depend on the size; the upper
    // total box is resized for each size below.
    LayoutLabel& stampCell = label(R, 281);
    stampCell.height = small ? 675 : 660;
    label(R, 282).height = small ? 285 : 270;
    label(R, 82).height = small ? 285 : 270;
    LayoutLabel& totalCell = label(R, 283);
    if (small) {
        totalCell.left = 6945;
        totalCell.top = 7665;
        totalCell.width = 1425;
        totalCell.height = 465;
    } else {
        totalCell.left = 6915;
        totalCell.top = 7695;
        totalCell.width = 1410;
        totalCell.height = 420;
    }

    if (small) {
        // The plain small delivery note's own places.
        place("lblDate", 0, 6930, 1095);
        place("lblDate", 1, 6930, 8985);
        label(QStringLiteral("lblDenpyou"), 0).width = 1110;
        place("lblYouTan", 0, 675, 2505);
        label(QStringLiteral("lblYouTan"), 0).width = 5145;
        place("RptLabelKotei", 1, 675, 2865);
        place("lblYouTel", 0, 1215, 2865);
        place("RptLabelKotei", 2, 2745, 2865);
        place("lblYouFAX", 0, 3315, 2865);
        place("RptLabelKotei", 10, 2805, 10725);
        place("lblYouFAX", 1, 3375, 10725);
        place("lblYouCode", 0, 2025, 3225);
        place("RptLabelKotei", 3, 6495, 1695);
        place("lblMyPos", 0, 6765, 1695);
        place("RptLabelKotei", 11, 6480, 9570);
        place("lblMyPos", 1, 6750, 9570);
        for (int k = 0; k < 3; ++k) label(QStringLiteral("lblMyAddress"), k).left = 6510;
        place("RptLabelKotei", 4, 6555, 2550);
        place("lblMyTel", 0, 7095, 2550);
        place("RptLabelKotei", 12, 6540, 10410);
        place("lblMyTel", 1, 7080, 10410);
        place("RptLabelKotei", 5, 8685, 2550);
        place("RptLabelKotei", 6, 5730, 2820);
        place("RptLabelKotei", 7, 5730, 3030);
        place("RptLabelKotei", 14, 5730, 10665);
        place("RptLabelKotei", 15, 5730, 10875);
        place("lblMyFurisaki", 0, 6510, 2820);
        place("lblMyFurisaki", 1, 6510, 3045);
        place("lblMyFurisaki", 2, 6495, 10665);
        place("lblMyFurisaki", 3, 6495, 10890);
        place("lblTekiyou", 0, 1335, 7830);
        label(QStringLiteral("lblTekiyou"), 0).width = 5520;
        label(QStringLiteral("lblTekiyou"), 1).width = 5460;
        place("lblSouGaku", 0, 8715, 7830);
        // Cells removed above are skipped by hasLabel, so only lower columns 0 to 3 and all upper
        // columns move, and each gets height 180.
        const int cellX[8] = {885, 885, 5160, 6315, 7020, 8370, 9885, 9885};
        for (int c = 0; c < 8; ++c)
            for (int i = 1; i <= 7; ++i)
                for (int base : {300, 100}) {
                    if (!hasLabel(R, base + 10 * c + i)) continue;
                    LayoutLabel& cell = label(R, base + 10 * c + i);
                    cell.left = cellX[c];
                    cell.height = 180;
                }
        label(R, 313).top = 5565;  // back on the row grid
    } else {
        applyDeliveryBig();
    }
}

// The plain big delivery note's anchors (the other labels stay within reach of them).
void A4VoucherLayout::applyDeliveryBig() {
    place("lblDate", 0, 6960, 1110);
    place("lblDate", 1, 6960, 8970);
    place("lblYouCompany", 0, 675, 2235);
    place("lblYouCompany", 1, 675, 10050);
    place("lblYouCode", 0, 2025, 3225);
    place("lblYouCode", 1, 2025, 11100);
    place("lblMyCompany", 0, 6090, 1455);
    place("lblMyCompany", 1, 6045, 9345);
    place("lblMyAddress", 0, 6555, 1995);
    place("lblMyFurisaki", 0, 6570, 2865);
    place("lblTekiyou", 0, 1320, 7815);
    place("lblTekiyou", 1, 1320, 15675);
    place("lblSouGaku", 0, 8715, 7785);
    // The third line sits at 4530 (upper) and 12390 (lower), and unlike applyBig no row 7 is
    // lifted, so every row keeps its 480 step.
    const int cellX[8] = {900, 900, 5145, 6300, 7005, 8355, 9840, 9840};
    const int rowY[2][3] = {{4365, 4575, 4530}, {12225, 12435, 12390}};
    for (int c = 0; c < 8; ++c)
        for (int i = 1; i <= 7; ++i)
            for (int copy = 0; copy < 2; ++copy) {
                const int index = (copy ? 100 : 300) + 10 * c + i;
                // Skips the lower columns 4 to 7 that applyDeliverySet removed.
                if (!hasLabel(QStringLiteral("RptLabel"), index)) continue;
                const int line = c == 0 || c == 6 ? 0 : c == 1 || c == 7 ? 1 : 2;
                place("RptLabel", index, cellX[c], rowY[copy][line] + 480 * (i - 1));
            }
}

namespace {

// The labels of one block of one copy, by name and index.
struct Member {
    const char* name;
    int index;
};

// Names with exactly two indexes give the copy's own index. Any other count is split in half in
// the order indexes() returns: for six small address lines, copy 1 gets the fourth to sixth. The
// fixed captions given in kotei are appended as they are.
QList<Member> block(const VoucherLayout& L, const QList<const char*>& names, int copy,
                    const QList<int>& kotei) {
    QList<Member> out;
    for (const char* name : names) {
        const QList<int> all = L.indexes(QLatin1String(name));
        if (all.size() == 2) {
            out.append({name, all[copy]});
        } else {  // address and bank lines: the upper copy's first half
            const int half = static_cast<int>(all.size() / 2);
            for (int k = 0; k < half; ++k) out.append({name, all[copy * half + k]});
        }
    }
    for (int k : kotei) out.append({"RptLabelKotei", k});
    return out;
}

// The blocks that move together on preprinted paper: customer, date, sender, remarks
// and total, of one copy.
QList<QList<Member>> blocksOf(const VoucherLayout& L, int copy, int koteiLower,
                              const QList<int>& myKotei) {
    // The lower copy's fixed captions are offset by koteiLower; for example, small customer
    // captions 0, 1 and 2 become 8, 9 and 10 for copy 1.
    auto offset = [copy, koteiLower](const QList<int>& k) {
        QList<int> out;
        for (int i : k) out << i + copy * koteiLower;
        return out;
    };
    return {
        block(L,
              {"lblYouPos", "lblYouAddress", "lblYouCompany", "lblYouTan", "lblYouTel", "lblYouFAX",
               "lblYouCode"},
              copy, offset({0, 1, 2})),
        block(L, {"lblDate", "lblDenpyou", "lblMyTan"}, copy, {}),
        block(L,
              {"lblMyCompany", "lblMyPos", "lblMyAddress", "lblMyTel", "lblMyFAX", "lblMyFurisaki"},
              copy, offset(myKotei)),
        block(L, {"lblTekiyou", "lblSouGaku"}, copy, {}),
    };
}

}  // namespace

// Preprinted invoice paper: the values move onto the sheet's fields, block by block.
void A4VoucherLayout::applyInvoicePreprinted() {
    const bool small = m_size == Size::Small;
    const int kl = small ? 8 : 7;
    // Small layouts have two bank captions per copy (6 and 7), big ones only 6, so the sender
    // block carries one fewer caption at big size.
    const QList<int> myKotei = small ? QList<int>{3, 4, 5, 6, 7} : QList<int>{3, 4, 5, 6};
    struct Shift {
        int dx, dy;
    };
    // [copy] customer, date, sender, remarks and total.
    const Shift shifts[2][2][4] = {
        {{{45, -315}, {45, -375}, {0, -330}, {0, -240}},
         {{45, 150}, {45, 105}, {0, 195}, {0, 255}}},
        {{{45, -315}, {60, -375}, {0, -345}, {0, -240}}, {{45, 135}, {60, 75}, {0, 150}, {0, 255}}},
    };
    // shifts is indexed by size, then copy, then block. For example, the small lower copy moves
    // its sender block by (0, 195) and its remarks and total block by (0, 255).
    for (int copy = 0; copy < 2; ++copy) {
        const Shift* s = shifts[small ? 0 : 1][copy];
        const QList<QList<Member>> blocks = blocksOf(*this, copy, kl, myKotei);
        for (int b = 0; b < 4; ++b)
            for (const Member& m : blocks[b]) moveBy(m.name, m.index, s[b].dx, s[b].dy);
    }
    // Item cells at the sheet's columns.
    const int x[2][2][8] = {
        {{945, 945, 5190, 6360, 7050, 8400, 9945, 9945},
         {945, 945, 5190, 6360, 7050, 8400, 9945, 9945}},
        {{945, 945, 5175, 6375, 7080, 8430, 9930, 9930},
         {945, 945, 5175, 6360, 7065, 8415, 9930, 9930}},
    };
    const int y[2][2][8] = {
        {{4110, 4320, 4320, 4320, 4320, 4320, 4140, 4350},
         {12480, 12690, 12690, 12690, 12690, 12690, 12510, 12720}},
        {{4080, 4290, 4275, 4275, 4275, 4275, 4095, 4305},
         {12435, 12645, 12645, 12645, 12645, 12645, 12465, 12675}},
    };
    // Cells are placed absolutely on the sheet's columns. For example, big, upper, c = 2 and i = 2
    // gives 5175 and 4275 + 480 = 4755.
    const int z = small ? 0 : 1;
    for (int copy = 0; copy < 2; ++copy)
        for (int c = 0; c < 8; ++c)
            for (int i = 1; i <= 7; ++i)
                place("RptLabel", (copy ? 100 : 300) + 10 * c + i, x[z][copy][c],
                      y[z][copy][c] + 480 * (i - 1));
}

// Preprinted delivery paper: the blocks move with their anchors onto the sheet's fields.
void A4VoucherLayout::applyDeliveryPreprinted() {
    const bool small = m_size == Size::Small;
    const int kl = small ? 8 : 7;
    struct Anchor {
        int x, y;
    };
    // [copy] customer (company), date, sender (company), remarks.
    const Anchor anchors[2][2][4] = {
        {{{720, 1950}, {7050, 720}, {5985, 1095}, {1335, 7590}},
         {{720, 10305}, {7020, 9090}, {5985, 9510}, {1335, 15960}}},
        {{{720, 1920}, {7035, 735}, {6090, 1110}, {1320, 7560}},
         {{720, 10245}, {7005, 9105}, {6090, 9510}, {1320, 15930}}},
    };
    const char* anchorNames[4] = {"lblYouCompany", "lblDate", "lblMyCompany", "lblTekiyou"};
    const QList<int> myKotei = small ? QList<int>{3, 4, 5, 6, 7} : QList<int>{3, 4, 5, 6};
    // Each block moves by its anchor's distance to the target, so the anchor lands exactly on the
    // target and the rest of the block keeps its offsets to it. For example, the small upper date,
    // placed at 6930 and 1095 by applyDeliverySet, moves its block by 120 and −375 to reach 7050
    // and 720.
    for (int copy = 0; copy < 2; ++copy) {
        const Anchor* a = anchors[small ? 0 : 1][copy];
        const QList<QList<Member>> blocks = blocksOf(*this, copy, kl, myKotei);
        for (int b = 0; b < 4; ++b) {
            const LayoutLabel& anchor = label(QLatin1String(anchorNames[b]), copy);
            const int dx = a[b].x - anchor.left, dy = a[b].y - anchor.top;
            for (const Member& m : blocks[b]) moveBy(m.name, m.index, dx, dy);
        }
    }
    // These labels are then placed absolutely, overriding the block move for them.
    place("lblYouPos", 0, 960, 1050);
    place("lblYouPos", 1, 960, 9405);
    place("lblYouCode", 0, small ? 2130 : 2145, small ? 2910 : 2880);
    place("lblYouCode", 1, small ? 2100 : 2145, small ? 11280 : 11250);
    place("lblMyAddress", 0, 6495 + (small ? 0 : 60), small ? 1590 : 1650);
    place("lblMyFurisaki", 0, small ? 6495 : 6570, small ? 2475 : 2505);
    place("lblSouGaku", 0, small ? 8730 : 8700, small ? 7590 : 7575);
    // The upper title's top rule moves up to the preprinted sheet's edge.
    RptLine(200).y1 = RptLine(200).y2 = small ? 390 : 374;

    const int x[2][8] = {{930, 930, 5190, 6360, 7050, 8400, 9945, 9945},
                         {945, 945, 5160, 6345, 7035, 8385, 9915, 9915}};
    const int y[2][2][8] = {
        {{4125, 4335, 4320, 4320, 4320, 4320, 4155, 4365},
         {12480, 12690, 12690, 12690, 0, 0, 0, 0}},
        {{4095, 4305, 4275, 4275, 4275, 4275, 4110, 4320},
         {12450, 12660, 12645, 12645, 0, 0, 0, 0}},
    };
    const int z = small ? 0 : 1;
    // The lower copy has only columns 0 to 3 left, so the zero entries in y for its columns 4 to 7
    // are never read. x is shared by both copies, and small cells go back to height 165 from the
    // 180 set by applyDeliverySet.
    for (int copy = 0; copy < 2; ++copy)
        for (int c = 0; c < (copy ? 4 : 8); ++c)
            for (int i = 1; i <= 7; ++i) {
                LayoutLabel& cell =
                    label(QStringLiteral("RptLabel"), (copy ? 100 : 300) + 10 * c + i);
                cell.left = x[z][c];
                cell.top = y[z][copy][c] + 480 * (i - 1);
                if (small) cell.height = 165;
            }
}
