// Every figure of the voucher screen shows whole, in the font it is drawn in: the figure
// columns of the item grid and the total box, after the load, after an edit and after every
// recomputation, also once a line has gone beyond its cell and come back.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "invoxa/frmVoucher.h"
#include "platform/SpreadGrid.h"
#include "tests/TextWidth.h"
#include "tests/invoxa/VoucherFormTest.h"
#include "tests/platform/SpreadGridKeys.h"
#include "tests/platform/SpreadGridShownText.h"

namespace {

const QString kOver = QStringLiteral("（桁落ち）");

// The figure columns: unit price, quantity, amount.
constexpr int kFigureCols[] = {3, 4, 7};

// A box showing a figure: the text fits the box in the box's own font, and the screen shows
// all of its ink, as wide as the same text painted with room to spare.
testing::AssertionResult boxShowsWhole(QLabel* box, const QString& figure) {
    if (box->text() != figure)
        return testing::AssertionFailure() << "the box holds \"" << box->text().toStdString()
                                           << "\", not \"" << figure.toStdString() << "\"";
    const int need = TextWidth(box->font(), figure);
    const int room = box->contentsRect().width() - 2 * box->margin() - std::max(0, box->indent());
    if (need > room)
        return testing::AssertionFailure()
               << "\"" << figure.toStdString() << "\" needs " << need << " px in "
               << box->font().pointSizeF() << " pt, the box has " << room;
    const QImage shown = box->grab().toImage();
    const QRgb back = shown.pixel(shown.width() - 1, 0);
    const auto [first, last] = SpreadGridShownText::inkColumns(shown, back);
    QImage whole(shown.width() + 2000, shown.height(), QImage::Format_RGB32);
    whole.fill(back);
    {
        QPainter p(&whole);
        p.setFont(box->font());
        p.setPen(Qt::black);
        p.drawText(whole.rect(), Qt::AlignCenter, figure);
    }
    const auto [wFirst, wLast] = SpreadGridShownText::inkColumns(whole, back);
    const int shownInk = first < 0 ? 0 : last - first + 1;
    if (first > 0 && std::abs(shownInk - (wLast - wFirst + 1)) <= 1)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "\"" << figure.toStdString() << "\" in a box " << shown.width() << " px wide: ink "
           << shownInk << " px from x=" << first << ", the whole text's ink "
           << (wLast - wFirst + 1) << " px";
}

class VoucherFiguresWholeTest : public VoucherFormTest {
protected:
    SpreadGrid& grid() { return *form->Spr_Print; }

    void show() {
        form->show();
        form->activateWindow();
        QApplication::processEvents();
    }

    // Every figure of the grid and the total, as the test expects them, shown whole.
    void expectWhole(const QStringList& amounts, const QString& total) {
        SpreadGrid& g = grid();
        ASSERT_EQ(g.MaxRows(), amounts.size());
        // Column 1 is the active cell's: its focus frame stays out of the figures' ink.
        g.SetActiveCell(1, 1);
        for (int row = 1; row <= g.MaxRows(); ++row) {
            EXPECT_EQ(cell(7, row), amounts[row - 1]) << "row " << row;
            for (int col : kFigureCols) {
                if (cell(col, row).isEmpty()) continue;
                EXPECT_TRUE(SpreadGridShownText::fitsItsColumn(g, col, row))
                    << "row " << row << ", column " << col;
            }
        }
        EXPECT_TRUE(boxShowsWhole(form->lblTotal, total));
    }

    void recompute() {
        answers("yes");
        form->cmdCalTaxGoukei_Click();
        QApplication::processEvents();
    }

