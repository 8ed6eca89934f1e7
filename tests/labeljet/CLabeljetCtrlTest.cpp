/*
 * Drives CLabeljetCtrl against a recording print device and checks the dots it lays down. SetUp
 * installs a device factory, so each call to SetPrtHdc on a control gets a new
 * RecordingPrintDevice built from the fixture's answer, dpi and failAt fields, and last points at
 * that device for inspection. The tests follow the control's call order: open, StartDoc,
 * StartPage, drawing calls, EndPage, EndDoc. Bars are read back as the Fill items of the first
 * recorded page, and the last test paints them into an image and has zbarimg decode it.
 */
#include "labeljet/CLabeljetCtrl.h"
#include "labeljet/Code128.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/RecordingPrintDevice.h"

namespace {

using Op = RecordingPrintDevice::Op;

// Every control made in a test prints on a recording device the test can look at.
class LabeljetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda reads answer, dpi and failAt only when a device is made, so a test can change
        // them before open(), as the loops below do.
        PrintDevice::setFactory([this] {
            auto d = std::make_unique<RecordingPrintDevice>();
            d->dialogAnswer = answer;
            d->dpi[0] = d->dpi[1] = dpi;
            d->failAt = failAt;
            last = d.get();
            return d;
        });
    }
    // Clearing the factory stops a later test from calling a lambda that captured this fixture.
    void TearDown() override { PrintDevice::setFactory({}); }

    long open(CLabeljetCtrl& ctl) {
        long hdc = 0;
        return ctl.SetPrtHdc(hdc);
    }
    // Returns an empty list when no page was recorded, which ResultCodes shows is still the case
    // after StartPage with nothing drawn. Otherwise it returns only the fill rectangles, which are
    // the bars.
    QList<RecordingPrintDevice::Item> bars() const {
        return last->pages().isEmpty() ? QList<RecordingPrintDevice::Item>{}
                                       : RecordingPrintDevice::ofKind(last->pages()[0], Op::Fill);
    }

    // open() returns this dialog answer; 2 acts as a cancelled setup that leaves the control
    // without a printer.
    int answer = 1;
    int dpi = 600;
    RecordingPrintDevice::FailAt failAt = RecordingPrintDevice::FailAt::Nothing;
    RecordingPrintDevice* last = nullptr;
};

TEST_F(LabeljetTest, DrawsTheSymbolInDots) {
    CLabeljetCtrl ctl;
    ASSERT_EQ(open(ctl), 1);
    EXPECT_EQ(ctl.PrintQuality(), 600);
    EXPECT_EQ(ctl.Copies(), 1);
    ASSERT_EQ(ctl.StartDoc(), 1);
    EXPECT_EQ(last->docName(), QStringLiteral("Bar"));
    ASSERT_EQ(ctl.StartPage(), 1);
    ctl.setXpos(1000);
    ctl.setYpos(500);
    ctl.setBarheight(284);
    EXPECT_EQ(ctl.Labeljet(QStringLiteral("A1")), 0);
    const auto drawn = bars();
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_EQ(drawn[0].rect, QRect(1000, 500, 6, 284));  // start B: bar 2 modules of 3 dots
    EXPECT_EQ(drawn[1].rect.left(), 1000 + 9);           // after space 1
    // For two characters the symbol is start 11 + data 2×11 + check 11 + stop 13 = 57 modules,
    // which at the default pitch of 3 dots is 171 dots wide.
    EXPECT_EQ(drawn.last().rect.right() + 1, 1000 + 171);
    int ink = 0;
    for (const auto& b : drawn) ink += b.rect.width();
    // Every bar is a whole number of modules, so the total ink is a multiple of the pitch.
    EXPECT_EQ(ink % 3, 0);
    EXPECT_EQ(ctl.EndPage(), 1);
    EXPECT_EQ(ctl.EndDoc(), 1);
    EXPECT_EQ(last->documents.size(), 1);
}

TEST_F(LabeljetTest, ResultCodes) {
    CLabeljetCtrl ctl;
    EXPECT_EQ(ctl.Labeljet(QStringLiteral("A")), CLabeljetCtrl::kNoPrinter);
    EXPECT_EQ(ctl.TextPrt(QStringLiteral("A")), CLabeljetCtrl::kNoPrinter);
    EXPECT_EQ(ctl.StartDoc(), CLabeljetCtrl::kNoPrinter);
    EXPECT_EQ(ctl.StartPage(), CLabeljetCtrl::kNoPrinter);
    EXPECT_EQ(ctl.EndPage(), CLabeljetCtrl::kNoPrinter);
    EXPECT_EQ(ctl.EndDoc(), CLabeljetCtrl::kNoPrinter);
    EXPECT_EQ(ctl.AbortDoc(), CLabeljetCtrl::kNoPrinter);

    ASSERT_EQ(open(ctl), 1);
    ctl.StartDoc();
    ctl.StartPage();
    EXPECT_EQ(ctl.Labeljet(QString()), CLabeljetCtrl::kNoData);
    EXPECT_EQ(ctl.TextPrt(QString()), CLabeljetCtrl::kNoData);
    // Katakana, kanji and DEL have no set-B value, so the whole text is refused with nothing
    // drawn, not printed in part.
    for (const QString& bad :
         {QStringLiteral("ア1"), QStringLiteral("商品1"), QStringLiteral("A\x7F")})
        EXPECT_EQ(ctl.Labeljet(bad), CLabeljetCtrl::kUnencodable) << bad.toStdString();
    EXPECT_TRUE(last->pages().isEmpty());  // nothing drawn for a refused text

    // A cancelled setup leaves no printer: drawing says so instead of pretending.
    answer = 2;
    // Calling SetPrtHdc again on the same control with answer 2 drops the printer it had before.
    EXPECT_EQ(open(ctl), 2);
    EXPECT_EQ(ctl.Copies(), 0);
    EXPECT_EQ(ctl.PrintQuality(), 0);
    EXPECT_EQ(ctl.Labeljet(QStringLiteral("A")), CLabeljetCtrl::kNoPrinter);
    EXPECT_EQ(ctl.StartPage(), CLabeljetCtrl::kNoPrinter);
}

