/*
 * Checks how hand-off CSV text becomes a VoucherHandoff. fromLines parses lines that are already
 * decoded; read opens a file, decodes it and applies the same rules. Each test is a table of cases
 * run in a loop, comparing titles, item rows, the discount sum, the customer and, for a refused
 * file, the fault kind with the line and field it names. File cases rewrite one path in a
 * temporary folder and truncate it each time, so no case sees another case's bytes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/HandoffCsv.h"
#include "invoxa/MojiCheck.h"
#include "invoxa/VoucherHandoff.h"
#include "platform/Cp932Text.h"

namespace {

// Only lines with a code become item rows. In the first case the subtotal and total lines also
// carry 12, yet the sum stays 5 + 7 = 12. A first line without a code gives up its title role to
// the first coded line. A numeric discount on the title line joins the sum: 3 + 4 = 7.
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
        // toText gives the sum as text, so "0" is expected also when no discount was read at all.
        EXPECT_EQ(h.discountSum.toText(), c.discount) << c.name;
    }
}

// Every number field of an item line is a plain decimal within its cell, or the file is
// refused naming the first such field; anything else (an exponent, grouping, blanks, a name
// shifted by a comma) would show as 0 and print a total that leaves the line out.
TEST(VoucherHandoffTest, NumberFieldsAreReadStrictly) {
    const QString title = "品番,商品名,単価,個数,単位,値引,合計(税込),備考,";
    // A 1 followed by 200 zeros: 201 digits, refused as beyond the range rather than as no number.
    const QString digits201 = "1" + QString(200, '0');
    // From the cases, 999999999 with either sign is taken, while 999999999.4 and 999999999.5 are
    // both refused. The range is therefore checked on the exact value, not a rounded one. Nine
    // decimals are taken, ten are not.
    enum { Ok, NoNumber, Beyond, Decimals };
    const struct {
        const char* name;
        QStringList lines;
        int kind, line, field;
        QString value;
    } cases[] = {
        {"all within", {title, "A1,x,999999999,-999999999,個,+999999999,0,,"}, Ok, 0, 0, ""},
        {"empty fields and decimals",
         {title, "A1,x,,1.5,個,-0.25,,,", "A2,x,12.,,,,,,"},
         NoNumber,
         3,
         3,
         "12."},
        {"201 digits", {title, "A1,x," + digits201 + ",1,個,0,0,,"}, Beyond, 2, 3, digits201},
        {"an exponent", {title, "A1,x,5E+2,1,個,0,0,,"}, NoNumber, 2, 3, "5E+2"},
        {"a huge exponent", {title, "A1,x,1,1e101,個,0,0,,"}, NoNumber, 2, 4, "1e101"},
        {"a name shifted by a comma", {title, "A1,ボルト,M6,100,2,個,0,0,,"}, NoNumber, 2, 3, "M6"},
        {"grouping", {title, "A1,x,\"1,000\",1,個,0,0,,"}, NoNumber, 2, 3, "1,000"},
        {"blanks", {title, "A1,x, 5,1,個,0,0,,"}, NoNumber, 2, 3, " 5"},
        {"a lone point", {title, "A1,x,.5,1,個,0,0,,"}, NoNumber, 2, 3, ".5"},
        {"hex", {title, "A1,x,0x10,1,個,0,0,,"}, NoNumber, 2, 3, "0x10"},
        {"full-width digits", {title, "A1,x,１０,1,個,0,0,,"}, NoNumber, 2, 3, "１０"},
        {"a discount that is no number", {title, "A1,x,1,1,個,値引,0,,"}, NoNumber, 2, 6, "値引"},
        {"an amount that is no number", {title, "A1,x,1,1,個,0,1e3,,"}, NoNumber, 2, 7, "1e3"},
        {"an amount beyond is computed anew, not refused",
         {title, "A1,x,1,1,個,0,99999999999999999999,,"},
         Ok,
         0,
         0,
         ""},
        {"a price beyond",
         {title, "A1,x,100,1,個,0,0,,", "A2,x,10000000000000,1,個,0,0,,"},
         Beyond,
         3,
         3,
         "10000000000000"},
        {"a quantity beyond, after skipped lines",
         {"", title, ",小計,,,,,,,", "A1,x,1,-1000000000,個,0,0,,"},
         Beyond,
         4,
         4,
         "-1000000000"},
        {"two bad lines: the first is named",
         {title, "A1,x,1,1,個,9000000000000000000,0,,", "A2,x,1e3,1,個,0,0,,"},
         Beyond,
         2,
         6,
         "9000000000000000000"},
        {"a fraction that rounds beyond",
         {title, "A1,x,999999999.5,1,個,0,0,,"},
         Beyond,
         2,
         3,
         "999999999.5"},
        {"a fraction beyond that would round within",
         {title, "A1,x,1,999999999.4,個,0,0,,"},
         Beyond,
         2,
         4,
         "999999999.4"},
        {"nine decimals are taken", {title, "A1,x,0.123456789,1,個,0.5,0,,"}, Ok, 0, 0, ""},
        {"ten decimals are not",
         {title, "A1,x,1,0.1234567891,個,0,0,,"},
         Decimals,
         2,
         4,
         "0.1234567891"},
        {"a discount with ten decimals",
         {title, "A1,x,1,1,個,0.0000000001,0,,"},
         Decimals,
         2,
         6,
         "0.0000000001"},
        {"titles are text", {"品番,,1e3,abc,,5E+2,,,", "A1,x,1,1,個,0,0,,"}, Ok, 0, 0, ""},
        {"a numeric title discount beyond its cell",
         {"品番,,,,,1000000000,,,", "A1,x,1,1,個,0,0,,"},
         Beyond,
         1,
         6,
         "1000000000"},
    };
    using F = VoucherHandoff::Fault;
    for (const auto& c : cases) {
        const VoucherHandoff h = VoucherHandoff::fromLines(c.lines);
        // ASSERT so that a case expected Ok that faulted, or the reverse, stops before bad is
        // dereferenced.
        ASSERT_EQ(h.bad.has_value(), c.kind != Ok) << c.name;
        if (c.kind == Ok) continue;
        EXPECT_EQ(h.bad->line, c.line) << c.name;
        EXPECT_EQ(h.bad->field, c.field) << c.name;
        EXPECT_EQ(h.bad->value, c.value) << c.name;
        // Reached only for a refused case. Any kind other than Beyond or Decimals maps to
        // NoNumber.
        const F want = c.kind == Beyond     ? F::BeyondRange
                       : c.kind == Decimals ? F::TooManyDecimals
                                            : F::NoNumber;
        EXPECT_EQ(h.bad->fault, want) << c.name;
    }
    // Discount signs count: -0.25 + 3 = 2.75.
    EXPECT_EQ(VoucherHandoff::fromLines({title, "A1,x,1,1,個,-0.25,0,,", "A2,x,1,1,個,+3,0,,"})
                  .discountSum.toText(),
              "2.75");
}

// The customer line Main adds when the print ini would not take the customer: skipped as
// an item, taken as the customer; any other line with an empty code is no customer.
TEST(VoucherHandoffTest, CustomerCarriedInTheFile) {
    // The customer's fields() form the third line of the file. Its address holds a comma, so
    // reading the customer back equal also checks that the comma survives quoting.
    const HandoffCustomer c{"C1", "甲商事", "100-0001", "東京都,千代田区", "03-1", "03-2", "担当"};
    QTemporaryDir dir;
    const QString path = dir.filePath("FileCsv.csv");
    ASSERT_TRUE(
        HandoffCsv::write(path, {{"品番", "商品名", "単価", "個数", "単位", "値引", "合計", "備考"},
                                 {"A1", "ボルト", "100", "2", "個", "0", "200", ""},
                                 c.fields()})
            .ok());
    const auto h = VoucherHandoff::read(path);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->rows.size(), 1);
    ASSERT_TRUE(h->customer);
    EXPECT_EQ(*h->customer, c);
    EXPECT_FALSE(h->bad);
    // fromFields gives no customer for a code-less subtotal line, nor for a three-field line
    // carrying the customer tag.
    for (const QStringList& other : {QStringList{"", "　　小計", "", "3", "", "0", "0", "", ""},
                                     QStringList{"", "[得意先]", "C1"}})
        EXPECT_FALSE(HandoffCustomer::fromFields(other)) << other.join(',').toStdString();
}

TEST(VoucherHandoffTest, NineFieldsAndQuotedNamesFromTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FileCsv.csv");
    // Eight fields are written and nine are read back. The name containing a comma must arrive as
    // one field.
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
    // A file that cannot be opened gives no handoff at all, rather than one with bad set.
    EXPECT_FALSE(VoucherHandoff::read(dir.filePath("missing.csv")));
}

// A file is read as UTF-8 when it is valid UTF-8, else as code page 932; a line holding bytes
// that are neither, or a quote it never closes, refuses the file naming that line.
TEST(VoucherHandoffTest, MalformedFilesAreRefusedNamingTheLine) {
    using F = VoucherHandoff::Fault;
    // Raw bytes rather than a QString, so read() itself has to choose the code page.
    const QByteArray title = "\x95\x69\x94\xD4,\x8F\xA4\x95\x69\x96\xBC,,,,,,,\r\n";  // 品番,商品名
    const QByteArray utf8Title = QString::fromUtf8("品番,商品名,,,,,,,\r\n").toUtf8();
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<F> fault;
        int line;
        QString secondName;  // column 2 of the first item row when taken
    } cases[] = {
        {"code page 932", title + "A1,\x83\x7B\x83\x8B\x83\x67,100,1,,,,,\r\n", {}, 0, "ボルト"},
        {"UTF-8",
         utf8Title + QString::fromUtf8("A1,ボルト,100,1,,,,,\r\n").toUtf8(),
         {},
         0,
         "ボルト"},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF" + utf8Title + QString::fromUtf8("A1,ナット,100,1,,,,,\r\n").toUtf8(),
         {},
         0,
         "ナット"},
        {"bytes that are neither", title + "A1,ok,1,1,,,,,\r\nA2,\x82\xFF\xFF,1,1,,,,,\r\n",
         F::Undecodable, 3, ""},
        {"a lone lead byte at the end of a line", title + "A1,\x82,1,1,,,,,\r\n", F::Undecodable, 2,
         ""},
        {"an unclosed quote swallowing the line",
         title + "A1,\"bolt,100,1,,,,,\r\nA2,nut,50,1,,,,,\r\n", F::UnclosedQuote, 2, ""},
        {"a quote closed and doubled", title + "A1,\"a\"\"b\",100,1,,,,,\r\n", {}, 0, "a\"b"},
    };
    // One path is rewritten with Truncate for every case, so a shorter file never keeps the tail
    // of a longer one.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath("FileCsv.csv");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        const auto h = VoucherHandoff::read(path);
        ASSERT_TRUE(h) << c.name;
        // A refused file still comes back from read; the fault is carried in bad, together with
        // the line it names.
        ASSERT_EQ(h->bad.has_value(), c.fault.has_value()) << c.name;
        if (c.fault) {
            EXPECT_EQ(h->bad->fault, *c.fault) << c.name;
            EXPECT_EQ(h->bad->line, c.line) << c.name;
            continue;
        }
        // Whether the file is read as UTF-8, with or without a byte-order mark, or as code page
        // 932, the first title must come out identical. This also means the mark must not stay in
        // the title.
        EXPECT_EQ(h->titles.value(0), QString::fromUtf8("品番")) << c.name;
        ASSERT_EQ(h->rows.size(), 1) << c.name;
        EXPECT_EQ(h->rows[0].value(1), c.secondName) << c.name;
    }
}

// A file caught while another program writes it: a last line cut anywhere (it then has no
// line end), or a line with fewer fields than it is written with, refuses the file naming
// that line, so no figure or name of half a line is printed. A cut that leaves every line
// whole (just after a line end, or between its CR and LF) takes nothing away from a line.
TEST(VoucherHandoffTest, FileCaughtMidWriteIsRefusedNamingTheLine) {
    using F = VoucherHandoff::Fault;
    const QString title = "品番,商品名,単価,個数,単位,値引,合計(税込),備考,\r\n";
    // Split on its commas without the trailing CR LF, item gives nine fields, the last one empty.
    // The accepted cases expect exactly these as the first row.
    const QString item = "A001,ボルト,1005,123,個,0,135915,急ぎ,\r\n";
    const QString quoted = "B002,\"ナット,M6\",50,2,個,0,110,,\r\n";
    const QString customer = ",[得意先],C1,甲商事,100-0001,東京都,03-1,03-2,担当,\r\n";
    // Keeping only the first byte of this encoded character, with left(1), ends the file in the
    // middle of a character.
    const QByteArray bolt = Cp932Text::encode("ボ").value();
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<F> fault;
        int line;
    } cases[] = {
        {"cut after the code", (title + "A001").toUtf8(), F::Unended, 2},
        {"cut after the name", (title + "A001,ボルト").toUtf8(), F::Unended, 2},
        {"cut after the price", (title + "A001,ボルト,1005").toUtf8(), F::Unended, 2},
        {"cut after 12 of 123", (title + "A001,ボルト,1005,12").toUtf8(), F::Unended, 2},
        {"cut after the quantity", (title + "A001,ボルト,1005,123").toUtf8(), F::Unended, 2},
        {"cut after the unit", (title + "A001,ボルト,1005,123,個").toUtf8(), F::Unended, 2},
        {"cut after the discount", (title + "A001,ボルト,1005,123,個,0").toUtf8(), F::Unended, 2},
        {"cut after the amount", (title + "A001,ボルト,1005,123,個,0,135915").toUtf8(), F::Unended,
         2},
        {"cut after the remarks", (title + item.left(item.size() - 3)).toUtf8(), F::Unended, 2},
        {"only the line end missing", (title + item.chopped(2)).toUtf8(), F::Unended, 2},
        {"cut inside the name", (title + item + "B002,ナッ").toUtf8(), F::Unended, 3},
        {"cut inside a quoted field", (title + item + quoted.left(10)).toUtf8(), F::Unended, 3},
        {"cut inside the customer line", (title + item + customer.left(20)).toUtf8(), F::Unended,
         3},
        {"cut inside a character (code page 932)",
         Cp932Text::encode(title + "A001,").value() + bolt.left(1), F::Unended, 2},
        {"a short line with its line end", (title + "A001,ボルト,1005,12\r\n" + item).toUtf8(),
         F::ShortLine, 2},
        {"the comma after the remarks missing", (title + item.chopped(3) + "\r\n").toUtf8(),
         F::ShortLine, 2},
        {"a short title line", ("品番,商品名\r\n" + item).toUtf8(), F::ShortLine, 1},
        {"a short customer line", (title + item + ",[得意先],C1,甲商事\r\n").toUtf8(), F::ShortLine,
         3},
        {"whole", (title + item + quoted + customer).toUtf8(), {}, 0},
        {"whole, in code page 932", Cp932Text::encode(title + item + quoted).value(), {}, 0},
        {"an empty last line", (title + item + "\r\n").toUtf8(), {}, 0},
        {"cut between CR and LF", (title + item.chopped(1)).toUtf8(), {}, 0},
        {"a short line without a code is skipped", (title + ",小計\r\n" + item).toUtf8(), {}, 0},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("FileCsv.csv");
    // item.left(size() - 3) drops the last comma and CR LF; chopped(2) drops only CR LF;
    // chopped(1) drops only the LF. The first two leave an unended line, the last a whole one.
    // chopped(3) followed by a new CR LF gives an ended line that is one field short.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        const auto h = VoucherHandoff::read(path);
        ASSERT_TRUE(h);
        ASSERT_EQ(h->bad.has_value(), c.fault.has_value());
        if (c.fault) {
            EXPECT_EQ(h->bad->fault, *c.fault);
            EXPECT_EQ(h->bad->line, c.line);
            continue;
        }
        ASSERT_GE(h->rows.size(), 1);
        // The first row must equal the whole item line, so no accepted cut lost any field,
        // including the empty last one.
        EXPECT_EQ(h->rows[0], QString(item).chopped(2).split(u','));
    }
}

// FullWidthOnly widens half-width letters, digits, spaces and kana, joining a kana with its
// voicing mark, and drops characters with no full-width form. MojiCheck_Zenkaku keeps only
// characters that are already full-width, so ASCII and half-width kana vanish.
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
