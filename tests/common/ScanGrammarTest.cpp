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
        {"12345678901234567", Kind::Nothing, "", -1},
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