    // The user types `text` into a cell and leaves it with Enter.
    void typeInto(int col, int row, const QString& text) {
        SpreadGrid& g = grid();
        g.SetActiveCell(col, row);
        g.setFocus();
        QApplication::processEvents();
        SpreadGridKeys::type(text);
        SpreadGridKeys::enter();
    }
};

// A price and quantity whose amount has 14 whole digits, a line whose amount has more
// decimals than a number cell shows, and negatives, in both character sizes.
TEST_F(VoucherFiguresWholeTest, FiguresShowWholeAfterTheLoad) {
    setIni({{"Rpt_Tax", "ParTax", "0"}});
    struct Case {
        const char* what;
        QList<QStringList> lines;
        QStringList amounts;
        QString total;
    };
    const QList<Case> cases = {
        {"a huge total with ten decimals",
         {{"H1", "大口", "999999999", "99999.98", "個", "0", "0", ""},
          {"H2", "小口", "0.55555", "0.55555", "個", "0", "0", ""}},
         {"99,999,979,900,000.02", "0.3086358025"},
         "99,999,979,900,000.3286358025"},
        {"the widest negative total",
         {{"N1", "返品", "-999999999", "99999.999999999", "個", "0", "0", ""},
          {"N2", "端数", "0.000000001", "0.000000001", "個", "0", "0", ""}},
         {"-99,999,999,899,999.000000001", "0.000000000000000001"},
         "-99,999,999,899,999.000000000999999999"},
        {"a discount row with decimals",
         {{"D1", "ボルト", "12345678.123456789", "7654321.1", "個", "0.000000001", "0", ""},
          {"D2", "ナット", "1", "1", "個", "99999999.5", "0", ""}},
         {"94497784554183.7049809479", "1", "-99,999,999.500000001"},
         "94,497,684,554,185.2049809469"},
    };
    for (const Case& c : cases) {
        for (const char* size : {"大", "小"}) {
            SCOPED_TRACE(std::string(c.what) + " " + size);
            setIni({{"Rpt_Opt", "FontPich", size}});
            QList<QStringList> file{kTitles};
            file << c.lines;
            writeHandoff(file);
            ASSERT_TRUE(load());
            show();
            expectWhole(c.amounts, c.total);
        }
    }
}

// A line goes beyond its cell and comes back: each recomputation leaves every figure whole,
// the other lines' long figures and the total included; so does a hand edit of an amount.
TEST_F(VoucherFiguresWholeTest, FiguresStayWholeThroughEditsAndRecomputations) {
    setIni({{"Rpt_Tax", "ParTax", "0"}});
    writeHandoff({kTitles,
                  {"H1", "大口", "999999999", "99999.98", "個", "0", "0", ""},
                  {"H2", "小口", "0.55555", "0.55555", "個", "0", "0", ""},
                  {"H3", "中口", "1234.5", "2", "個", "0", "0", ""}});
    ASSERT_TRUE(load());
    show();
    const QString huge = "99,999,979,900,000.02", tenths = "0.3086358025";
    expectWhole({huge, tenths, "2,469"}, "99,999,979,902,469.3286358025");

    grid().SetText(4, 1, "999999999");
    recompute();
    expectWhole({kOver, tenths, "2,469"}, kOver);

    grid().SetText(4, 1, "99999.98");
    recompute();
    expectWhole({huge, tenths, "2,469"}, "99,999,979,902,469.3286358025");

    // The user types amounts: only the total follows.
    typeInto(7, 3, "-99999999999999");
    expectWhole({huge, tenths, "-99,999,999,999,999"}, "-20,099,998.6713641975");
    typeInto(7, 1, "12345678901234.56");
    expectWhole({"12,345,678,901,234.56", tenths, "-99,999,999,999,999"},
                "-87,654,321,098,764.1313641975");

    // The widest amount the line's cells make, negative, and back again by a recomputation.
    grid().SetText(3, 3, "-999999999.9");
    grid().SetText(4, 3, "100000");
    recompute();
    expectWhole({huge, tenths, "-99,999,999,990,000"}, "-20,089,999.6713641975");
    grid().SetText(3, 3, "1234.5");
    grid().SetText(4, 3, "2");
    recompute();
    expectWhole({huge, tenths, "2,469"}, "99,999,979,902,469.3286358025");
}

}  // namespace
