/*
 * Tests for the CSV hand-off. CsvSplit cuts one line into fields and consumes it.
 * HandoffCsv::write turns rows into a file that HandoffCsv::readLines gives back line by line, so
 * several tests write first and then read or compare raw bytes. Characters pass through Cp932Text
 * on the way out. A failed write reports its status, line and detail and leaves the previous file
 * untouched.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/HandoffCsv.h"
#include "platform/Cp932Text.h"
#include "tests/LimitForThisProcess.h"

namespace {

// CsvSplit takes its line by reference and empties it. This helper checks that the returned count
// equals the list's size and that nothing of the input is left over.
QStringList split(const QString& text) {
    QString line = text;
    QStringList fields;
    const short n = CsvSplit(line, fields);
    EXPECT_EQ(n, fields.size());
    EXPECT_TRUE(line.isEmpty()) << "the split consumes its input";
    return fields;
}

// An empty line still yields one empty field, and a trailing comma adds an empty last field, so
// "a,b," gives three fields. Inside quotes a doubled quote becomes one quote, an unclosed quote
// runs to the end taking commas with it, and spaces around fields are kept.
TEST(HandoffCsvTest, SplitTable) {
    const struct {
        const char* line;
        QStringList fields;
    } cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"a,b,", {"a", "b", ""}},
        {",,", {"", "", ""}},
        {"A1,ボルト,100,2,個,0,210,備考,",
         {"A1", "ボルト", "100", "2", "個", "0", "210", "備考", ""}},
        {"\"ボルト,M6\",x,", {"ボルト,M6", "x", ""}},
        {"\"say \"\"hi\"\"\",", {"say \"hi\"", ""}},
        {"\"\",b", {"", "b"}},
        {"\"unclosed,rest", {"unclosed,rest"}},
        {" a , b ", {" a ", " b "}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(QString::fromUtf8(c.line)), c.fields) << c.line;
}

// Every written line ends with a separator, so splitting a read line gives one extra empty field;
// hence the expected list is the row plus "". A comma and quotes inside a field must survive the
// round trip.
TEST(HandoffCsvTest, FieldsRoundTripThroughTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FileCsv.csv");
    const QList<QStringList> lines = {
        {"品番", "商品名", "出荷単価", "個数", "単位", "値引", "合計(税込)", "備考"},
        {"A1", "ボルト,M6", "100", "2", "個", "0", "200", "\"特\"注"},
        {"", "　　小計", "", "2", "", "0", "200", ""},
        {"B2", "ナット", "-5", "1", "", "", "-5", ""},
    };
    ASSERT_TRUE(HandoffCsv::write(path, lines).ok());
    const auto read = HandoffCsv::readLines(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        QString line = read->at(i);
        QStringList fields;
        CsvSplit(line, fields);
        EXPECT_EQ(fields, lines[i] + QStringList{""}) << i;
    }
}

// Fields that need no quoting are written unchanged, joined by commas, closed by a comma and CRLF:
// {"A1","ab",""} becomes "A1,ab,," then "\r\n".
TEST(HandoffCsvTest, OrdinaryLinesKeepTheirBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FileCsv.csv");
    ASSERT_TRUE(HandoffCsv::write(path, {{"A1", "ab", ""}, {"", "x"}}).ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A1,ab,,\r\n,x,\r\n"));
}

// A comma or quote makes quoteField wrap the field in quotes and double inner quotes. Each line
// break becomes one space, CRLF counting as one break, so "a\r\nb\nc\rd" gives "a b c d".
TEST(HandoffCsvTest, QuotingAndLineBreaks) {
    EXPECT_EQ(HandoffCsv::quoteField("a,b"), "\"a,b\"");
    EXPECT_EQ(HandoffCsv::quoteField("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(HandoffCsv::quoteField("a\r\nb\nc\rd"), "a b c d");
    EXPECT_EQ(HandoffCsv::quoteField("plain"), "plain");
}

TEST(HandoffCsvTest, LookAlikesBecomeTheirCodePageForms) {
    const struct {
        char16_t in;
        QByteArray bytes;
    } cases[] = {
        {0x301C, "\x81\x60"}, {0x2212, "\x81\x7C"}, {0x2016, "\x81\x61"}, {0x2014, "\x81\x5C"},
        {0x00A2, "\x81\x91"}, {0x00A3, "\x81\x92"}, {0x00AC, "\x81\xCA"},
    };
    for (const auto& c : cases) {
        const auto bytes = Cp932Text::encode(QString(QChar(c.in)));
        ASSERT_TRUE(bytes) << int(c.in);
        EXPECT_EQ(*bytes, c.bytes) << int(c.in);
    }
}

// Lines are counted from 1, so the third row reports 3, and the detail is the first character that
// fails, not the one after it. The old file is read back with its trailing separator.
TEST(HandoffCsvTest, UnencodableCharacterRefusesWithItsLineAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FileCsv.csv");
    ASSERT_TRUE(HandoffCsv::write(path, {{"old"}}).ok());
    const auto result = HandoffCsv::write(path, {{"title"}, {"A1", "ok"}, {"B2", "é😀"}});
    EXPECT_EQ(result.status, HandoffCsv::WriteStatus::Unencodable);
    EXPECT_EQ(result.line, 3);
    EXPECT_EQ(result.detail, QString::fromUtf8("é"));
    EXPECT_EQ(HandoffCsv::readLines(path).value(), QStringList{"old,"});
}

TEST(HandoffCsvTest, WriteFailureIsReported) {
    QTemporaryDir dir;
    // The subfolder does not exist, so the file cannot be created.
    const auto result = HandoffCsv::write(dir.filePath("missing/FileCsv.csv"), {{"a"}});
    EXPECT_EQ(result.status, HandoffCsv::WriteStatus::WriteFailed);
}

// The file is replaced whole or not at all, and the box is told why not: here the limit on the
// size of a file, with the old voucher left as it was (never its head new and its tail old).
TEST(HandoffCsvTest, AWriteStoppedByTheSizeLimitKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FileCsv.csv");
    const QList<QStringList> old = {{"code", "name"}, {"A1", "one"}, {"A2", "two"}, {"A3", "x"}};
    ASSERT_TRUE(HandoffCsv::write(path, old).ok());
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    HandoffCsv::WriteResult result;
    {
        // The limit is half the old file's size and the new row alone is longer, so the write must
        // stop partway. The scope ends the limit before the file is read again.
        LimitForThisProcess limit(before.size() / 2);
        ASSERT_TRUE(limit.ok());
        result = HandoffCsv::write(path, {{"code", "name"}, {"B1", QString(200, u'b')}});
    }
    EXPECT_EQ(result.status, HandoffCsv::WriteStatus::WriteFailed);
    EXPECT_TRUE(result.detail.contains(QStringLiteral("ulimit -f"))) << result.detail.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Hidden files are listed too, so any leftover partial or temporary file would fail this
    // check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"FileCsv.csv"});
}

TEST(HandoffCsvTest, ReaderTakesEveryLineEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This file has a CRLF, an LF, and a lone CR followed by CRLF, which must give an empty line,
    // plus a last line with no end at all.
    f.write("a,\r\nb,\nc,\r\r\n\x83\x7B\x83\x8B\x83\x67,");
    f.close();
    EXPECT_EQ(HandoffCsv::readLines(path).value(),
              (QStringList{"a,", "b,", "c,", "", QString::fromUtf8("ボルト,")}));
    // A file that does not exist gives an empty optional rather than an empty list.
    EXPECT_FALSE(HandoffCsv::readLines(dir.filePath("none.csv")));
}

}  // namespace
