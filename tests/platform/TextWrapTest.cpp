/*
 * Checks TextWrap::lines against a width function that counts an ASCII character as one cell and
 * any other character as two. Each case names the room and the lines expected. After comparing,
 * the test also checks that every line of more than one character fits the room.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "platform/TextWrap.h"
#include "tests/QtPrinters.h"

namespace {

// As a Japanese font draws them: an ASCII character one unit wide, any other (a full-width
// space, a kana, a kanji, one made of two UTF-16 units) two.
int cells(const QString& text) {
    // toUcs4 joins a surrogate pair into one code point, so 𠮷 counts 2 cells, not 4. For example,
    // 'a漢' counts 1 + 2 = 3.
    int width = 0;
    for (char32_t c : text.toUcs4()) width += c < 0x80 ? 1 : 2;
    return width;
}

TEST(TextWrapTest, BreaksAtTheLastSpaceThatFitsAndBetweenCharactersOnlyInARunWiderThanTheRoom) {
    struct Case {
        const char* what;
        QString text;
        int room;
        QStringList lines;
    };
    const Case cases[] = {
        {"a line that fits", QStringLiteral("短い 行 です"), 20, {QStringLiteral("短い 行 です")}},
        {"ASCII spaces between phrases",
         QStringLiteral("この ファイル は 書き換えられる ことがあります"),
         20,
         {QStringLiteral("この ファイル は"), QStringLiteral("書き換えられる"),
          QStringLiteral("ことがあります")}},
        {"full-width spaces, a line that fills the room exactly",
         QStringLiteral("データ　ファイル　が　ありません"),
         20,
         {QStringLiteral("データ　ファイル　が"), QStringLiteral("ありません")}},
        {"a run with no space, wider than the room",
         QStringLiteral("通信ポートは他のプログラムが使用中です"),
         20,
         {QStringLiteral("通信ポートは他のプロ"), QStringLiteral("グラムが使用中です")}},
        {"a run wider than the room between words starts a line and the words go on after it",
         QStringLiteral("ファイル 「/var/lock/LCK..ttyUSB0」 が あります"),
         20,
         {QStringLiteral("ファイル"), QStringLiteral("「/var/lock/LCK..tty"),
          QStringLiteral("USB0」 が あります")}},
        {"the text's own lines, an indent kept",
         QStringLiteral("一行目\n\n　　字下げ の 行"),
         20,
         {QStringLiteral("一行目"), QString(), QStringLiteral("　　字下げ の 行")}},
        {"spaces that end a line: kept where they fit, else dropped",
         QStringLiteral("ご使用になれません。　　　\n使用できません。　"),
         20,
         {QStringLiteral("ご使用になれません。"), QStringLiteral("使用できません。　")}},
        {"several spaces at a break all dropped",
         QStringLiteral("在庫数 が　 不足 しています"),
         12,
         {QStringLiteral("在庫数 が"), QStringLiteral("不足"), QStringLiteral("しています")}},
        {"a character of two UTF-16 units is never cut",
         QStringLiteral("𠮷𠮷𠮷"),
         5,
         {QStringLiteral("𠮷𠮷"), QStringLiteral("𠮷")}},
        {"a room narrower than one character: one a line",
         QStringLiteral("あい"),
         1,
         {QStringLiteral("あ"), QStringLiteral("い")}},
        {"empty", QString(), 20, {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList lines = TextWrap::lines(c.text, c.room, cells);
        EXPECT_EQ(lines, c.lines);
        // Room 1 against あ (2 cells) shows that a single character may overflow, so only longer
        // lines are held to the room.
        for (const QString& line : lines)  // one character alone may be wider
            if (line.toUcs4().size() > 1) {
                EXPECT_LE(cells(line), c.room) << line.toStdString();
            }
    }
}

}  // namespace
