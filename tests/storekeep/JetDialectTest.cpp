/*
 * Checks the Jet-to-SQLite translation two ways: string pairs through JetDialect::toSqlite, then
 * Like patterns run against a real store, counting the rows each finds.
 */
#include "StoreFixture.h"
#include "storekeep/JetDialect.h"

namespace {

TEST(JetDialectTest, TurnsJetFormsIntoSqlite) {
    // Each pair: DISTINCTROW and its parentheses are dropped, * and ? become % and _, a literal %,
    // _ or backslash is escaped under ESCAPE '\', and text in quotes, in brackets or inside longer
    // words such as Likely is left alone.
    const struct {
        const char* jet;
        const char* sqlite;
    } cases[] = {
        {"SELECT  DISTINCTROW(Name), Code from InpTB ", "SELECT  Name, Code from InpTB "},
        {"select distinctrow ( NyuPrice ), Code", "select NyuPrice, Code"},
        {"SELECT DISTINCTROW Code FROM Master", "SELECT Code FROM Master"},
        {"Where Code Like 'A*' ORDER BY Code", "Where Code LIKE 'A%' ESCAPE '\\' ORDER BY Code"},
        {"Where Code like 'a?b%c_d\\e'", "Where Code LIKE 'a_b\\%c\\_d\\\\e' ESCAPE '\\'"},
        {"Where Code NOT LIKE 'O''B*'", "Where Code NOT LIKE 'O''B%' ESCAPE '\\'"},
        {"Where Name = 'Like *' AND Bikou = 'DISTINCTROW(x)'",
         "Where Name = 'Like *' AND Bikou = 'DISTINCTROW(x)'"},
        {"Where Likely = 1 AND [Like] = 2", "Where Likely = 1 AND [Like] = 2"},
        {"SELECT Count (*) as num from Master ", "SELECT Count (*) as num from Master "},
    };
    for (const auto& c : cases) EXPECT_EQ(JetDialect::toSqlite(c.jet), QString(c.sqlite)) << c.jet;
}

class LikeTest : public StoreFixture {};

TEST_F(LikeTest, WildcardsMatchAsInJetAndOtherSignsOnlyThemselves) {
    auto db = openDb();
    for (const char* code : {"A_1", "AB1", "A%1", "a1", "ABC1"})
        db->SQLData(QString(" INSERT INTO Master ( Code  ) VALUES ( '%1' ) ").arg(code));
    // Against the five codes, A?1 finds A_1, AB1 and A%1 (3) but not a1 or ABC1; a* finds all 5,
    // so case is ignored; % finds 0, since it matches only a literal %.
    const struct {
        const char* pattern;
        int found;
    } cases[] = {
        {"A_1", 1}, {"A?1", 3}, {"A*1", 5}, {"A%1", 1}, {"a*", 5}, {"*1", 5}, {"%", 0}, {"?1", 1},
    };
    TBMaster& m = db->TblMaster();
    for (const auto& c : cases)
        EXPECT_EQ(m.SelectTB("Where Code Like '" + SqlText::quote(c.pattern) + "' ORDER BY Code"),
                  c.found)
            << c.pattern;
}

}  // namespace
