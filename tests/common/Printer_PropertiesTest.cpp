/*
 * Checks how the printer helpers turn layout twips into device dots on a RecordingPrintDevice that
 * records each draw. PrinterSelect reads the resolution and offsets into globals; the caption, box
 * and line printers then draw using them. Each test starts from a reset printer, a factory of
 * recording devices at 720 dpi with offsets of 20 and 30 dots, a successful selection and a begun
 * document. TearDown resets the printer and clears the factory. At 720 dpi, expected positions are
 * twips halved, less the offsets.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/Printer_Properties.h"
#include "platform/OrvError.h"
#include "platform/RecordingPrintDevice.h"

namespace {

using Op = RecordingPrintDevice::Op;

class PrinterPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPrinter();
        PrintDevice::setFactory([] { return std::make_unique<RecordingPrintDevice>(); });
        dev().dpi[0] = dev().dpi[1] = 720;  // em = 10 dots per point
        dev().offsets[0] = 20;
        dev().offsets[1] = 30;
        // 0 is success here; the cancel test below expects -1.
        ASSERT_EQ(PrinterSelect(nullptr), 0);
        // Begins a document so that drawing has somewhere to land.
        ASSERT_TRUE(dev().beginDoc());
    }
    void TearDown() override {
        ResetPrinter();
        PrintDevice::setFactory({});
    }
    // The cast holds only because the factory set in SetUp makes every device a
    // RecordingPrintDevice.
    static RecordingPrintDevice& dev() {
        return dynamic_cast<RecordingPrintDevice&>(CurrentPrinter());
    }
    // Items of one kind from the last recorded page, or an empty list before any page exists.
    static QList<RecordingPrintDevice::Item> drawn(Op op) {
        const auto& pages = dev().pages();
        return pages.isEmpty() ? QList<RecordingPrintDevice::Item>{}
                               : RecordingPrintDevice::ofKind(pages.last(), op);
    }
    static LayoutLabel label(const QString& caption, int alignment) {
        LayoutLabel l;
        // 1440 twips is 720 dots, less the 20-dot X offset: 700, the left position.
        l.left = 1440;  // 1 inch = 720 dots
        l.top = 2880;
        l.width = 1440;
        l.height = 200;
        l.fontSize = 10;  // em = 100 dots
        l.caption = caption;
        l.alignment = alignment;
        return l;
    }
};

// Answering the dialog with 0 makes PrinterSelect return -1 and keep the globals; the device's new
// offset of 99 never reaches g_OffsetX.
TEST_F(PrinterPropertiesTest, SelectReadsResolutionAndOffsetsAndCancelKeepsThem) {
    EXPECT_EQ(g_DpiX, 720);
    EXPECT_EQ(g_OffsetX, 20);
    EXPECT_EQ(g_OffsetY, 30);
    dev().dialogAnswer = 0;
    dev().offsets[0] = 99;
    EXPECT_EQ(PrinterSelect(nullptr), -1);
    EXPECT_EQ(g_OffsetX, 20);
}

struct CaptionCase {
    const char* name;
    const char* caption;
    int alignment;
    QList<int> xs;  // start of each printed piece
    QStringList pieces;
};
// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

// Label edges in dots less the X offset: right (1440+1440)/2, centre 2160/2, left 1440/2, each
// minus 20.
constexpr int right = 1440 - 20, centre = 1080 - 20, left = 720 - 20;

// Half-width characters take 50 dots and full-width ones 100 (em 100). For example, "12,345"
// right-aligned spans 6 × 50 = 300, so it starts at right − 300, with each character drawn as its
// own piece.
const CaptionCase captionCases[] = {
    {"DigitsAndSeparatorRight",
     "12,345",
     1,
     {right - 300, right - 250, right - 200, right - 150, right - 100, right - 50},
     {"1", "2", ",", "3", "4", "5"}},
    {"FullWidthDigitsRight", "１２３", 1, {right - 300}, {"１２３"}},
    {"HalfWidthCentred", "ab", 2, {centre - 50, centre}, {"a", "b"}},
    {"FullWidthCentred", "合計", 2, {centre - 100}, {"合計"}},
    {"Left", "ab", 0, {left}, {"ab"}},
    {"BraceRight", "{x", 1, {right - 200}, {"{x"}},              // a brace counts as full-width
    {"HalfWidthKatakanaRight", "ｱｲ", 1, {right - 200}, {"ｱｲ"}},  // half-width katakana too
    {"EmptyRight", "", 1, {}, {}},
    {"EmptyCentred", "", 2, {}, {}},
};

class PrinterCaptionTest : public PrinterPropertiesTest,
                           public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(PrinterCaptionTest, PlacementByAlignment) {
    const CaptionCase& c = GetParam();
    PrintLabelCaption(label(QString::fromUtf8(c.caption), c.alignment), true);
    const auto texts = drawn(Op::Text);
    ASSERT_EQ(texts.size(), c.pieces.size()) << c.caption;
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].rect.left(), c.xs[i]) << c.caption << " " << i;
        // The 2880-twip top is 1440 dots, less the 30-dot Y offset: 1410.
        EXPECT_EQ(texts[i].rect.top(), 2 * 720 * 2 - 30 - 1440) << c.caption;
        EXPECT_EQ(texts[i].text, c.pieces[i]);
        EXPECT_EQ(texts[i].fontPixels, 100);
    }
}

// Names each instantiated test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(EveryAlignment, PrinterCaptionTest, ::testing::ValuesIn(captionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterPropertiesTest, InvisibleElementsDrawNothing) {
    LayoutLabel l = label("x", 0);
    l.visible = false;
    PrintLabelCaption(l, true);
    PrintLabelBox(l);
    LayoutLine line{0, 0, 1440, 0, 1, false};
    PrintLine(line);
    // No page is recorded at all when nothing is visible.
    EXPECT_TRUE(dev().pages().isEmpty());
}

TEST_F(PrinterPropertiesTest, LinesAreFilledBarsOfTheBorderThickness) {
    PrintLine(LayoutLine{1440, 1440, 2880, 1440, 1, true});  // 0.1 mm
    PrintLine(LayoutLine{1440, 1440, 9999, 2880, 3, true});  // vertical whatever X2 holds
    const auto fills = drawn(Op::Fill);
    ASSERT_EQ(fills.size(), 2);
    // 1440 twips gives 720 dots; less the offsets, that is (700, 690). The bar's width is the
    // 1440-twip span halved.
    EXPECT_EQ(fills[0].rect.topLeft(), QPoint(700, 690));
    EXPECT_EQ(fills[0].rect.width(), 720);
    // 720 / 254 ≈ 2.83 rounds to 3 dots.
    EXPECT_EQ(fills[0].rect.height(), 3);  // 720 / 254 x 1
    // Same start point; height is the Y span (1440 twips → 720) and width 14.17 rounds to 14,
    // regardless of X2.
    EXPECT_EQ(fills[1].rect.topLeft(), QPoint(700, 690));
    EXPECT_EQ(fills[1].rect.width(), 14);  // 720 / 254 x 5
    EXPECT_EQ(fills[1].rect.height(), 720);
    EXPECT_EQ(fills[0].color, QColor(Qt::black));
}

TEST_F(PrinterPropertiesTest, BoxesTakeTheLabelsBackColour) {
    LayoutLabel l = label("ignored", 0);
    l.backColor = QColor(192, 255, 192);
    PrintLabelBox(l);
    const auto fills = drawn(Op::Fill);
    ASSERT_EQ(fills.size(), 1);
    // Left and top as for captions (700, 1410); 1440 × 200 twips halves to 720 × 100 dots.
    EXPECT_EQ(fills[0].rect, QRect(700, 1410, 720, 100));
    EXPECT_EQ(fills[0].color, QColor(192, 255, 192));
    EXPECT_TRUE(drawn(Op::Text).isEmpty());
}

TEST_F(PrinterPropertiesTest, DeviceFailureReachesTheCaller) {
    dev().failAt = RecordingPrintDevice::FailAt::Draw;
    // The device's drawing failure reaches the caller as an OrvError, for captions and lines
    // alike.
    EXPECT_THROW(PrintLabelCaption(label("x", 0), true), OrvError);
    EXPECT_THROW(PrintLine(LayoutLine{0, 0, 1440, 0, 1, true}), OrvError);
}

}  // namespace
