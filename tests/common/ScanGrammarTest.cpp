#include <gtest/gtest.h>

#include "common/ScanGrammar.h"

namespace {

using Kind = ScanGrammar::Kind;

struct Case {
    const char* scan;
    Kind kind;
    const char* text;
    int page;
};

}  // namespace

TEST(ScanGrammar, JudgesEachScanByItsMarks) {
    const Case cases[] = {
        {"", Kind::Nothing, "", -1},
        // keystrokes: sent whole, braces included; unclosed ones are ignored
        {"{ENTER}", Kind::Keys, "{ENTER}", -1},
        {"{v}", Kind::Keys, "{v}", -1},
        {"{", Kind::Nothing, "", -1},
        {"{ENTER", Kind::Nothing, "", -1},
        // page switches: exactly one digit 0 to 4
        {"[0]", Kind::Page, "0", 0},
        {"[4]", Kind::Page, "4", 4},
        {"[5]", Kind::Letter, "5", -1},
        {"[10]", Kind::Letter, "10", -1},
        {"[01]", Kind::Letter, "01", -1},
        {"[3A]", Kind::Letter, "3A", -1},
        {"[-1]", Kind::Letter, "-1", -1},
        {"[]", Kind::Letter, "", -1},
        {"[E]", Kind::Letter, "E", -1},
        {"[a]", Kind::Letter, "a", -1},
        {"[", Kind::Nothing, "", -1},
        {"[E", Kind::Nothing, "", -1},
        // partner and staff codes; a lone mark is not a pair
        {"#S001#", Kind::Partner, "S001", -1},
        {"##", Kind::Partner, "", -1},
        {"#", Kind::Nothing, "", -1},
        {"#S001", Kind::Nothing, "", -1},
        {"@T1@", Kind::Staff, "T1", -1},
        {"@@", Kind::Staff, "", -1},
        {"@", Kind::Nothing, "", -1},
        {"@T1#", Kind::Nothing, "", -1},
        // item codes: anything else of 1 to 16 characters, closing marks included
        {"}", Kind::Item, "}", -1},
        {"]", Kind::Item, "]", -1},
        {"P001", Kind::Item, "P001", -1},
        {"1234567890123456", Kind::Item, "1234567890123456", -1},
        // longer: no item code, kept whole to be named
        {"12345678901234567", Kind::NoCode, "12345678901234567", -1},
        {"12345678901234567890", Kind::NoCode, "12345678901234567890", -1},
        {"商品コード", Kind::Item, "商品コード", -1},
        {" P001", Kind::Item, " P001", -1},
    };
    for (const Case& c : cases) {
        const auto cmd = ScanGrammar::parse(QString::fromUtf8(c.scan));
        EXPECT_EQ(cmd.kind, c.kind) << c.scan;
        EXPECT_EQ(cmd.text, QString::fromUtf8(c.text)) << c.scan;
        EXPECT_EQ(cmd.page, c.page) << c.scan;
    }
}

// A scan too long for a code is named in its box: whole while it fits the box, else by its head
// and tail with its length, never cut inside a character.
TEST(ScanGrammar, ALineTooLongForACodeIsNamedWithItsLength) {
    const QString twenty = QStringLiteral("ABCDEFGHIJ1234567890");
    const QString text = ScanGrammar::NotACodeText(QStringLiteral("取扱商品"), twenty);
    EXPECT_EQ(text, QStringLiteral("読み取られた 「 ") + twenty +
                        QStringLiteral(" 」 （ 20 文字 ） は\r\n「取扱商品」 の コード に "
                                       "なりません（ コード は 16 文字 まで です ）。\r\n\r\n"
                                       "バーコード を 確かめて、再度、入力して下さい。　　"));
    // A page whose box takes fewer characters names its own limit.
    EXPECT_TRUE(ScanGrammar::NotACodeText(QStringLiteral("取扱商品"), twenty.left(14), 13)
                    .contains(QStringLiteral("（ 14 文字 ） は\r\n「取扱商品」 の コード に "
                                             "なりません（ コード は 13 文字 まで です ）。")));
    EXPECT_EQ(ScanGrammar::NotACodeTitle(QStringLiteral("取扱商品")),
              QStringLiteral("取扱商品 未登録エラー"));

    const QString hundred = QString(100, u'x');
    EXPECT_EQ(ScanGrammar::Shown(hundred), hundred);
    const QString longLine = QString(60, u'h') + QString(4920, u'm') + QString(20, u't');
    EXPECT_EQ(ScanGrammar::Shown(longLine),
              QString(60, u'h') + QStringLiteral(" … ") + QString(20, u't'));
    EXPECT_TRUE(ScanGrammar::NotACodeText(QStringLiteral("P"), longLine)
                    .contains(QStringLiteral(" 」 （ 5000 文字 ） は")));
    // A character outside the basic plane across either cut stays whole or goes whole.
    const QString kichi = QStringLiteral("𠮷");
    const QString split = QString(59, u'a') + kichi + QString(40, u'b') + kichi + QString(19, u'c');
    const QString shown = ScanGrammar::Shown(split);
    EXPECT_EQ(shown, QString(59, u'a') + QStringLiteral(" … ") + QString(19, u'c'))
        << shown.toStdString();
}
