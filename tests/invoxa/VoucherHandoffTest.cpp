#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/HandoffCsv.h"
#include "invoxa/MojiCheck.h"
#include "invoxa/VoucherHandoff.h"

namespace {

TEST(VoucherHandoffTest, ReadRules) {
    const struct {
        const char* name;
        QStringList lines;
        bool hasTitles;
        QString firstTitle;
        int rows;
        QString discount;
    } cases[] = {
        {"main's detail list",
         {"品番,商品名,単価,個数,単位,値引,合計(税込),備考,", "A1,ボルト,100,2,個,5,200,,",
          "B2,ナット,50,1,個,7,50,,", ",　　小計,,3,,12,250,,", ",　　合計,,3,,12,250,,"},
         true,
         "品番",
         2,
         "12"},
        {"nothing kept", {",x,", "", ",,"}, false, "", 0, "0"},
        {"titles only", {"品番,商品名,,,,値引,,,"}, true, "品番", 0, "0"},
        {"first line without a code: the first item line becomes the titles",
         {",商品名,,,,値引,,,", "A1,ボルト,100,2,個,0,200,,", "B2,ナット,50,1,個,0,50,,"},
         true,
         "A1",
         1,
         "0"},
        {"a numeric discount on the title line counts",
         {"品番,,,,,3,,,", "A1,,,,,4,,,"},
         true,
         "品番",
         1,
         "7"},
        {"discounts that cancel out",
         {"品番,,,,,値引,,,", "A1,,,,,5,,,", "B1,,,,,-5,,,"},
         true,
         "品番",
         2,
         "0"},
        {"short line", {"品番", "A1,x"}, true, "品番", 1, "0"},
    };
    for (const auto& c : cases) {
        const VoucherHandoff h = VoucherHandoff::fromLines(c.lines);
        EXPECT_EQ(h.hasTitles, c.hasTitles) << c.name;
        EXPECT_EQ(h.titles.value(0), c.firstTitle) << c.name;
        EXPECT_EQ(h.rows.size(), c.rows) << c.name;
        EXPECT_EQ(h.discountSum.toText(), c.discount) << c.name;
    }
}

// A price, quantity or discount beyond its cell's range names the first such line of the
// file; the amount, which the voucher computes itself, and the title line are not checked.
TEST(VoucherHandoffTest, NumbersBeyondTheirCellsAreFound) {
    const QString title = "品番,商品名,単価,個数,単位,値引,合計(税込),備考,";
    const struct {
        const char* name;
        QStringList lines;
        int line, field;
        QString value;
    } cases[] = {
        {"all within", {title, "A1,x,999999999,-999999999,個,999999999,0,,"}, 0, 0, ""},
        {"a price beyond",
         {title, "A1,x,100,1,個,0,0,,", "A2,x,10000000000000,1,個,0,0,,"},
         3,
         3,
         "10000000000000"},
        {"a quantity beyond, after skipped lines",
         {"", title, ",小計,,,,,,,", "A1,x,1,-1000000000,個,0,0,,"},
         4,
         4,
         "-1000000000"},
        {"two discounts beyond: the first is named",
         {title, "A1,x,1,1,個,9000000000000000000,0,,", "A2,x,1,1,個,9000000000000000000,0,,"},
         2,
         6,
         "9000000000000000000"},
        {"a fraction that rounds beyond",
         {title, "A1,x,999999999.5,1,個,0,0,,"},
         2,
         3,
         "999999999.5"},
        {"an amount beyond is not taken",
         {title, "A1,x,1,1,個,0,99999999999999999999,,"},
         0,
         0,
         ""},
        {"the title line is not an item",
         {"品番,,10000000000,,,,,,", "A1,x,1,1,個,0,0,,"},
         0,
         0,
         ""},
        {"no number is not beyond", {title, "A1,x,abc,,個,値引,0,,"}, 0, 0, ""},
    };
    for (const auto& c : cases) {
        const VoucherHandoff h = VoucherHandoff::fromLines(c.lines);
        EXPECT_EQ(h.outOfRange.has_value(), c.line > 0) << c.name;
        if (!h.outOfRange || c.line == 0) continue;
        EXPECT_EQ(h.outOfRange->line, c.line) << c.name;
        EXPECT_EQ(h.outOfRange->field, c.field) << c.name;
        EXPECT_EQ(h.outOfRange->value, c.value) << c.name;
    }
}

TEST(VoucherHandoffTest, NineFieldsAndQuotedNamesFromTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FileCsv.csv");
    ASSERT_TRUE(HandoffCsv::write(
                    path, {{"品番", "商品名", "単価", "個数", "単位", "値引", "合計(税込)", "備考"},
                           {"A1", "ボルト,M6", "100", "2", "個", "0", "200", "急ぎ"}})
                    .ok());
    const auto h = VoucherHandoff::read(path);
    ASSERT_TRUE(h);
    ASSERT_EQ(h->rows.size(), 1);
    EXPECT_EQ(h->rows[0].size(), 9) << "the ninth, empty field lands in the label mark";
    EXPECT_EQ(h->rows[0][1], "ボルト,M6");
    EXPECT_EQ(h->rows[0][2], "100");
    EXPECT_EQ(h->rows[0][8], "");
    EXPECT_FALSE(VoucherHandoff::read(dir.filePath("missing.csv")));
}

TEST(VoucherHandoffTest, FullWidthBoxesKeepWidenedText) {
    const struct {
        const char* in;
        const char* widened;
        const char* zenkakuOnly;
    } cases[] = {
        {"東京都1-2-3", "東京都１－２－３", "東京都"},
        {"ＡＢＣabc", "ＡＢＣａｂｃ", "ＡＢＣ"},
        {"ｶﾞｽ ﾀﾝｸ", "ガス　タンク", ""},
        {"Room 5", "Ｒｏｏｍ　５", ""},
        {"😀漢", "漢", "漢"},  // no code-page form at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FullWidthOnly(QString::fromUtf8(c.in)), QString::fromUtf8(c.widened)) << c.in;
        EXPECT_EQ(MojiCheck_Zenkaku(QString::fromUtf8(c.in)), QString::fromUtf8(c.zenkakuOnly))
            << c.in;
    }
}

}  // namespace
