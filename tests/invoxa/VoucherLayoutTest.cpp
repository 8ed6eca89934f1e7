/*
 * Checks the VoucherLayout registry and the labels and drawing of its layouts against a
 * RecordingPrintDevice. A layout is filled in call order: SetStartData sets the header from a
 * VoucherSnapshot, SetData one page of item rows, and SetEndData the total, while Data_Clear
 * blanks the item and total labels. page() then runs Print_Out inside one document and page and
 * returns the recorded items. Tests read label captions, tops and visibility directly, or search
 * the recorded page for text items. Parameterised suites repeat checks over the A4 layouts, the
 * continuous forms and every registered name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/Printer_Properties.h"
#include "invoxa/VoucherLayout.h"
#include "platform/OrvError.h"
#include "platform/RecordingPrintDevice.h"
#include "tests/common/LayoutPrinterTest.h"

namespace {

using Item = RecordingPrintDevice::Item;
using Op = RecordingPrintDevice::Op;

// Each row carries nine fields, an empty discount and an 18-character remark. The customer address
// has 84 characters, 27 + 27 + 30, which the header tests expect to be split across labels and
// cut.
VoucherSnapshot sample(int rows = 2) {
    VoucherSnapshot s;
    s.yyyy = "2005";
    s.mm = "04";
    s.dd = "01";
    s.onesName = "オルベイン商事";
    s.onesUsr = "山田";
    s.onesTel = "03-1111-2222";
    s.onesFax = "03-1111-3333";
    s.onesZip = "100-0001";
    s.onesAddress = QString(60, QChar(u'東'));
    s.account1 = "みずほ銀行";
    s.account2 = "ゆうちょ";
    s.accountCaption1 = "振込先";
    s.accountCaption2 = "振替先";
    s.kykName = "東京商店";
    s.kykUsr = "佐藤";
    s.kykTitle = "様";
    s.kykTel = "06-1234-5678";
    s.kykFax = "";
    s.kykZip = "530-0001";
    s.kykAddress =
        QString(27, QChar(u'大')) + QString(27, QChar(u'阪')) + QString(30, QChar(u'市'));
    s.remarks = "至急";
    s.total = "2,110";
    s.seikyuTitle[0] = "請　求　書";
    s.seikyuTitle[1] = "納品書（控）";
    s.youCode = "C001";
    s.denpyouNum = "12";
    for (int r = 1; r <= rows; ++r)
        s.rows << QStringList{QStringLiteral("P%1").arg(r),
                              QStringLiteral("品%1").arg(r),
                              "1,005",
                              "2",
                              "個",
                              "",
                              "2,110",
                              "あいうえおかきくけこさしすせそたちつ",
                              ""};
    return s;
}

class VoucherLayoutTest : public LayoutPrinterTest {
protected:
    void SetUp() override {
        LayoutPrinterTest::SetUp();
        layout = VoucherLayout::create("frmRpt_Line_Seikyu_Small");
        ASSERT_TRUE(layout);
    }
    // Draws one page and returns what it put on the paper.
    QList<Item> page() {
        EXPECT_TRUE(dev().beginDoc());
        EXPECT_TRUE(dev().startPage());
        layout->Print_Out();
        EXPECT_TRUE(dev().endPage());
        EXPECT_TRUE(dev().endDoc());
        const auto& doc = dev().documents.last();
        return doc.pages.isEmpty() ? QList<Item>{} : doc.pages.last();
    }
    // Exact-match filter: a figure drawn as several items is not found under its full text.
    static QList<Item> texts(const QList<Item>& items, const QString& text) {
        QList<Item> out;
        for (const Item& i : items)
            if (i.op == Op::Text && i.text == text) out << i;
        return out;
    }
    QString caption(const char* name, int index) const {
        return layout->label(QLatin1String(name), index).caption;
    }
    std::unique_ptr<VoucherLayout> layout;
};

// A table whose rows each print on a printer and a layout of their own.
template <class Row>
class VoucherLayoutRowTest : public VoucherLayoutTest, public ::testing::WithParamInterface<Row> {};

// gtest names each instance after its row, so these names may hold only letters, digits and
// underscores.
template <class Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// Ten names: the eight A4 layouts and the two continuous forms tabled below. An unknown layout
// name only returns null, but an unknown label throws OrvError.
TEST_F(VoucherLayoutTest, RegistryFindsLayoutsByName) {
    EXPECT_TRUE(VoucherLayout::names().contains("frmRpt_Line_Seikyu_Small"));
    EXPECT_FALSE(VoucherLayout::create("frmRpt_Nothing"));
    EXPECT_THROW(layout->label("lblNothing", 0), OrvError);
    EXPECT_EQ(VoucherLayout::names().size(), 10);
}

TEST_F(VoucherLayoutTest, HeaderFill) {
    layout->SetStartData(sample());
    EXPECT_EQ(caption("lblDate", 0), "2005年04月01日");
    // The slip number is year, month and day followed by the number padded to four digits: 2005,
    // 04, 01 and 12 give 200504010012.
    EXPECT_EQ(caption("lblDenpyou", 0), "200504010012");
    EXPECT_EQ(caption("lblDenpyou", 1), "200504010012");
    EXPECT_EQ(caption("lblYouCompany", 0), "東京商店");
    EXPECT_EQ(caption("lblYouTan", 1), "佐藤様");
    EXPECT_EQ(caption("lblYouAddress", 0), QString(27, QChar(u'大')));
    EXPECT_EQ(caption("lblYouAddress", 4), QString(27, QChar(u'阪')));
    // Label 5 holds only 26 of the 30 trailing characters of the 84-character address.
    EXPECT_EQ(caption("lblYouAddress", 5), QString(26, QChar(u'市')));
    EXPECT_EQ(caption("RptLabelKotei", 2), "") << "no customer fax, no caption";
    EXPECT_EQ(caption("RptLabelKotei", 10), "");
    EXPECT_EQ(caption("RptLabelKotei", 5), "ＦＡＸ ： ");
    EXPECT_EQ(caption("RptLabelKotei", 13), "ＦＡＸ ： ");
    EXPECT_EQ(caption("RptLabelKotei", 6), "【振込先】");
    EXPECT_EQ(caption("RptLabelKotei", 15), "【振替先】");
    EXPECT_EQ(caption("lblMyFurisaki", 3), "ゆうちょ");
    EXPECT_EQ(caption("lblYouCode", 1), "C001");
    EXPECT_EQ(caption("RptLabel", 200), "請　求　書");
    EXPECT_EQ(caption("RptLabel", 0), "納品書（控）");
}

// An empty contact moves the title after the company, joined by a full-width space. A blank or
// empty account caption empties its caption labels but leaves label 7 holding bare brackets. A
// slip number longer than four digits is kept whole: 12345 gives 2005040112345.
TEST_F(VoucherLayoutTest, HeaderVariants) {
    VoucherSnapshot s = sample();
    s.kykUsr.clear();
    s.onesFax.clear();
    s.accountCaption1 = " ";
    s.accountCaption2 = "";
    s.denpyouNum = "12345";
    layout->SetStartData(s);
    EXPECT_EQ(caption("lblYouCompany", 0), "東京商店　様");
    EXPECT_EQ(caption("lblYouTan", 0), "");
    EXPECT_EQ(caption("RptLabelKotei", 5), "");
    EXPECT_EQ(caption("RptLabelKotei", 13), "");
    EXPECT_EQ(caption("lblMyFAX", 1), "");
    EXPECT_EQ(caption("RptLabelKotei", 4), "ＴＥＬ ： ");
    EXPECT_EQ(caption("RptLabelKotei", 6), "");
    EXPECT_EQ(caption("RptLabelKotei", 14), "");
    EXPECT_EQ(caption("RptLabelKotei", 7), "【】");
    EXPECT_EQ(caption("lblDenpyou", 0), "2005040112345");

    auto fresh = VoucherLayout::create("frmRpt_Line_Seikyu_Small");
    s.denpyouNum = "x";
    // A slip number that is not numeric makes SetStartData throw.
    EXPECT_THROW(fresh->SetStartData(s), OrvError);
}

// Three address-length bands: 24 or fewer, 25 to 54, and 55 or more. Each longer band shows one
// more address line and moves the block up. The lower copy moves with it, its company top staying
// 7875 below the upper one in every band (9810 - 1935, 9600 - 1725, 9315 - 1440).
TEST_F(VoucherLayoutTest, SenderBlockClosesUp) {
    const struct {
        int length;
        int companyTop, markTop, posTop, a0Top, a1Top;
        bool a1Visible, a2Visible;
        int lowerCompanyTop;
    } cases[] = {
        {20, 1935, 2115, 2115, 2295, 2115, false, false, 9810},
        {24, 1935, 2115, 2115, 2295, 2115, false, false, 9810},
        {25, 1725, 1935, 1935, 2115, 2295, true, false, 9600},
        {54, 1725, 1935, 1935, 2115, 2295, true, false, 9600},
        {55, 1440, 1725, 1725, 1935, 2115, true, true, 9315},
        {90, 1440, 1725, 1725, 1935, 2115, true, true, 9315},
    };
    for (const auto& c : cases) {
        auto L = VoucherLayout::create("frmRpt_Line_Seikyu_Small");
        VoucherSnapshot s = sample();
        s.onesAddress = QString(c.length, QChar(u'東'));
        L->SetStartData(s);
        EXPECT_EQ(L->label("lblMyCompany", 0).top, c.companyTop) << c.length;
        EXPECT_EQ(L->label("RptLabelKotei", 3).top, c.markTop) << c.length;
        EXPECT_EQ(L->label("lblMyPos", 0).top, c.posTop) << c.length;
        EXPECT_EQ(L->label("lblMyAddress", 0).top, c.a0Top) << c.length;
        EXPECT_EQ(L->label("lblMyAddress", 1).top, c.a1Top) << c.length;
        EXPECT_EQ(L->label("lblMyAddress", 1).visible, c.a1Visible) << c.length;
        EXPECT_EQ(L->label("lblMyAddress", 2).visible, c.a2Visible) << c.length;
        EXPECT_EQ(L->label("lblMyAddress", 5).visible, c.a2Visible) << c.length;
        EXPECT_EQ(L->label("lblMyCompany", 1).top, c.lowerCompanyTop) << c.length;
        EXPECT_EQ(L->label("lblMyAddress", 2).caption.size(), qBound(0, c.length - 54, 26));
    }
}

// With nine rows, page 1 ends with row 7 in slot 7 and page 2 starts with rows 8 and 9 in slots 1
// and 2. So this layout holds seven rows a page. Slots 30x and 10x carry the same row's code, and
// the remark is split 6 + 12 over two labels.
TEST_F(VoucherLayoutTest, PagesOfItemRows) {
    const VoucherSnapshot s = sample(9);
    layout->SetStartData(s);
    ASSERT_TRUE(layout->SetData(s, 1));
    EXPECT_EQ(caption("RptLabel", 307), "P7");
    EXPECT_EQ(caption("RptLabel", 107), "P7");
    EXPECT_EQ(caption("RptLabel", 361), "あいうえおか") << "remarks 1 to 6";
    EXPECT_EQ(caption("RptLabel", 371), "きくけこさしすせそたちつ") << "remarks 7 to 18";
    EXPECT_EQ(caption("RptLabel", 351), "2,110");
    EXPECT_EQ(caption("RptLabel", 321), "2") << "quantity group";
    EXPECT_EQ(caption("RptLabel", 341), "1,005") << "unit price group";
    // Data_Clear blanks the item rows and the total, so each page is filled onto a cleared layout.
    layout->Data_Clear();
    EXPECT_EQ(caption("RptLabel", 307), "");
    ASSERT_TRUE(layout->SetData(s, 2));
    EXPECT_EQ(caption("RptLabel", 301), "P8");
    EXPECT_EQ(caption("RptLabel", 302), "P9");
    EXPECT_EQ(caption("RptLabel", 303), "") << "rows past the grid stay empty";
    layout->SetEndData(s);
    EXPECT_EQ(caption("lblSouGaku", 1), "2,110");
    layout->Data_Clear();
    EXPECT_EQ(caption("lblSouGaku", 0), "");
}

TEST_F(VoucherLayoutTest, PlainSheetDrawsFrameAndAmountsAtTheirPlaces) {
    layout->g_LineOutFlg = true;
    const VoucherSnapshot s = sample(1);
    layout->SetStartData(s);
    layout->SetData(s, 1);
    layout->SetEndData(s);
    const QList<Item> items = page();
    EXPECT_EQ(RecordingPrintDevice::ofKind(items, Op::Fill).size(), 8 + 62)
        << "eight shaded boxes and the rules";
    const auto title = texts(items, "請　求　書");
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title[0].rect.topLeft(), QPoint(1740, 870));

    // "2,110" right-aligned at 8.25 pt: five half-em cells ending at the cell's right edge.
    const double em = 8.25 * 20;
    const auto zero = texts(items, "0");
    ASSERT_FALSE(zero.isEmpty());
    // With em = 165 units a half-em cell is 82.5 wide. A "0" whose left edge plus 82.5 lands
    // within 1 of x is the last digit of a figure ending at x.
    auto endsAt = [&](int x) {
        for (const Item& i : zero)
            if (qAbs(i.rect.left() + em / 2 - x) <= 1) return true;
        return false;
    };
    EXPECT_TRUE(endsAt(9720)) << "amount ends at x 9720";
    EXPECT_TRUE(endsAt(11160)) << "total ends at x 11160";
    // The company name is centred on its label.
    const auto company = texts(items, "オルベイン商事");
    ASSERT_EQ(company.size(), 2);
    // Centred: label left 5985, plus half its width of 5505, less half of seven characters at 9 pt
    // (7 × 180 / 2 = 630) gives 8107.5, which rounds to 8108.
    EXPECT_EQ(company[0].rect.left(), qRound(5985 + 5505 / 2.0 - 7 * 9 * 20 / 2.0));
}

TEST_F(VoucherLayoutTest, PreprintedSheetPrintsValuesOnly) {
    layout->g_LineOutFlg = false;
    const VoucherSnapshot s = sample(1);
    layout->SetStartData(s);
    layout->SetData(s, 1);
    const QList<Item> items = page();
    EXPECT_TRUE(RecordingPrintDevice::ofKind(items, Op::Fill).isEmpty());
    EXPECT_TRUE(texts(items, "請　求　書").isEmpty());
    EXPECT_TRUE(texts(items, "摘要").isEmpty());
    EXPECT_EQ(texts(items, "〒").size(), 4) << "the small captions still print";
    EXPECT_EQ(texts(items, "【振込先】").size(), 2);
    EXPECT_EQ(texts(items, "P1").size(), 2);
    // On a preprinted sheet the frame, shading and fixed titles are left to the paper. A figure is
    // not drawn as a single text item, so the whole amount string is absent while its digits still
    // appear.
    EXPECT_TRUE(texts(items, "2,110").isEmpty() && texts(items, "2").size() >= 2);
}

struct A4Layout {
    const char* name;
    bool plain, delivery;
    int anchorX, anchorY;  // offset correction anchors
    const char* title;
};
// PrintTo lets gtest show a row by its layout name in failure messages.
void PrintTo(const A4Layout& l, std::ostream* os) { *os << l.name; }
using VoucherLayoutA4Test = VoucherLayoutRowTest<A4Layout>;

// Anchors are checked on the fresh layout before any data is set. A discount row with an empty
// code is appended as row 2. Delivery layouts print the remark and that row's quantity 9 once and
// have one total label; the invoice layouts print each of them twice.
TEST_P(VoucherLayoutA4Test, EveryA4LayoutPrintsItsPage) {
    const A4Layout& c = GetParam();
    layout = VoucherLayout::create(c.name);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->label("lblYouAddress", 0).left, c.anchorX);
    EXPECT_EQ(layout->RptLine(200).y1, c.anchorY);
    layout->g_LineOutFlg = c.plain;
    VoucherSnapshot s = sample(1);
    s.nouhinTitle[0] = "納　品　書";
    s.nouhinTitle[1] = "物品受領書";
    s.rows << QStringList{"", "（値引き）", "", "9", "", "", "-30", "", ""};
    layout->SetStartData(s);
    layout->SetData(s, 1);
    layout->SetEndData(s);
    const QList<Item> items = page();
    EXPECT_EQ(RecordingPrintDevice::ofKind(items, Op::Fill).isEmpty(), !c.plain);
    if (c.title) {
        EXPECT_EQ(texts(items, c.title).size(), 1);
    }
    EXPECT_EQ(texts(items, "P1").size(), 2);
    EXPECT_EQ(texts(items, "（値引き）").size(), 2);
    EXPECT_EQ(texts(items, "あいうえおか").size(), c.delivery ? 1 : 2);
    EXPECT_EQ(texts(items, "個").size(), 2);
    // The goods-receipt copy shows no quantity under an empty code.
    EXPECT_EQ(texts(items, "9").size(), c.delivery ? 1 : 2);
    EXPECT_EQ(layout->indexes("lblSouGaku").size(), c.delivery ? 1 : 2);
}

const A4Layout a4Layouts[] = {
    {"frmRpt_Line_Seikyu_Small", true, false, 675, 765, "請　求　書"},
    {"frmRpt_Line_Seikyu_Big", true, false, 675, 750, "請　求　書"},
    {"frmRpt_None_Seikyu_Small", false, false, 720, 765, nullptr},
    {"frmRpt_None_Seikyu_Big", false, false, 720, 750, nullptr},
    {"frmRpt_Line_Nouhin_Small", true, true, 675, 765, "納　品　書"},
    {"frmRpt_Line_Nouhin_Big", true, true, 675, 750, "納　品　書"},
    {"frmRpt_None_Nouhin_Small", false, true, 720, 390, nullptr},
    {"frmRpt_None_Nouhin_Big", false, true, 720, 374, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Layouts, VoucherLayoutA4Test, ::testing::ValuesIn(a4Layouts),
                         rowName<A4Layout>);

struct ContinuousForm {
    const char* name;
    const char* remarksFirst;
    int codeRow2Top;
};
void PrintTo(const ContinuousForm& f, std::ostream* os) { *os << f.name; }
using VoucherLayoutContinuousTest = VoucherLayoutRowTest<ContinuousForm>;

// Continuous forms hold five rows a page, so page 2 shows rows 6 to 10, each starting with the
// same remark text. The date is split into separate year, month and day labels, and no total is
// set because SetEndData is never called.
TEST_P(VoucherLayoutContinuousTest, ContinuousFormsPrintFiveRowsAndOneCopy) {
    const ContinuousForm& c = GetParam();
    layout = VoucherLayout::create(c.name);
    ASSERT_TRUE(layout);
    VoucherSnapshot s = sample(12);
    s.total = "25,320";
    layout->SetStartData(s);
    EXPECT_EQ(caption("lblDate", 0), "2005");
    EXPECT_EQ(caption("lblDate", 2), "01");
    EXPECT_EQ(caption("lblDenpyou", 0), "200504010012");
    ASSERT_TRUE(layout->SetData(s, 2));
    const QList<Item> items = page();
    EXPECT_TRUE(RecordingPrintDevice::ofKind(items, Op::Fill).isEmpty());
    EXPECT_EQ(texts(items, "P6").size(), 1) << "page 2 starts with row 6";
    EXPECT_EQ(texts(items, "P10").size(), 1);
    EXPECT_TRUE(texts(items, "P11").isEmpty());
    EXPECT_TRUE(texts(items, "P5").isEmpty());
    EXPECT_EQ(texts(items, c.remarksFirst).size(), 5);
    const auto p7 = texts(items, "P7");
    ASSERT_EQ(p7.size(), 1);
    EXPECT_EQ(p7[0].rect.topLeft(), QPoint(300, c.codeRow2Top));
    EXPECT_EQ(caption("lblSouGaku", 0), "") << "no total before the last page";
}

const ContinuousForm continuousForms[] = {
    {"frmRpt_Dot_Big", "あいうえおか", 3900},
    {"frmRpt_Dot_Small", "あいうえおかきく", 3945},
};
INSTANTIATE_TEST_SUITE_P(Layouts, VoucherLayoutContinuousTest, ::testing::ValuesIn(continuousForms),
                         rowName<ContinuousForm>);

// The small continuous form moves its sender block up as the address grows, much like the A4
// sender block. The big form keeps its company at top 1020 whatever the length, and has no second
// account label.
TEST_F(VoucherLayoutTest, SmallContinuousFormClosesTheSenderBlock) {
    const struct {
        int length, companyTop, posTop, a0Top;
        bool a1Visible;
    } cases[] = {
        {30, 1335, 1515, 1695, false},
        {50, 1155, 1335, 1515, true},
        {61, 945, 1155, 1335, true},
    };
    for (const auto& c : cases) {
        auto L = VoucherLayout::create("frmRpt_Dot_Small");
        VoucherSnapshot s = sample();
        s.onesAddress = QString(c.length, QChar(u'東'));
        L->SetStartData(s);
        EXPECT_EQ(L->label("lblMyCompany", 0).top, c.companyTop) << c.length;
        EXPECT_EQ(L->label("RptLabelKotei", 3).top, c.posTop) << c.length;
        EXPECT_EQ(L->label("lblMyPos", 0).top, c.posTop) << c.length;
        EXPECT_EQ(L->label("lblMyAddress", 0).top, c.a0Top) << c.length;
        EXPECT_EQ(L->label("lblMyAddress", 1).visible, c.a1Visible) << c.length;
    }
    auto big = VoucherLayout::create("frmRpt_Dot_Big");
    VoucherSnapshot s = sample();
    s.onesAddress = QString(50, QChar(u'東'));
    big->SetStartData(s);
    EXPECT_EQ(big->label("lblMyAddress", 1).caption.size(), 21) << "characters 22 to 42";
    EXPECT_EQ(big->label("lblMyCompany", 0).top, 1020) << "never closed up";
    EXPECT_FALSE(big->hasLabel("lblMyFurisaki", 1));
}

using VoucherLayoutByNameTest = VoucherLayoutRowTest<std::string>;

std::vector<std::string> layoutNames() {
    std::vector<std::string> out;
    for (const QString& name : VoucherLayout::names()) out.push_back(name.toStdString());
    return out;
}

// The widest figures the screen accepts print whole, sign included, inside their own boxes on
// every layout: the characters found within a number's box are exactly its caption, so none
// of it runs into the next column and none of a neighbour runs into it.
TEST_P(VoucherLayoutByNameTest, TheWidestFiguresPrintWholeInsideTheirBoxesOnEveryLayout) {
    // The widest signed figures used here: 9 digits for price and quantity, 14 for amount and
    // total, with grouping commas.
    const QString price = "-999,999,999", amount = "-99,999,999,999,999";
    const QString name = QString::fromStdString(GetParam());
    layout = VoucherLayout::create(name);
    // Only the _Line_ layouts draw their own frame.
    layout->g_LineOutFlg = name.contains("_Line_");
    VoucherSnapshot s = sample(1);
    s.rows[0][2] = price;  // unit price
    s.rows[0][3] = price;  // quantity
    s.rows[0][6] = amount;
    s.total = amount;
    layout->SetStartData(s);
    layout->SetData(s, 1);
    layout->SetEndData(s);
    const QList<Item> items = page();

    QList<std::pair<QString, int>> numbers;
    // Slots 21, 41 and 51 of row 1 hold quantity, unit price and amount, in the 300 series and in
    // the 100 copy. A layout without a slot simply skips it.
    for (int series : {300, 100})
        for (int c : {2, 4, 5})
            if (layout->hasLabel("RptLabel", series + 10 * c + 1))
                numbers.append({"RptLabel", series + 10 * c + 1});
    for (int k : layout->indexes("lblSouGaku")) numbers.append({"lblSouGaku", k});
    ASSERT_GE(numbers.size(), 3) << qPrintable(name);
    for (const auto& [labelName, index] : numbers) {
        const LayoutLabel& l = layout->label(labelName, index);
        const QString where = name + " " + labelName + "(" + QString::number(index) + ")";
        QList<Item> inBox;
        // A text item belongs to a box when it shares the box's top and starts inside its width.
        // Sorting those items by x and joining them must rebuild the caption exactly, so both a
        // stray neighbouring character and a missing one fail.
        for (const Item& i : items)
            if (i.op == Op::Text && i.rect.top() == l.top && i.rect.left() >= l.left &&
                i.rect.left() < l.left + l.width)
                inBox << i;
        std::sort(inBox.begin(), inBox.end(),
                  [](const Item& a, const Item& b) { return a.rect.left() < b.rect.left(); });
        QString shown;
        for (const Item& i : inBox) shown += i.text;
        EXPECT_EQ(shown, l.caption) << qPrintable(where);
        ASSERT_FALSE(inBox.isEmpty()) << qPrintable(where);
        // Each character keeps its half-em cell inside the box, at no less than 6 pt.
        const int em = inBox.last().fontPixels;
        // The last character's half-em cell must end inside the box, and em must be at least 120
        // units, which is 6 pt at 20 units a point.
        EXPECT_LE(inBox.last().rect.left() + em / 2, l.left + l.width) << qPrintable(where);
        EXPECT_GE(em, 6 * 20) << qPrintable(where);
    }
}

// Each instance is named after its layout name.
INSTANTIATE_TEST_SUITE_P(Layouts, VoucherLayoutByNameTest, ::testing::ValuesIn(layoutNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
