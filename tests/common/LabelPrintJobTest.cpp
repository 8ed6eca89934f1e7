/*
 * Tests LabelPrintJob::run, which draws a page range of a LabelPlan through a CLabeljetCtrl and
 * reports success, an error text, codes it could not encode and the rows that are fully printed.
 * Each document goes to a RecordingPrintDevice whose copies, orientation and failure step are read
 * from the fixture when the factory runs. Subclasses therefore set them in their constructors,
 * which run before SetUp. symbolsStarts picks out the first bar of each symbol, so tests can count
 * barcodes and check where they are placed.
 */
#include "common/LabelPrintJob.h"

#include <gtest/gtest.h>

#include <string>

#include "labeljet/CLabeljetCtrl.h"
#include "platform/RecordingPrintDevice.h"

namespace {

using Op = RecordingPrintDevice::Op;

class LabelPrintJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrintDevice::setFactory([this] {
            auto d = std::make_unique<RecordingPrintDevice>();
            d->offsets[0] = 100;
            d->offsets[1] = 60;
            d->chosenCopies = copies;
            d->chosenOrientation = orientation;
            d->failAt = failAt;
            d->failAfterPages = failAfter;
            device = d.get();
            return d;
        });
        long hdc = 0;
        ctl.setOrientation(1);
        ASSERT_EQ(ctl.SetPrtHdc(hdc), 1);
    }
    void TearDown() override { PrintDevice::setFactory({}); }

    // One ticked row per code, with quantities taken by index (empty where the list is shorter),
    // on a 2 x 6 sheet. last is set to the number of codes, so every row is in range.
    LabelPlan plan(const QStringList& codes, bool perQuantity = false,
                   const QStringList& quantities = {}, int start = 1) {
        QList<LabelPlan::Row> rows;
        for (int i = 0; i < codes.size(); ++i)
            rows.append(
                {i + 1, codes[i], QStringLiteral("名前%1").arg(i + 1), true, quantities.value(i)});
        LabelPlan::Settings s;
        s.last = static_cast<int>(codes.size());
        s.perQuantity = perQuantity;
        s.across = 2;
        s.down = 6;
        s.start = start;
        return LabelPlan(rows, s);
    }
    QList<RecordingPrintDevice::Item> symbolsStarts(const QList<RecordingPrintDevice::Item>& page) {
        // The first bar of each symbol: a bar whose left edge is not right after another.
        QList<RecordingPrintDevice::Item> starts;
        // The starting values are far off, so the first bar always opens a symbol. A bar that
        // shares the previous top and starts within 60 dots of its right edge continues the same
        // symbol.
        int lastRight = -1000, lastTop = -1000;
        for (const auto& item : RecordingPrintDevice::ofKind(page, Op::Fill)) {
            if (item.rect.top() != lastTop || item.rect.left() - lastRight > 60)
                starts.append(item);
            lastRight = item.rect.right();
            lastTop = item.rect.top();
        }
        return starts;
    }

    int copies = 0;
    int orientation = 0;
    RecordingPrintDevice::FailAt failAt = RecordingPrintDevice::FailAt::Nothing;
    int failAfter = 0;
    RecordingPrintDevice* device = nullptr;
    CLabeljetCtrl ctl;
    LabelLayout::Sheet a4{30, 30, 88, 42, 2};
};

TEST_F(LabelPrintJobTest, LabelsGoToTheirPlacesWithCodeAndName) {
    LabelPrintJob::Extras x;
    x.barHeight = 12;
    x.code = true;
    x.codeY = 13;
    x.name = true;
    x.nameY = -5;
    // Start 4 puts the two labels at places 3 and 4. Down: (30 + 42) mm = 1700.8 dots, less the
    // 60-dot offset, gives 1641. The code goes 13 mm (308 dots) below that and the name 5 mm (118
    // dots) above.
    const auto result = LabelPrintJob::run(ctl, plan({"A1", "B2"}, false, {}, 4), a4, x, 1, 1);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(device->documents.size(), 1);
    const auto& pages = device->documents[0].pages;
    ASSERT_EQ(pages.size(), 1);
    const auto starts = symbolsStarts(pages[0]);
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0].rect.topLeft(), QPoint(2688, 1641));  // place 3: column 1, line 1
    EXPECT_EQ(starts[0].rect.height(), 284);
    const auto texts = RecordingPrintDevice::ofKind(pages[0], Op::Text);
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0].text, QStringLiteral("A1"));
    EXPECT_EQ(texts[0].rect.topLeft(), QPoint(2688, 1949));
    EXPECT_EQ(texts[1].text, QStringLiteral("名前1"));
    EXPECT_EQ(texts[1].rect.topLeft(), QPoint(2688, 1523));
    // Both rows had every label printed, so both are done.
    EXPECT_EQ(result.doneRows, (QList<int>{0, 1}));
}

// The printer dialog answers three copies.
class LabelPrintJobThreeCopiesTest : public LabelPrintJobTest {
protected:
    // Set in the constructor so the value is in place before SetUp installs the factory.
    LabelPrintJobThreeCopiesTest() { copies = 3; }
};

TEST_F(LabelPrintJobThreeCopiesTest, CopiesAreLeftToThePrinter) {
    // 15 labels at 12 a sheet make 2 pages.
    const auto result =
        LabelPrintJob::run(ctl, plan({"A", "B", "C"}, true, {"5", "5", "5"}), a4, {}, 1, 2);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(device->documents.size(), 1);
    EXPECT_EQ(device->documents[0].copies, 3);
    EXPECT_EQ(device->documents[0].pages.size(), 2);  // drawn once, not once per copy
}

