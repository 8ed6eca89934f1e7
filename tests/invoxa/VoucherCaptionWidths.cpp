// The fixed captions of the A4 vouchers, measured with the font the programs print with (the
// installed aliases map ＭＳ Ｐゴシック to IPAPGothic).
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <climits>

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

}  // namespace