TEST_F(LabeljetTest, PropertiesAreNormalised) {
    CLabeljetCtrl ctl;
    // Code is held to 0..1 and Orientation to 1..2, and a value out of range takes the nearest
    // end.
    EXPECT_EQ(ctl.Pich(), 3);
    EXPECT_EQ(ctl.Code(), 1);
    EXPECT_EQ(ctl.Barheight(), 130);
    ctl.setCode(7);
    EXPECT_EQ(ctl.Code(), 1);
    ctl.setCode(-1);
    EXPECT_EQ(ctl.Code(), 0);
    ctl.setOrientation(0);
    EXPECT_EQ(ctl.Orientation(), 1);
    ctl.setOrientation(5);
    EXPECT_EQ(ctl.Orientation(), 2);
    ASSERT_EQ(open(ctl), 1);
    EXPECT_EQ(last->orientation(), 2);  // preset in the setup
}

TEST_F(LabeljetTest, TextIsNinePointsAtThePrinterResolution) {
    // Nine points is 9/72 inch: 9 × 600 / 72 = 75 pixels, and 9 × 300 / 72 = 37.5, which is
    // expected as 38.
    for (const auto& [res, pixels] : {std::pair{600, 75}, std::pair{300, 38}}) {
        dpi = res;
        CLabeljetCtrl ctl;
        ASSERT_EQ(open(ctl), 1);
        ctl.StartDoc();
        ctl.StartPage();
        ctl.setXpos(10);
        ctl.setYpos(20);
        EXPECT_EQ(ctl.TextPrt(QStringLiteral("商品")), 1);
        const auto texts = RecordingPrintDevice::ofKind(last->pages()[0], Op::Text);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].fontPixels, pixels);
        EXPECT_EQ(texts[0].rect.topLeft(), QPoint(10, 20));
    }
}

TEST_F(LabeljetTest, PrinterFailuresAreErrors) {
    for (const auto fail :
         {RecordingPrintDevice::FailAt::BeginDoc, RecordingPrintDevice::FailAt::StartPage,
          RecordingPrintDevice::FailAt::EndPage, RecordingPrintDevice::FailAt::Draw,
          RecordingPrintDevice::FailAt::EndDoc}) {
        failAt = fail;
        CLabeljetCtrl ctl;
        ASSERT_EQ(open(ctl), 1);
        // The && chain stops at the first call that fails, so for each failAt stage some call in
        // the sequence must report failure and leave an error text.
        const bool ok = ctl.StartDoc() == 1 && ctl.StartPage() == 1 &&
                        ctl.Labeljet(QStringLiteral("A1")) == 0 &&
                        ctl.TextPrt(QStringLiteral("A1")) == 1 && ctl.EndPage() == 1 &&
                        ctl.EndDoc() == 1;
        EXPECT_FALSE(ok) << static_cast<int>(fail);
        EXPECT_FALSE(ctl.errorText().isEmpty());
    }
}

// Every printable character of set B, drawn by the control and read back by a scanner.
TEST_F(LabeljetTest, SymbolsScanBackAsTheirText) {
    QTemporaryDir dir;
    QStringList texts;
    // Steps of 16 from space to tilde give six strings, the last holding 0x70 to 0x7E, so all 95
    // set-B printables are scanned.
    for (char16_t c = 0x20; c <= 0x7E; c += 16) {
        QString t;
        for (char16_t d = c; d < c + 16 && d <= 0x7E; ++d) t += QChar(d);
        texts << t;
    }
    texts << QStringLiteral("4901234567894") << QStringLiteral("abc^12");
    for (const QString& text : texts) {
        CLabeljetCtrl ctl;
        ASSERT_EQ(open(ctl), 1);
        ctl.StartDoc();
        ctl.StartPage();
        ctl.setXpos(40);
        ctl.setYpos(20);
        ctl.setPich(3);
        ctl.setBarheight(120);
        ASSERT_EQ(ctl.Labeljet(text), 0);
        // The symbol is drawn from x = 40, so adding 80 leaves a 40-pixel quiet zone on each side,
        // and 160 rows cover bars from y 20 to 140 plus a margin.
        QImage image(Code128::moduleCount(static_cast<int>(text.size())) * 3 + 80, 160,
                     QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (const auto& bar : bars()) painter.fillRect(bar.rect, Qt::black);
        painter.end();
        const QString file = dir.filePath(QStringLiteral("s.png"));
        ASSERT_TRUE(image.save(file));
        QProcess zbar;
        // With --raw, zbarimg prints just the decoded text followed by a newline, which is chopped
        // off before the comparison.
        zbar.start(QStringLiteral("zbarimg"), {"--nodbus", "-q", "--raw", file});
        ASSERT_TRUE(zbar.waitForFinished(20000));
        QString read = QString::fromUtf8(zbar.readAllStandardOutput());
        if (read.endsWith(u'\n')) read.chop(1);
        EXPECT_EQ(read, text);
    }
}

}  // namespace