// 30 labels make 3 pages, and only page 2 is drawn: 12 symbols. Row 0's labels are all on page 1,
// outside the range, yet it still counts as done.
TEST_F(LabelPrintJobTest, PageRangeSkipsPagesAndKeepsUnprintedRowsTicked) {
    const auto p = plan({"A", "B", "C"}, true, {"10", "10", "10"});
    EXPECT_EQ(p.pages(), 3);
    const auto result = LabelPrintJob::run(ctl, p, a4, {}, 2, 2);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(device->documents[0].pages.size(), 1);
    EXPECT_EQ(symbolsStarts(device->documents[0].pages[0]).size(), 12);
    EXPECT_EQ(result.doneRows, (QList<int>{0, 1}));  // row 3 has labels on page 3
}

// The printer dialog answers landscape.
class LabelPrintJobLandscapeTest : public LabelPrintJobTest {
protected:
    LabelPrintJobLandscapeTest() { orientation = 2; }
};

// 13 labels make 2 pages, and the strip is drawn on the second page as well.
TEST_F(LabelPrintJobLandscapeTest, StripsOnEveryPageInLandscapeOffsets) {
    LabelPrintJob::Extras x;
    x.strip[0] = true;
    x.stripX[0] = 5;
    x.stripY[0] = 208;
    x.stripCaptions[0] = QStringList{"a", "b", "c", "d", "e"};
    const auto result = LabelPrintJob::run(ctl, plan({"A"}, true, {"13"}), a4, x, 1, 2);
    ASSERT_TRUE(result.ok);
    const auto& pages = device->documents[0].pages;
    ASSERT_EQ(pages.size(), 2);
    const auto texts = RecordingPrintDevice::ofKind(pages[1], Op::Text);
    ASSERT_EQ(texts.size(), 5);
    // Landscape: x less the control's OffsetY, y less its OffsetX (the device reports them
    // turned with the page: OffsetX 60, OffsetY 100).
    EXPECT_EQ(ctl.OffsetY(), 100);
    // Page 2's first label is at place 0, at the sheet's 30 mm corner, less offsets turned for
    // landscape.
    EXPECT_EQ(symbolsStarts(pages[1])[0].rect.topLeft(),
              QPoint(LabelLayout::R(30 * 600 / 25.4 - 100), LabelLayout::R(30 * 600 / 25.4 - 60)));
    // Captions start at the 30 mm margin plus the strip's x of 5 mm.
    EXPECT_EQ(texts[0].rect.left(), LabelLayout::R(35 * 600 / 25.4 - 100));
}

TEST_F(LabelPrintJobTest, UnencodableCodesPrintTextOnlyAndStayTicked) {
    LabelPrintJob::Extras x;
    x.code = true;
    // The same code that cannot be encoded appears twice but is reported once. Its rows get their
    // code as text only and are left out of doneRows.
    const auto result = LabelPrintJob::run(ctl, plan({"A1", "ア1", "ア1"}), a4, x, 1, 1);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.unencodable, QStringList{"ア1"});
    EXPECT_EQ(result.doneRows, QList<int>{0});
    const auto& page = device->documents[0].pages[0];
    EXPECT_EQ(symbolsStarts(page).size(), 1);
    EXPECT_EQ(RecordingPrintDevice::ofKind(page, Op::Text).size(), 3);
}

// The printer fails at one step of the job; a page start or a drawing only on the second page.
class LabelPrintJobFailureTest
    : public LabelPrintJobTest,
      public ::testing::WithParamInterface<RecordingPrintDevice::FailAt> {
protected:
    // failAfter = 1 makes a StartPage or Draw failure happen on the second page, after one page
    // has gone well.
    LabelPrintJobFailureTest() {
        failAt = GetParam();
        failAfter = 1;
    }
};

TEST_P(LabelPrintJobFailureTest, PrinterFailuresEndTheJobAsAnError) {
    const auto result = LabelPrintJob::run(ctl, plan({"A"}, true, {"20"}), a4, {}, 1, 2);
    EXPECT_FALSE(result.ok) << static_cast<int>(GetParam());
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(result.doneRows.isEmpty());
    // After a failure no document is left open, and none was ended normally.
    EXPECT_FALSE(device->inDoc());
    for (const auto& doc : device->documents) EXPECT_FALSE(doc.ended);
}

// Names each instantiated case after its failure step, so test output shows the step rather than
// an index.
std::string stepName(const ::testing::TestParamInfo<RecordingPrintDevice::FailAt>& info) {
    using enum RecordingPrintDevice::FailAt;
    switch (info.param) {
        case BeginDoc:
            return "BeginDoc";
        case StartPage:
            return "StartPage";
        case Draw:
            return "Draw";
        case EndPage:
            return "EndPage";
        case EndDoc:
            return "EndDoc";
        case NoPrinter:
            return "NoPrinter";
        case Nothing:
            break;
    }
    return "Nothing";
}

INSTANTIATE_TEST_SUITE_P(EveryStep, LabelPrintJobFailureTest,
                         ::testing::Values(RecordingPrintDevice::FailAt::BeginDoc,
                                           RecordingPrintDevice::FailAt::StartPage,
                                           RecordingPrintDevice::FailAt::Draw,
                                           RecordingPrintDevice::FailAt::EndPage,
                                           RecordingPrintDevice::FailAt::EndDoc,
                                           RecordingPrintDevice::FailAt::NoPrinter),
                         stepName);

}  // namespace
