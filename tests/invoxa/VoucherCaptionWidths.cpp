// Every fixed caption of the A4 vouchers stays inside its box, measured with the font the
// programs print with (the installed aliases map ＭＳ Ｐゴシック to IPAPGothic).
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

TEST_F(VoucherCaptionWidths, EveryCaptionOfEveryA4LayoutFitsItsBox) {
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
            const auto [left, right] = printedExtent(l);
            EXPECT_GE(left, l.left) << name << " " << qPrintable(labelName) << "(" << index << ") "
                                    << qPrintable(l.caption);
            EXPECT_LE(right, l.left + l.width)
                << name << " " << qPrintable(labelName) << "(" << index << ") "
                << qPrintable(l.caption) << " at " << l.fontSize << " pt";
            ++checked;
        }
        EXPECT_GE(checked, plain ? 40 : 16) << name;
    }
}

}  // namespace
