/*
 * Lays out the dot-printer voucher in its two sizes as named, indexed labels. The constructor
 * first hands specFor's settings to the VoucherLayout base, and only then does build add the
 * labels. build works in three steps: a header table that gives each label both a big and a small
 * cell, the extra labels that only the small size has, and last eight item columns of five rows
 * each. The spec's counts agree with the labels built: the small size has kotei captions 0 to 7
 * and two bank lines, the big size 0 to 6 and one.
 */
#include "invoxa/DotVoucherLayout.h"

namespace {

const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");
const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");

struct Cell {
    int x, y, w, h;
};

// Copies a cell's position and size into a label with the given font and point size; alignment
// falls back to 0 and caption to empty, as most value labels use.
LayoutLabel at(const Cell& c, double size, const QString& font, int align = 0,
               const QString& caption = {}) {
    LayoutLabel l;
    l.left = c.x;
    l.top = c.y;
    l.width = c.w;
    l.height = c.h;
    l.fontSize = size;
    l.fontName = font;
    l.alignment = align;
    l.caption = caption;
    return l;
}

}  // namespace

DotVoucherLayout::DotVoucherLayout(Size size) : VoucherLayout(specFor(size)) { build(size); }

VoucherLayout::Spec DotVoucherLayout::specFor(Size size) {
    Spec s;
    const bool small = size == Size::Small;
    // Five rows per page, the same count as the tops each item column holds in build.
    s.rowsPerPage = 5;
    s.lowerCopy = false;
    s.dateInParts = true;
    // The small size cuts each address into three pieces (30, 30, 20) for address labels 0 to 2;
    // the big size cuts two pieces of 21 for its two address labels.
    s.myAddressCuts = small ? QList<int>{30, 30, 20} : QList<int>{21, 21};
    s.youAddressCuts = s.myAddressCuts;
    s.lineClosing = small;
    // One bank line in big, two in small, where lblMyFurisaki 1 is added below lblMyFurisaki 0.
    s.bankLines = small ? 2 : 1;
    s.koteiLower = 100;  // no lower copy
    // Kotei captions 0 to 6 come from the header table; the small size adds index 7, a second bank
    // heading, hence 8 against 7.
    s.koteiCount = small ? 8 : 7;
    s.remarksFirst = small ? 8 : 6;
    s.remarksSecond = small ? 16 : 12;
    return s;
}

