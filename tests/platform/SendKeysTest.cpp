/*
 * Tests the key-text parser and the typing of keys into a window. ParseKeys turns text into a list
 * of KeyStroke values, or nullopt when any part is invalid, and one table checks it. The fixture
 * shows a window with two line edits and focuses the first. SendKeys posts the keystrokes, so the
 * tests wait with waitUntil until the event loop has delivered them, then read the boxes' text and
 * focus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/SendKeys.h"
#include "tests/QtPrinters.h"
#include "tests/platform/PtyPair.h"

namespace {

// The key code is the uppercased character's code unit and the text is the character as given: 'v'
// gives key 0x56 ('V') with text "v", while digits and signs keep their own code.
KeyStroke ch(char c) { return {QChar(c).toUpper().unicode(), QString(QChar(c))}; }
const KeyStroke kEnter{Qt::Key_Return, QStringLiteral("\r")};
const KeyStroke kTab{Qt::Key_Tab, QStringLiteral("\t")};
// The key code is the whole code point, not a surrogate half, and the text holds both UTF-16
// units.
const KeyStroke kKichi{0x20BB7, QStringLiteral("𠮷")};

struct ParseCase {
    const char* keys;
    // nullopt means the whole text is rejected, not just the bad part.
    std::optional<QList<KeyStroke>> strokes;
};

TEST(SendKeysTest, ParsesNamedKeysAndSingleCharacters) {
    const ParseCase cases[] = {
        {"{ENTER}", QList<KeyStroke>{kEnter}},
        {"{enter}", QList<KeyStroke>{kEnter}},
        {"{TAB}", QList<KeyStroke>{kTab}},
        {"{BS}", QList<KeyStroke>{{Qt::Key_Backspace, QStringLiteral("\b")}}},
        {"{UP}", QList<KeyStroke>{{Qt::Key_Up, QString()}}},
        {"{PGDN}", QList<KeyStroke>{{Qt::Key_PageDown, QString()}}},
        {"{F12}", QList<KeyStroke>{{Qt::Key_F12, QString()}}},
        {"{ESC}", QList<KeyStroke>{{Qt::Key_Escape, QStringLiteral("\x1b")}}},
        {"{v}", QList<KeyStroke>{ch('v')}},
        {"{7}", QList<KeyStroke>{ch('7')}},
        // the signs that are modifiers outside braces are plain characters inside them
        {"{+}", QList<KeyStroke>{ch('+')}},
        {"{^}", QList<KeyStroke>{ch('^')}},
        {"{%}", QList<KeyStroke>{ch('%')}},
        {"{~}", QList<KeyStroke>{ch('~')}},
        {"{(}", QList<KeyStroke>{ch('(')}},
        {"{{}", QList<KeyStroke>{ch('{')}},
        {"{}}", QList<KeyStroke>{ch('}')}},
        {"{\\}", QList<KeyStroke>{ch('\\')}},
        {"{\"}", QList<KeyStroke>{ch('"')}},
        {"{[}", QList<KeyStroke>{ch('[')}},
        {"{TAB}{TAB}{ENTER}", QList<KeyStroke>{kTab, kTab, kEnter}},
        {"{a}bc{ENTER}", QList<KeyStroke>{ch('a'), ch('b'), ch('c'), kEnter}},
        {"~", QList<KeyStroke>{kEnter}},
        // modifier prefixes and grouping are not honoured: dropped, never typed
        {"+{TAB}", QList<KeyStroke>{kTab}},
        {"^a", QList<KeyStroke>{ch('a')}},
        {"%(ab)", QList<KeyStroke>{ch('a'), ch('b')}},
        {"", QList<KeyStroke>{}},
        // not keystrokes: nothing is sent
        {"{}", std::nullopt},
        {"{FOO}", std::nullopt},
        {"{ENTER 2}", std::nullopt},
        {"{ENTER", std::nullopt},
        {"{", std::nullopt},
        {"a}", std::nullopt},
        {"{TAB}}", std::nullopt},
        // a character beyond the basic plane is one keystroke, between braces or not
        {"A𠮷B", QList<KeyStroke>{ch('A'), kKichi, ch('B')}},
        {"{𠮷}", QList<KeyStroke>{kKichi}},
        {"{𠮷𠮷}", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.keys);
        // SCOPED_TRACE names the failing key text in the report.
        EXPECT_EQ(ParseKeys(QString::fromUtf8(c.keys)), c.strokes);
    }
}

class SendKeysWindow : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        // Both the window's own activation and the application's active window are set, so the
        // line edit can really take focus.
        QApplication::setActiveWindow(&window);
        first->setFocus();
        // An ASSERT failing in SetUp stops the test before its body runs.
        ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }));
    }
    // The window parents the layout and both line edits, so they are deleted with it.
    QWidget window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
};

TEST_F(SendKeysWindow, TypesIntoTheFocusedBoxAndFollowsTheFocus) {
    // Trace: a and b go into the first box, BS erases b, then c gives "ac". TAB moves focus to the
    // second box, which gets "x+".
    ASSERT_TRUE(SendKeys(QStringLiteral("{a}{b}{BS}{c}{TAB}{x}{+}")));
    EXPECT_EQ(first->text(), QString());  // posted: nothing happens before the loop turns
    ASSERT_TRUE(waitUntil([&] { return second->text() == QStringLiteral("x+"); }));
    EXPECT_EQ(first->text(), QStringLiteral("ac"));
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(SendKeysWindow, TypesACharacterBeyondTheBasicPlaneWhole) {
    ASSERT_TRUE(SendKeys(QStringLiteral("{𠮷}A𠮷{ENTER}")));
    // ENTER adds no text to a QLineEdit, so the test waits for the queue to empty rather than for
    // a text.
    ASSERT_TRUE(waitUntil([&] { return !KeysPending(); }));
    EXPECT_EQ(first->text(), QStringLiteral("𠮷A𠮷"));
}

TEST_F(SendKeysWindow, InvalidTextSendsNothing) {
    EXPECT_FALSE(SendKeys(QStringLiteral("{a}{NOSUCHKEY}")));
    // Two turns of the loop give any posted event a chance to arrive. The valid "{a}" before the
    // bad key must not be typed either.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(first->text(), QString());
}

}  // namespace
