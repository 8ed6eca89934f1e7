/*
 * Tests the key filters, the key code read from a Qt key press, the KeyFilter installed on line
 * edits, DateChk and CsvLineJoin. Each filter is swept over every short value and checked against
 * an exact set of accepted codes built with range and unite. The widget tests send key and
 * input-method events to line edits and read back the text the box kept. The DateChk cases run on
 * a shown fixture form, and TestEnvironment's message box log records the one box each failing
 * check shows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <set>

#include "common/Check_Csv.h"
#include "common/KeyFilter.h"
#include "platform/OrvError.h"
#include "tests/common/CommonTestSupport.h"
#include "tests/platform/PtyPair.h"
#include "tests/QtPrinters.h"

namespace {

// Inclusive at both ends: range('0', '9') gives the ten digits.
std::set<int> range(int from, int to) {
    std::set<int> s;
    for (int c = from; c <= to; ++c) s.insert(c);
    return s;
}

// Duplicates collapse in the union, so overlapping sets such as letters and the extra codes do no
// harm.
std::set<int> unite(std::initializer_list<std::set<int>> sets) {
    std::set<int> all;
    for (const auto& s : sets) all.insert(s.begin(), s.end());
    return all;
}

// One filter and the exact codes it must return unchanged; every code outside accepted must come
// back as 0.
struct FilterCase {
    const char* name;
    short (*filter)(short&);
    std::set<int> accepted;
};

TEST(KeyFilterTest, EachFilterLetsThroughExactlyItsSet) {
    const std::set<int> letters = unite({range('a', 'z'), range('A', 'Z')});
    const std::set<int> digits = range('0', '9');
    // The small codes are what the next test shows KeyAsciiOf giving: 3 for Ctrl+C, 8 for
    // Backspace, 13 for Return, 22 for Ctrl+V and 24 for Ctrl+X. KeyChkNum passes only 3, 8 and 13
    // of them.
    const FilterCase cases[] = {
        {"KeyChkBarCode", KeyChkBarCode,
         unite({letters, digits, {'*', '-', '?', 3, 8, 13, 22, 24}})},
        {"KeyChkCode", KeyChkCode, unite({letters, digits, {'-', 3, 8, 13, 22, 24}})},
        {"KeyChkNum", KeyChkNum, unite({digits, {3, 8, 13}})},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is an int because a short counter would wrap at 32767 and the loop would
        // never end; all 65536 values are tried, so a negative or wide code that slips through
        // also fails.
        for (int code = -32768; code <= 32767; ++code) {
            short key = static_cast<short>(code);
            const short result = c.filter(key);
            const bool accepted = c.accepted.count(code) > 0;
            ASSERT_EQ(result, accepted ? code : 0) << "code " << code;
            // The key is passed by reference and must end equal to the result, so a refused key is
            // also cleared to 0 in place.
            ASSERT_EQ(key, result) << "code " << code;
        }
    }
}

TEST(KeyFilterTest, KeyCodesOfQtKeyPresses) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        short code;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", 'a'},
        {Qt::Key_Asterisk, Qt::NoModifier, "*", '*'},
        {Qt::Key_V, Qt::ControlModifier, QString(), 22},
        {Qt::Key_C, Qt::ControlModifier, "\x03", 3},
        {Qt::Key_X, Qt::ControlModifier, QString(), 24},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
        {Qt::Key_Return, Qt::NoModifier, "\r", 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
        {Qt::Key_Up, Qt::NoModifier, QString(), 0},
        {Qt::Key_Delete, Qt::NoModifier, QString(), 0},
        // they move the focus or close the window: no filter sees them
        {Qt::Key_Tab, Qt::NoModifier, "\t", 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, "\t", 0},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 0},
        {Qt::Key_I, Qt::ControlModifier, "\t", 9},  // Ctrl+I types a tab character
        {0, Qt::NoModifier, QStringLiteral("あ"), static_cast<short>(0x3042)},
    };
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.text);
        EXPECT_EQ(KeyAsciiOf(&event), c.code) << c.text.toStdString();
    }
}

// Sends the press straight to the widget, so the installed filter sees it without the box being
// shown or focused.
void type(QWidget* box, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(box, &press);
}

TEST(KeyFilterTest, InstalledFilterKeepsRefusedKeysOutOfTheBox) {
    QLineEdit num;
    QLineEdit code;
    KeyFilter::install(&num, KeyChkNum);
    KeyFilter::install(&code, KeyChkCode);
    // Each character goes to both boxes with key 0, so only its text decides. Kana and space are
    // refused by both filters, and the letter and '-' only by the number filter.
    for (const QString& c : {QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("-"),
                             QStringLiteral("2"), QStringLiteral("あ"), QStringLiteral(" ")}) {
        type(&num, 0, Qt::NoModifier, c);
        type(&code, 0, Qt::NoModifier, c);
    }
    EXPECT_EQ(num.text(), QStringLiteral("12"));
    EXPECT_EQ(code.text(), QStringLiteral("1a-2"));
    // Backspace's code 8 is on KeyChkNum's list, so it is not refused and deletes the last digit:
    // "12" becomes "1".
    type(&num, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(num.text(), QStringLiteral("1"));

    // Paste passes the code filter whole, unfiltered, and never reaches a number box.
    QApplication::clipboard()->setText(QStringLiteral("x*9"));
    type(&num, Qt::Key_V, Qt::ControlModifier, QString());
    type(&code, Qt::Key_V, Qt::ControlModifier, QString());
    EXPECT_EQ(num.text(), QStringLiteral("1"));
    // The pasted "x*9" arrives whole even though '*' alone is refused by KeyChkCode.
    EXPECT_EQ(code.text(), QStringLiteral("1a-2x*9"));
}

TEST(KeyFilterTest, TextFromAnInputMethodPassesOnlyWhenEveryCharacterWould) {
    QLineEdit num;
    QLineEdit code;
    KeyFilter::install(&num, KeyChkNum);
    KeyFilter::install(&code, KeyChkCode);
    // A composing preedit comes first and then a commit, as an input method sends them; the filter
    // judges the committed string as one unit.
    auto commit = [](QLineEdit& box, const QString& text) {
        QInputMethodEvent composing(QStringLiteral("あ"), {});
        QApplication::sendEvent(&box, &composing);
        QInputMethodEvent done;
        done.setCommitString(text);
        QApplication::sendEvent(&box, &done);
    };
    commit(num, QStringLiteral("１２"));  // full-width digits are no digits here
    commit(num, QStringLiteral("12"));
    commit(code, QStringLiteral("あいう"));
    commit(code, QStringLiteral("A-1"));
    // The space and the kana fail, so the whole commit is dropped, including the 'B' that would
    // pass alone; the code box stays "A-1".
    commit(code, QStringLiteral("B あ"));
    EXPECT_EQ(num.text(), QStringLiteral("12"));
    EXPECT_EQ(code.text(), QStringLiteral("A-1"));
}

// One DateChk call: the three texts put in, the expected return, the texts afterwards, the exact
// text of the one box shown, and the box that must get the focus.
struct DateCase {
    const char* y;
    const char* m;
    const char* d;
    bool valid;
    const char* yAfter;
    const char* mAfter;
    const char* dAfter;
    QString fault;  // "" when valid
    int focus;      // 0 year, 1 month, 2 day
};

// The box texts are compared exactly, including the trailing full-width spaces.
const QString kNoYear = QStringLiteral("「年」 を入力して下さい。　　　");
const QString kNoMonth = QStringLiteral("「月」 を入力して下さい。　　　");
const QString kNoDay = QStringLiteral("「日」 を入力して下さい。　　　");
const QString kBadMonth = QStringLiteral("「月」 が 正しく入力されていません。　　　");
const QString kBadDay = QStringLiteral("「日」 が 正しく入力されていません。　　　");
// The text for a date that passes the field checks but does not exist. The padded box texts are
// inserted with slashes, as in noSuchDate("2005/02/29").
QString noSuchDate(const char* ymd) {
    return QStringLiteral(
               "存在しない 「日付」 です。　( %1 )　　　\r\n\r\n正しい 「日付」 を入力して下さい。")
        .arg(QLatin1String(ymd));
}

// A shown, active form holding the three date boxes and a fourth box that takes the focus before
// each check, so a move of focus to the faulty box can be seen.
class DateChkTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&form);
        for (auto*& box : boxes) {
            box = new QLineEdit(&form);
            layout->addWidget(box);
        }
        other = new QLineEdit(&form);
        layout->addWidget(other);
        form.show();
        QApplication::setActiveWindow(&form);
    }
    // Declared first so the box log is redirected before the form or any box exists.
    TestEnvironment env;
    QWidget form;
    QLineEdit* boxes[3] = {};
    QLineEdit* other = nullptr;
};

TEST_F(DateChkTest, ChecksInOrderPadsTheBoxesAndReportsTheFirstFault) {
    // The traced order is as follows. An empty year is reported first, even next to a bad month. A
    // non-empty month and day are zero-padded to two digits and the year to four ("5" becomes
    // "0005"). Padding does not run after an empty or non-numeric box ("1a" stays). Decimals round
    // (1.6 gives 02). A year of "abc", "12345" or "0000" is caught only as a date that does not
    // exist.
    const DateCase cases[] = {
        {"2004", "2", "29", true, "2004", "02", "29", {}, 0},
        {"2005", "2", "29", false, "2005", "02", "29", noSuchDate("2005/02/29"), 2},
        {"2000", "2", "29", true, "2000", "02", "29", {}, 0},
        {"1900", "2", "29", false, "1900", "02", "29", noSuchDate("1900/02/29"), 2},
        {"9999", "12", "31", true, "9999", "12", "31", {}, 0},
        {"", "13", "", false, "", "13", "", kNoYear, 0},
        {"", "", "", false, "", "", "", kNoYear, 0},
        {"2005", "", "1", false, "2005", "", "1", kNoMonth, 1},
        {"2005", "1", "", false, "2005", "1", "", kNoDay, 2},
        {"2005", "13", "1", false, "2005", "13", "01", kBadMonth, 1},
        {"2005", "0", "1", false, "2005", "00", "01", kBadMonth, 1},
        {"5", "1", "32", false, "0005", "01", "32", kBadDay, 2},
        {"2005", "1", "0", false, "2005", "01", "00", kBadDay, 2},
        {"2005", "4", "31", false, "2005", "04", "31", noSuchDate("2005/04/31"), 2},
        {"2005", "004", "0030", true, "2005", "04", "30", {}, 0},
        {"12345", "1", "1", false, "12345", "01", "01", noSuchDate("12345/01/01"), 2},
        {"abc", "1", "1", false, "abc", "01", "01", noSuchDate("abc/01/01"), 2},
        {"2005", "1a", "1", false, "2005", "1a", "01", kBadMonth, 1},
        {"0", "1", "1", false, "0000", "01", "01", noSuchDate("0000/01/01"), 2},
        {"2005", "1.6", "1.4", true, "2005", "02", "01", {}, 0},  // numbers are rounded
        {"2005", "-5", "1", false, "2005", "-05", "01", kBadMonth, 1},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(std::string(c.y) + "/" + c.m + "/" + c.d);
        // Removing the log before each case makes env.boxes() return only this case's box.
        QFile::remove(env.logPath());
        boxes[0]->setText(QString::fromLatin1(c.y));
        boxes[1]->setText(QString::fromLatin1(c.m));
        boxes[2]->setText(QString::fromLatin1(c.d));
        other->setFocus();
        // A valid date must leave the form disabled as the caller left it, while a fault
        // re-enables it, as the checks below show.
        form.setEnabled(false);  // the caller's lock

        EXPECT_EQ(DateChk(boxes[0], boxes[1], boxes[2], &form), c.valid);

        EXPECT_EQ(boxes[0]->text(), QString::fromLatin1(c.yAfter));
        EXPECT_EQ(boxes[1]->text(), QString::fromLatin1(c.mAfter));
        EXPECT_EQ(boxes[2]->text(), QString::fromLatin1(c.dAfter));
        const auto shown = env.boxes();
        if (c.valid) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_FALSE(form.isEnabled());  // nothing else changed
            continue;
        }
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0]["title"].toString(), QStringLiteral("日付エラー"));
        EXPECT_EQ(shown[0]["icon"].toString(), QStringLiteral("critical"));
        EXPECT_EQ(shown[0]["text"].toString(), c.fault);
        EXPECT_TRUE(form.isEnabled());
        // The focus column: 0 year, 1 month, 2 day. Dates that do not exist always send the focus
        // to the day box.
        EXPECT_EQ(QApplication::focusWidget(), boxes[c.focus]);
    }
}

TEST_F(DateChkTest, FaultRestoresTheHourglass) {
    // With all three boxes empty the check fails on the year; a null overrideCursor() afterwards
    // means no override cursor is left set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EXPECT_FALSE(DateChk(boxes[0], boxes[1], boxes[2], &form));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CsvLineJoinTest, EveryFieldIsFollowedByAComma) {
    const QStringList fields{"a", "b", "c"};
    QString line = QStringLiteral("old");
    short count = 3;
    // The old text "old" is replaced, not appended to: the first count fields are written, each
    // followed by a comma.
    CsvLineJoin(line, fields, count);
    EXPECT_EQ(line, QStringLiteral("a,b,c,"));
    count = 2;
    CsvLineJoin(line, fields, count);
    EXPECT_EQ(line, QStringLiteral("a,b,"));
    // A count of 0 gives an empty string, not the previous "a,b,".
    count = 0;
    CsvLineJoin(line, fields, count);
    EXPECT_EQ(line, QString());
    short one = 1;
    // Fields are written as they are: the embedded comma and quotes are not escaped.
    CsvLineJoin(line, {QStringLiteral("x,\"y\"")}, one);  // no quoting
    EXPECT_EQ(line, QStringLiteral("x,\"y\","));
}

TEST(CsvLineJoinTest, CountBeyondTheFieldsIsASubscriptError) {
    QString line = QStringLiteral("kept");
    short count = 4;
    try {
        // A count past the three fields throws OrvError number 9, and line keeps "kept" because
        // nothing is written first.
        CsvLineJoin(line, {"a", "b", "c"}, count);
        FAIL() << "no error raised";
    } catch (const OrvError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(line, QStringLiteral("kept"));
}

}  // namespace
