// The fixed captions of the A4 vouchers, measured with the font the programs print with (the
// installed aliases map ＭＳ Ｐゴシック to IPAPGothic).
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <climits>
#include <tuple>

#include "common/Printer_Properties.h"
#include "invoxa/VoucherLayout.h"
#include "platform/RecordingPrintDevice.h"
#include "tests/common/LayoutPrinterTest.h"

namespace {

using Item = RecordingPrintDevice::Item;

VoucherSnapshot widestHeader() {
    VoucherSnapshot s;
    s.yyyy = "2026";
    s.mm = "12";
    s.dd = "28";
    s.denpyouNum = "9999";
    s.onesFax = s.kykFax = "0";
    s.accountCaption1 = s.accountCaption2 = "振込先";
    s.seikyuTitle[0] = s.nouhinTitle[0] = "請　求　書";
    s.seikyuTitle[1] = s.nouhinTitle[1] = "納品書（控）";
    return s;
}

QString withoutTrailingBlanks(QString text) {
    while (text.endsWith(u' ') || text.endsWith(QChar(0x3000))) text.chop(1);
    return text;
}

class VoucherCaptionWidths : public LayoutPrinterTest {
protected:
    // Left and right of what one label prints, in twips. A trailing blank leaves no mark.
    static std::pair<int, int> printedExtent(const LayoutLabel& label) {
        EXPECT_TRUE(dev().beginDoc());
        PrintLabelCaption(label, true);
        dev().abortDoc();
        int left = INT_MAX, right = INT_MIN;
        for (const Item& i : dev().documents.last().pages.value(0)) {
            const QString shown = withoutTrailingBlanks(i.text);
            if (i.op != RecordingPrintDevice::Op::Text || shown.isEmpty()) continue;
            QFont font(i.fontFamily);
            font.setPixelSize(i.fontPixels);
            left = qMin(left, i.rect.left());
            right = qMax(right, i.rect.left() + dev().textSize(shown, font).width());
        }
        return {left, right};
    }
};

TEST_F(VoucherCaptionWidths, PrintedWithTheInstalledJapaneseFont) {
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ Ｐゴシック"))).family(), "IPAPGothic");
}

// The size the form gives a fixed caption of the A4 layouts (the default font is 9 pt).
double formSize(const QString& layout, const QString& name, int index) {
    const bool big = layout.endsWith("_Big");
    if (name == "RptLabelKotei") return big ? 11.25 : 9;
    if (name != "RptLabel") return 9;
    const bool delivery = layout.contains("Nouhin");
    const int k = index >= 200 ? index - 200 : index;
    if (k == 0) return 15.75;
    if (k >= 1 && k <= 3) return 9.75;
    if (k == 6 || k == 7) return 8.25;
    if (k == 14 || (delivery && index == 12)) return 8.25;
    if (k == 15 || k == 16 || (delivery && index == 13 && big)) return 11.25;
    return 9;
}

struct Obstacle {
    int x, top, bottom;
    bool rule = false;
};

// What a caption must not touch: the vertical rules printed on the sheet and every other
// printed label (its left edge and line), each where it stands on the page.
QList<Obstacle> obstaclesOf(const VoucherLayout& layout, bool plain) {
    QList<Obstacle> out;
    if (plain)
        for (int k : layout.spec().rules) {
            const LayoutLine& l = const_cast<VoucherLayout&>(layout).RptLine(k);
            if (l.y1 != l.y2) out.append({l.x1, qMin(l.y1, l.y2), qMax(l.y1, l.y2), true});
        }
    const QStringList values = {"lblMyCompany", "lblMyTan",   "lblMyPos",      "lblMyAddress",
                                "lblMyTel",     "lblMyFAX",   "lblMyFurisaki", "lblYouCompany",
                                "lblYouTan",    "lblYouPos",  "lblYouAddress", "lblYouTel",
                                "lblYouFAX",    "lblYouCode", "lblDate",       "lblDenpyou",
                                "lblTekiyou",   "lblSouGaku", "RptLabelKotei"};
    QList<std::pair<QString, int>> labels;
    for (const QString& name : values)
        for (int k : layout.indexes(name)) labels.append({name, k});
    if (plain)
        for (int k : layout.spec().frameCaptions) labels.append({"RptLabel", k});
    for (const auto& [name, k] : labels) {
        const LayoutLabel& l = layout.label(name, k);
        if (!l.visible) continue;
        out.append({l.left, l.top, l.top + qMax(l.height, static_cast<int>(l.fontSize * 20))});
    }
    return out;
}

// Every fixed caption of the A4 vouchers ends before the rule or caption that follows it on
// its line, and keeps the size the form gives it unless a quarter point more would touch.
TEST_F(VoucherCaptionWidths, EveryCaptionEndsBeforeTheNextRuleOrCaptionAtTheLargestSizeUpToItsOwn) {
    const char* layouts[] = {
        "frmRpt_Line_Seikyu_Small", "frmRpt_Line_Seikyu_Big",   "frmRpt_None_Seikyu_Small",
        "frmRpt_None_Seikyu_Big",   "frmRpt_Line_Nouhin_Small", "frmRpt_Line_Nouhin_Big",
        "frmRpt_None_Nouhin_Small", "frmRpt_None_Nouhin_Big",
    };
    for (const char* name : layouts) {
        auto layout = VoucherLayout::create(name);
        ASSERT_TRUE(layout) << name;
        layout->SetStartData(widestHeader());
        const bool plain = QByteArray(name).contains("_Line_");
        const QList<Obstacle> obstacles = obstaclesOf(*layout, plain);
        // The texts the layout brings: frame captions on plain paper, the small captions,
        // and the issue date and voucher number, whose form is fixed.
        QList<std::pair<QString, int>> labels;
        if (plain)
            for (int k : layout->spec().frameCaptions) labels.append({"RptLabel", k});
        for (int k = 0; k < layout->spec().koteiCount; ++k) labels.append({"RptLabelKotei", k});
        for (const char* value : {"lblDate", "lblDenpyou"})
            for (int k : layout->indexes(value)) labels.append({value, k});
        int checked = 0;
        for (const auto& [labelName, index] : labels) {
            const LayoutLabel& l = layout->label(labelName, index);
            if (!l.visible || withoutTrailingBlanks(l.caption).isEmpty()) continue;
            const QString where =
                QString(name) + " " + labelName + "(" + QString::number(index) + ") " + l.caption;
            auto nextAfter = [&](const LayoutLabel& at) {
                const int bottom = at.top + static_cast<int>(at.fontSize * 20);
                int next = 12240;  // the paper's right edge
                // A rule that crosses the caption's line, or a label on the same line.
                for (const Obstacle& o : obstacles)
                    if (o.x > at.left && (o.rule ? o.top < bottom && o.bottom > at.top
                                                 : qAbs(o.top - at.top) < (bottom - at.top) / 2))
                        next = qMin(next, o.x);
                return next;
            };
            const auto [left, right] = printedExtent(l);
            // A left-aligned caption starts at its box; a centred or right-aligned one at
            // least clear of the rule before it.
            int previous = l.alignment == 0 ? l.left : 0;
            for (const Obstacle& o : obstacles)
                if (o.rule && o.x <= l.left && o.top < l.top + l.fontSize * 20 && o.bottom > l.top)
                    previous = qMax(previous, o.x + 1);
            EXPECT_GE(left, previous) << qPrintable(where);
            EXPECT_LT(right, nextAfter(l)) << qPrintable(where) << " at " << l.fontSize << " pt";
            ++checked;
            const bool value = labelName.startsWith("lbl");
            const double own = formSize(name, labelName, index);
            EXPECT_LE(l.fontSize, own) << qPrintable(where);
            if (value || l.fontSize >= own) continue;
            LayoutLabel larger = l;
            larger.fontSize += 0.25;
            EXPECT_GE(printedExtent(larger).second, nextAfter(larger))
                << qPrintable(where) << " shrunk to " << l.fontSize << " pt without need";
        }
        EXPECT_GE(checked, plain ? 40 : 16) << name;
    }
}

// What one label printed, found by where each piece starts: on the label's line and within its
// box. `right` is where it ends in its font, blanks at the end left out; a right-aligned
// half-width caption, set a character at a time on the half-em grid, ends with its last cell.
struct Printed {
    QString shown;
    int left = INT_MAX, right = INT_MIN;
    int smallestPixels = INT_MAX;
};

Printed printedIn(const QList<Item>& items, const LayoutLabel& l) {
    QList<Item> in;
    for (const Item& i : items)
        if (i.op == RecordingPrintDevice::Op::Text && i.rect.top() == l.top &&
            i.rect.left() >= l.left && i.rect.left() < l.left + l.width)
            in << i;
    std::sort(in.begin(), in.end(),
              [](const Item& a, const Item& b) { return a.rect.left() < b.rect.left(); });
    Printed p;
    for (const Item& i : in) p.shown += i.text;
    const ushort first = p.shown.isEmpty() ? 0 : p.shown.at(0).unicode();
    const bool cells = l.alignment == 1 && first >= 32 && first <= 122;
    for (const Item& i : in) {
        p.smallestPixels = qMin(p.smallestPixels, i.fontPixels);
        const QString shown = withoutTrailingBlanks(i.text);
        if (shown.isEmpty()) continue;
        QFont font(i.fontFamily);
        font.setPixelSize(i.fontPixels);
        const int width = cells ? i.fontPixels / 2 : QFontMetrics(font).horizontalAdvance(shown);
        p.left = qMin(p.left, i.rect.left());
        p.right = qMax(p.right, i.rect.left() + width);
    }
    return p;
}

// The vertical rules left and right of a cell's left edge that cross its line: its column.
std::pair<int, int> columnOf(VoucherLayout& layout, const LayoutLabel& l) {
    int left = INT_MIN, right = INT_MAX;
    for (int k : layout.spec().rules) {
        const LayoutLine& r = layout.RptLine(k);
        if (r.y1 == r.y2 || qMin(r.y1, r.y2) > l.top || qMax(r.y1, r.y2) < l.top + l.height)
            continue;
        const int thickness = qRound(1440 / 254.0 * (2 * r.borderWidth - 1));
        if (r.x1 <= l.left) left = qMax(left, r.x1 + thickness);
        if (r.x1 > l.left) right = qMin(right, r.x1);
    }
    return {left, right};
}

// The widest values the voucher screen takes at the character size, all half-width or all
// full-width: the screen counts characters in its boxes and bytes (two a full-width
// character) in the grid's text cells.
VoucherSnapshot widestValues(bool big, bool fullWidth) {
    const QChar wide = fullWidth ? QChar(u'鬱') : QChar(u'W');
    auto chars = [&](int n) { return QString(n, wide); };
    auto bytes = [&](int n) { return QString(fullWidth ? n / 2 : n, wide); };
    VoucherSnapshot s = widestHeader();
    s.onesName = chars(big ? 20 : 30);
    s.onesUsr = chars(6);
    s.onesTel = s.onesFax = s.kykTel = s.kykFax = "03-0000-0000";
    s.onesZip = s.kykZip = "100-0001";
    s.onesAddress = s.kykAddress = chars(big ? 42 : 80);
    s.account1 = s.account2 = chars(big ? 21 : 30);
    s.kykName = chars(big ? 20 : 30);
    s.kykUsr = chars(big ? 20 : 30);
    s.kykTitle = "様";
    s.remarks = chars(big ? 16 : 26);
    s.youCode = QString(13, u'W');  // a code is half-width
    const QString price = "-999,999,999", amount = "-99,999,999,999,999";
    s.total = amount;
    for (int r = 0; r < 7; ++r)
        s.rows << QStringList{bytes(13), bytes(big ? 34 : 56), price, price, bytes(6), "",
                              amount,    bytes(big ? 24 : 32), ""};
    return s;
}

// Names, units, remarks and every other value of all ten layouts print within their boxes,
// and on plain sheets the item cells within their column's rules, in the font they print in:
// smaller where they must, not below 6 pt, a figure whole or as （桁落ち）, a text whole or
// its beginning; a code (the customer's, an item's) and a unit whole, however small.
TEST_F(VoucherCaptionWidths, TheWidestValuesPrintInsideTheirBoxesAndRulesOnEveryLayout) {
    const QStringList values = {"lblMyCompany", "lblMyTan",   "lblMyPos",      "lblMyAddress",
                                "lblMyTel",     "lblMyFAX",   "lblMyFurisaki", "lblYouCompany",
                                "lblYouTan",    "lblYouPos",  "lblYouAddress", "lblYouTel",
                                "lblYouFAX",    "lblYouCode", "lblDate",       "lblDenpyou",
                                "lblTekiyou",   "lblSouGaku"};
    const QStringList layouts = VoucherLayout::names();
    ASSERT_EQ(layouts.size(), 10);
    for (const QString& name : layouts)
        for (bool fullWidth : {false, true}) {
            SCOPED_TRACE(qPrintable(name + (fullWidth ? " full-width" : " half-width")));
            auto layout = VoucherLayout::create(name);
            const bool plain = name.contains("_Line_");
            layout->g_LineOutFlg = plain;
            const VoucherSnapshot s = widestValues(name.endsWith("_Big"), fullWidth);
            layout->SetStartData(s);
            layout->SetData(s, 1);
            layout->SetEndData(s);
            ASSERT_TRUE(dev().beginDoc());
            layout->Print_Out();
            const QList<Item> items = dev().pages().value(0);
            dev().abortDoc();

            QList<std::tuple<QString, int, bool>> labels;  // name, index, item cell
            for (const QString& value : values)
                for (int k : layout->indexes(value)) labels.append({value, k, false});
            for (int k : layout->indexes("RptLabel"))
                if ((k / 100 == 1 || k / 100 == 3) && k % 100 <= 77 && k % 10 >= 1)
                    labels.append({"RptLabel", k, true});
            int checked = 0;
            for (const auto& [labelName, index, cell] : labels) {
                const LayoutLabel& l = layout->label(labelName, index);
                if (!l.visible || l.caption.isEmpty()) continue;
                const QString where = labelName + "(" + QString::number(index) + ")";
                const bool number = labelName == "lblSouGaku" ||
                                    (cell && (index % 100 / 10 == 2 || index % 100 / 10 == 4 ||
                                              index % 100 / 10 == 5));
                // Codes and units print whole.
                const bool code = labelName == "lblYouCode" ||
                                  (cell && (index % 100 / 10 == 0 || index % 100 / 10 == 3));
                const Printed p = printedIn(items, l);
                ++checked;
                if (code)
                    EXPECT_EQ(p.shown, l.caption) << qPrintable(where);
                else if (number)
                    EXPECT_TRUE(p.shown == l.caption || p.shown == "（桁落ち）")
                        << qPrintable(where + " " + p.shown);
                else
                    EXPECT_TRUE(!p.shown.isEmpty() && l.caption.startsWith(p.shown))
                        << qPrintable(where + " " + p.shown);
                if (p.shown.isEmpty()) continue;
                if (!code) {
                    EXPECT_GE(p.smallestPixels, 6 * 20) << qPrintable(where);
                }
                EXPECT_LE(p.right, l.left + l.width)
                    << qPrintable(where + " " + p.shown) << " at " << p.smallestPixels;
                if (!plain || !cell) continue;
                const auto [ruleLeft, ruleRight] = columnOf(*layout, l);
                EXPECT_GE(p.left, ruleLeft) << qPrintable(where);
                EXPECT_LE(p.right, ruleRight) << qPrintable(where + " " + p.shown);
            }
            EXPECT_GE(checked, 30);
        }
}

// Every unit prints whole in its cell on all ten layouts, on plain sheets within its column's
// rules: at its own size while it fits, smaller where it must, however small.
TEST_F(VoucherCaptionWidths, UnitsPrintWholeInsideTheirCellsOnEveryLayout) {
    const QStringList units = {"個", "カートン", "ケース入り箱", "ケース入り大箱箱",
                               "ｹｰｽ入り大箱箱ﾎﾎ"};
    VoucherSnapshot s = widestHeader();
    for (const QString& unit : units)
        s.rows << QStringList{"P1", "品", "100", "1", unit, "", "100", "", ""};
    for (const QString& name : VoucherLayout::names()) {
        SCOPED_TRACE(qPrintable(name));
        auto layout = VoucherLayout::create(name);
        const bool plain = name.contains("_Line_");
        layout->g_LineOutFlg = plain;
        layout->SetStartData(s);
        layout->SetData(s, 1);
        ASSERT_TRUE(dev().beginDoc());
        layout->Print_Out();
        const QList<Item> items = dev().pages().value(0);
        dev().abortDoc();
        int checked = 0;
        for (int series : {100, 300})
            for (int row = 1; row <= units.size(); ++row) {
                if (!layout->hasLabel("RptLabel", series + 30 + row)) continue;
                const LayoutLabel& l = layout->label("RptLabel", series + 30 + row);
                const QString where = QString::number(series + 30 + row) + " " + l.caption;
                ASSERT_EQ(l.caption, units[row - 1]) << qPrintable(where);
                const Printed p = printedIn(items, l);
                EXPECT_EQ(p.shown, l.caption) << qPrintable(where);
                EXPECT_GE(p.left, l.left) << qPrintable(where);
                EXPECT_LE(p.right, l.left + l.width) << qPrintable(where);
                if (l.caption == "個") {
                    EXPECT_EQ(p.smallestPixels, qRound(l.fontSize * 20)) << "its own size";
                }
                if (plain) {
                    const auto [ruleLeft, ruleRight] = columnOf(*layout, l);
                    EXPECT_GE(p.left, ruleLeft) << qPrintable(where);
                    EXPECT_LE(p.right, ruleRight) << qPrintable(where);
                }
                ++checked;
            }
        EXPECT_GE(checked, units.size()) << "every unit of the page is printed";
    }
}

// A caption takes its own size when it fits its box, else the largest quarter point that fits
// down to the floor; below it a figure gives way to the overflow text and a text is cut after
// its last whole character that fits. A code is never cut: it gets as small as it must.
TEST_F(VoucherCaptionWidths, FittingTakesTheLargestSizeThenTheOverflowOrTheCut) {
    enum Kind { Figure, Text, Code };
    enum Expect { Own, Smaller, Overflow, Cut, Whole };
    const QString accented = QString("e") + QChar(0x0301);  // one character of two code units
    const struct {
        QString caption;
        int width, alignment;
        double size;
        Kind kind;
        Expect expect;
    } cases[] = {
        {"1,234", 1365, 1, 8.25, Figure, Own},
        {"-99,999,999,999,999", 1365, 1, 8.25, Figure, Smaller},
        {"-99,999,999,999,999", 900, 1, 8.25, Figure, Overflow},
        {QString(34, u'W'), 4185, 0, 11.25, Text, Smaller},  // a big layout's name
        {QString(10, u'鬱'), 1335, 0, 6.75, Text, Smaller},  // the small layout's second remark
        {"WWWWWW", 585, 2, 11.25, Text, Smaller},            // a centred unit
        {QString(56, u'W'), 4185, 0, 6.75, Text, Cut},
        {accented.repeated(80), 1000, 0, 9, Text, Cut},
        {"", 100, 1, 9, Text, Own},
        {"4901234567894", 1275, 0, 11.25, Code, Smaller},  // a big layout's item code
        {"MW-WMWM-MWM-W", 795, 0, 9, Code, Whole},         // the customer code's box
        {QString(30, u'W'), 795, 0, 9, Code, Whole},
    };
    auto fits = [](const LayoutLabel& l) {
        EXPECT_TRUE(dev().beginDoc());
        PrintLabelCaption(l, true);
        const QList<Item> items = dev().pages().value(0);
        dev().abortDoc();
        const Printed p = printedIn(items, l);
        return p.shown == l.caption && (p.shown.isEmpty() || p.right <= l.left + l.width);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.caption.left(20)));
        LayoutLabel l;
        l.left = 1440;
        l.width = c.width;
        l.alignment = c.alignment;
        l.fontSize = c.size;
        l.caption = c.caption;
        const LayoutLabel f = c.kind == Figure ? FitLabelCaption(l, 6, "（桁落ち）")
                              : c.kind == Code ? FitLabelWhole(l)
                                               : FitLabelText(l, 6);
        EXPECT_TRUE(fits(f)) << f.fontSize;
        LayoutLabel larger = f;
        larger.fontSize += 0.25;
        switch (c.expect) {
            case Own:
                EXPECT_EQ(f.caption, c.caption);
                EXPECT_DOUBLE_EQ(f.fontSize, c.size);
                break;
            case Smaller:
                EXPECT_EQ(f.caption, c.caption);
                EXPECT_LT(f.fontSize, c.size);
                EXPECT_GE(f.fontSize, 6);
                EXPECT_FALSE(fits(larger)) << "not the largest size that fits: " << f.fontSize;
                break;
            case Overflow:
                EXPECT_EQ(f.caption, "（桁落ち）");
                break;
            case Whole:
                EXPECT_EQ(f.caption, c.caption);
                EXPECT_LT(f.fontSize, 6) << "below the floor of other texts";
                EXPECT_FALSE(fits(larger)) << "not the largest size that fits: " << f.fontSize;
                break;
            case Cut: {
                EXPECT_DOUBLE_EQ(f.fontSize, 6);
                EXPECT_FALSE(f.caption.isEmpty());
                EXPECT_TRUE(c.caption.startsWith(f.caption));
                EXPECT_LT(f.caption.size(), c.caption.size());
                EXPECT_FALSE(f.caption.endsWith(u'e')) << "an accent parted from its letter";
                LayoutLabel longer = f;
                longer.caption =
                    c.caption.left(f.caption.size() + (c.caption.at(1) == u'W' ? 1 : 2));
                EXPECT_FALSE(fits(longer)) << "a whole character more would fit";
                break;
            }
        }
    }
}

}  // namespace