void DotVoucherLayout::build(Size size) {
    const bool small = size == Size::Small;
    struct Header {
        const char* name;
        int index;
        Cell big, small;
        double smallSize;
        bool smallGothic;
        int align;
        const char* caption;
    };
    // Each row carries both sizes' cells; the big size ignores smallSize and smallGothic and
    // always uses 11.25 point kMincho. For example, lblDate 0 sits at 5865,765 (480 by 180) in big
    // and at 5925,780 in small at 9 point.
    const Header headers[] = {
        {"lblYouCode", 0, {1080, 300, 2790, 195}, {1170, 315, 2280, 225}, 9, false, 0, ""},
        {"lblDenpyou", 0, {9930, 315, 1110, 180}, {10080, 360, 1110, 180}, 8.25, false, 0, ""},
        {"lblDate", 0, {5865, 765, 480, 180}, {5925, 780, 480, 180}, 9, false, 0, ""},
        {"lblDate", 1, {6840, 765, 360, 180}, {6840, 780, 360, 180}, 9, false, 0, ""},
        {"lblDate", 2, {7560, 765, 360, 180}, {7560, 780, 360, 180}, 9, false, 0, ""},
        {"RptLabelKotei", 0, {300, 720, 165, 195}, {300, 825, 165, 195}, 9, false, 0, "〒"},
        {"lblYouPos", 0, {540, 720, 795, 195}, {540, 825, 795, 195}, 9, false, 0, ""},
        {"lblYouAddress", 0, {300, 990, 5235, 195}, {300, 1065, 5235, 225}, 8.25, false, 0, ""},
        {"lblYouAddress", 1, {300, 1260, 5235, 195}, {300, 1245, 5235, 225}, 8.25, false, 0, ""},
        {"lblYouCompany", 0, {300, 1680, 5385, 195}, {300, 1665, 5385, 225}, 8.25, false, 0, ""},
        {"lblYouTan", 0, {300, 1950, 5295, 195}, {300, 1905, 5295, 165}, 8.25, false, 0, ""},
        {"RptLabelKotei",
         1,
         {300, 2460, 675, 255},
         {300, 2385, 555, 165},
         9,
         false,
         0,
         "ＴＥＬ ： "},
        {"lblYouTel", 0, {990, 2460, 1515, 195}, {870, 2385, 1305, 165}, 9, false, 0, ""},
        {"RptLabelKotei",
         2,
         {2970, 2460, 735, 255},
         {2580, 2385, 555, 165},
         9,
         false,
         0,
         "ＦＡＸ ： "},
        {"lblYouFAX", 0, {3690, 2460, 1515, 195}, {3180, 2385, 1305, 165}, 9, false, 0, ""},
        {"lblMyCompany", 0, {6180, 1020, 5145, 195}, {5790, 945, 5505, 195}, 9, false, 1, ""},
        {"RptLabelKotei", 3, {6120, 1230, 165, 195}, {6150, 1155, 165, 195}, 9, false, 0, "〒"},
        {"lblMyPos", 0, {6360, 1230, 735, 195}, {6330, 1155, 735, 195}, 9, false, 0, ""},
        {"lblMyAddress", 0, {6180, 1440, 5145, 195}, {6180, 1335, 5145, 195}, 8.25, false, 0, ""},
        {"lblMyAddress", 1, {6180, 1650, 5145, 195}, {6180, 1515, 5145, 195}, 8.25, false, 0, ""},
        {"RptLabelKotei",
         4,
         {6180, 1920, 675, 255},
         {6180, 1875, 555, 135},
         9,
         false,
         0,
         "ＴＥＬ ： "},
        {"lblMyTel", 0, {6870, 1920, 1515, 195}, {6750, 1875, 1305, 165}, 9, false, 0, ""},
        {"RptLabelKotei",
         5,
         {8850, 1920, 705, 255},
         {8460, 1875, 555, 135},
         9,
         false,
         0,
         "ＦＡＸ ： "},
        {"lblMyFAX", 0, {9570, 1920, 1515, 195}, {9060, 1875, 1305, 165}, 9, false, 0, ""},
        {"RptLabelKotei",
         6,
         {5595, 2190, 915, 225},
         {5550, 2085, 915, 165},
         9,
         false,
         0,
         "【振込先】"},
        {"lblMyFurisaki", 0, {6540, 2190, 4875, 195}, {6360, 2085, 4875, 195}, 8.25, false, 0, ""},
        {"lblMyTan", 0, {9420, 2475, 1170, 180}, {9420, 2520, 1170, 180}, 8.25, false, 0, ""},
        {"lblTekiyou", 0, {450, 6030, 4005, 195}, {570, 6090, 4005, 195}, 6.75, true, 0, ""},
        {"lblSouGaku", 0, {8235, 6030, 1335, 195}, {7680, 6075, 1920, 270}, 9.75, false, 1, ""},
    };
    // Every label is added under its name and index, so the three lblDate entries become the three
    // separate date parts that dateInParts asks for.
    for (const Header& h : headers) {
        const QString caption = QString::fromUtf8(h.caption);
        if (small)
            addLabel(QLatin1String(h.name), h.index,
                     at(h.small, h.smallSize, h.smallGothic ? kGothic : kMincho, h.align, caption));
        else
            addLabel(QLatin1String(h.name), h.index, at(h.big, 11.25, kMincho, h.align, caption));
    }
    // These four labels exist only in the small size: a third address line on each side, plus a
    // second bank heading and bank line.
    if (small) {
        addLabel(QStringLiteral("lblYouAddress"), 2, at({300, 1425, 3465, 225}, 8.25, kMincho));
        addLabel(QStringLiteral("lblMyAddress"), 2, at({6180, 1695, 5145, 195}, 8.25, kMincho));
        addLabel(QStringLiteral("RptLabelKotei"), 7,
                 at({5550, 2265, 885, 165}, 9, kMincho, 0, QStringLiteral("【振込先】")));
        addLabel(QStringLiteral("lblMyFurisaki"), 1, at({6360, 2280, 4875, 195}, 8.25, kMincho));
    }

    // Item cells RptLabel(100 + 10c + i), rows 1 to 5.
    struct Column {
        int x, w;
        int tops[5];
        int align;
        double size;
        bool gothic;
    };
    // Columns 0 and 1, and likewise 6 and 7, share x and width and differ only in tops, so each
    // row stacks two cells there; the other columns hold one cell per row.
    const Column bigColumns[8] = {
        {300, 1275, {3420, 3900, 4380, 4830, 5340}, 0, 11.25, false},
        {300, 3915, {3630, 4110, 4575, 5040, 5550}, 0, 11.25, false},
        {4275, 1005, {3600, 4080, 4560, 5010, 5520}, 1, 11.25, false},
        {5415, 585, {3600, 4080, 4560, 5010, 5520}, 0, 11.25, false},
        {6465, 1275, {3600, 4080, 4560, 5010, 5520}, 1, 11.25, false},
        {8235, 1365, {3600, 4080, 4560, 5010, 5520}, 1, 11.25, false},
        {9810, 1335, {3420, 3900, 4380, 4860, 5340}, 0, 11.25, false},
        {9810, 1335, {3630, 4110, 4590, 5070, 5550}, 0, 11.25, false},
    };
    const Column smallColumns[8] = {
        {300, 1275, {3465, 3945, 4425, 4905, 5385}, 0, 8.25, false},
        {300, 3915, {3675, 4155, 4620, 5115, 5595}, 0, 6.75, true},
        {4245, 1005, {3645, 4125, 4575, 5085, 5565}, 1, 8.25, false},
        {5505, 585, {3645, 4125, 4575, 5085, 5565}, 0, 8.25, false},
        {6465, 1275, {3645, 4125, 4575, 5085, 5565}, 1, 8.25, true},
        {8235, 1365, {3645, 4125, 4575, 5085, 5565}, 1, 8.25, false},
        {9990, 1335, {3465, 3945, 4395, 4905, 5385}, 0, 6.75, true},
        {9990, 1335, {3675, 4155, 4605, 5115, 5595}, 0, 6.75, true},
    };
    const Column* columns = small ? smallColumns : bigColumns;
    // Index is 100 + 10c + i, so column 0 row 1 is 101 and column 7 row 5 is 175; rows count from
    // 1 but tops from 0, hence tops[i - 1].
    for (int c = 0; c < 8; ++c)
        for (int i = 1; i <= 5; ++i) {
            const Column& k = columns[c];
            // Small cells are 165 high, big ones 195.
            int h = small ? 165 : 195;
            // Only in the big size, the third row of column 3 (index 133) is 255 high.
            if (!small && c == 3 && i == 3) h = 255;
            addLabel(
                QStringLiteral("RptLabel"), 100 + 10 * c + i,
                at({k.x, k.tops[i - 1], k.w, h}, k.size, k.gothic ? kGothic : kMincho, k.align));
        }
}
