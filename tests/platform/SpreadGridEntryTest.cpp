// The user's way through a grid: Tab never sinks into it, a number cell never traps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"
#include "tests/platform/SpreadGridKeys.h"

namespace {

// A window with a text box before the grid and one after it, in that tab order. Boxes go to
// a log; beeps are counted.
class SpreadGridEntryTest : public ::testing::Test {
protected:
    // Sets the box log and the beep hook before anything else, so boxes and beeps from every later
    // step are caught. The signal connections come only after the window is shown and events are
    // processed, so nothing the grid emits while it first appears is recorded.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Each box is appended as one JSON object per line to a file inside the temporary
        // directory, and boxes() reads that file back.
        qputenv("ORV_MSGBOX_LOG", dir.filePath("boxes.jsonl").toUtf8());
        MsgBoxResetAnswers();
        // The hook is static and captures this, so TearDown must clear it before the fixture goes.
        // Each beep raises the count that the tests zero and compare.
        SpreadGrid::setBeepHook([this] { ++beeps; });
        // The layout is parented to window, so window owns the layout and, once they are added,
        // all three widgets; the raw pointers below are never deleted by hand.
        auto* lay = new QHBoxLayout(&window);
        before = new QLineEdit;
        grid = new SpreadGrid;
        after = new QLineEdit;
        // The widgets are created and added in this order, which gives the tab chain before, grid,
        // after that the Tab tests rely on.
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(grid),
                           static_cast<QWidget*>(after)})
            lay->addWidget(w);
        // Three columns and two rows: the Tab cases walk this 3 by 2 block, and the value tests
        // use column 2, row 1.
        grid->setMaxCols(3);
        grid->setMaxRows(2);
        window.resize(900, 300);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        // Each Advance argument is recorded in order. The Tab cases expect true when Tab leaves
        // past the last cell and false when Shift+Tab leaves before the first.
        QObject::connect(grid, &SpreadGrid::Advance, [this](bool f) { advances.append(f); });
        // Each Change is stored as a (column, row) pair. The value tests expect exactly one after
        // an accepted value and none after a refused one.
        QObject::connect(grid, &SpreadGrid::Change, [this](int c, int r) {
            changes.append({c, r});
        });
    }
    void TearDown() override {
        // The hook is cleared here because it captures this fixture. The log variable is removed
        // so that it no longer points into this fixture's temporary directory.
        SpreadGrid::setBeepHook(nullptr);
        qunsetenv("ORV_MSGBOX_LOG");
    }

    // The editor is a QLineEdit child that is visible only while a cell is being edited. A nullptr
    // here means no cell is open, which the tests use to check that Enter, Tab or a click left the
    // cell.
    QLineEdit* editor() const {
        for (QLineEdit* e : grid->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    // A key to the focused widget; `byHand` marks it as the keyboard's, else it comes as a
    // keystroke scan sends it.
    void key(int k, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier,
             bool byHand = true) {
        SpreadGridKeys::key(k, text, mods, byHand);
    }
    void type(const QString& text, bool byHand = true) { SpreadGridKeys::type(text, byHand); }
    void tab() { key(Qt::Key_Tab, QStringLiteral("\t")); }
    // Shift+Tab arrives as Key_Backtab with the Shift modifier and no text.
    void backtab() { key(Qt::Key_Backtab, QString(), Qt::ShiftModifier); }
    // With byHand false, a scan can end with an Enter of its own, sent the way its other keys are.
    void enter(bool byHand = true) {
        key(Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, byHand);
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    bool inGrid() const { return SpreadGrid::of(focus()) == grid; }

    // setCol and setRow choose what the setters after them apply to, and row -1 is the form every
    // column setup in these tests uses. Because the current column and row move, callers set the
    // active cell again afterwards.
    void numberColumn(int col, double min, double max, int places) {
        grid->setCol(col);
        grid->setRow(-1);
        grid->setCellType(CellTypeNumber);
        grid->setTypeNumberMin(min);
        grid->setTypeNumberMax(max);
        grid->setTypeNumberDecPlaces(places);
        grid->setTypeNumberShowSep(true);
    }
    // Value reads the cell that setCol and setRow choose, so calling this moves them. In a number
    // cell it comes back without separators: -1,234,567 typed reads as -1234567.
    QString value(int col, int row) {
        grid->setCol(col);
        grid->setRow(row);
        return grid->Value();
    }
    // Reads the log back as one object per non-empty line. A missing file means no box has shown
    // yet and gives an empty list. The log only grows during a test, so callers compare sizes
    // before and after.
    QList<QJsonObject> boxes() const {
        QFile f(dir.filePath("boxes.jsonl"));
        QList<QJsonObject> out;
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.isEmpty()) out.append(QJsonDocument::fromJson(l).object());
        return out;
    }

    // Declared first, so it is built before window and destroyed after it. SetUp asserts that it
    // is valid before using its path.
    QTemporaryDir dir;
    QWidget window;
    QLineEdit *before = nullptr, *after = nullptr;
    SpreadGrid* grid = nullptr;
    // Raised by the beep hook for each key the grid refuses; each case sets it back to zero before
    // typing.
    int beeps = 0;
    QList<bool> advances;
    QList<QPair<int, int>> changes;
};

// Each case sets the row count and the active cell, may open an editor by typing, then presses Tab
// or Shift+Tab. It checks where focus lands, which Advance signals fired and where the active cell
// went.
TEST_F(SpreadGridEntryTest, TabWalksTheCellsAndLeavesAtTheEdges) {
    enum Where { Before, Grid, After };
    struct Case {
        const char* what;
        int rows, col, row;
        bool forward, editing;
        Where lands;
        int newCol, newRow;
        QList<bool> advanced;
    };
    // For example, at column 3, row 1 Tab wraps to column 1, row 2. At column 3, row 2, the last
    // cell, focus goes on to after, Advance(true) fires once, and the active cell stays at 3, 2.
    const QList<Case> cases = {
        {"empty grid, Tab", 0, 1, 1, true, false, After, 0, 0, {}},
        {"empty grid, Shift+Tab", 0, 1, 1, false, false, Before, 0, 0, {}},
        {"middle cell, Tab", 2, 2, 1, true, false, Grid, 3, 1, {}},
        {"row end, Tab wraps", 2, 3, 1, true, false, Grid, 1, 2, {}},
        {"row start, Shift+Tab wraps", 2, 1, 2, false, false, Grid, 3, 1, {}},
        {"last cell, Tab", 2, 3, 2, true, false, After, 3, 2, {true}},
        {"first cell, Shift+Tab", 2, 1, 1, false, false, Before, 1, 1, {false}},
        {"last cell being edited, Tab", 2, 3, 2, true, true, After, 3, 2, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        advances.clear();
        // Zero rows makes the grid empty. Those cases skip the active-cell check below because
        // there is no cell to check.
        grid->setMaxRows(c.rows);
        grid->SetActiveCell(c.col, c.row);
        grid->setFocus();
        QApplication::processEvents();
        // Typing x opens the editor, so the last case checks that Tab commits x before focus
        // leaves.
        if (c.editing) {
            type(QStringLiteral("x"));
            ASSERT_NE(editor(), nullptr);
        }
        c.forward ? tab() : backtab();
        const QWidget* expected = c.lands == Before  ? static_cast<QWidget*>(before)
                                  : c.lands == After ? static_cast<QWidget*>(after)
                                                     : static_cast<QWidget*>(grid);
        EXPECT_EQ(focus(), expected) << (focus() ? focus()->metaObject()->className() : "none");
        EXPECT_EQ(advances, c.advanced);
        if (c.rows > 0) {
            EXPECT_EQ(grid->ActiveCol(), c.newCol);
            EXPECT_EQ(grid->ActiveRow(), c.newRow);
        }
        if (c.editing) {
            EXPECT_EQ(grid->GetText(c.col, c.row), QStringLiteral("x")) << "Tab ends the edit";
            EXPECT_EQ(editor(), nullptr);
        }
    }
}

// An empty grid in the tab chain: Tab goes in and straight on, and back again.
TEST_F(SpreadGridEntryTest, AnEmptyGridPassesTabOnBothWays) {
    // With no rows the grid still takes focus from Tab, and the next Tab moves on. So each
    // direction takes two presses to cross it.
    grid->setMaxRows(0);
    before->setFocus();
    tab();
    EXPECT_EQ(focus(), grid);
    tab();
    EXPECT_EQ(focus(), after);
    backtab();
    EXPECT_EQ(focus(), grid);
    backtab();
    EXPECT_EQ(focus(), before);
}

// A form that answers Advance with a new entry row keeps the user in the grid.
TEST_F(SpreadGridEntryTest, AnAdvanceThatOpensANewRowKeepsTheFocus) {
    // This handler is connected after the fixture's own Advance handler, so advances still records
    // the call. Adding a row and moving to its first cell from inside the handler is what keeps
    // focus in the grid: Tab from 3, 2 ends at 1, 3.
    QObject::connect(grid, &SpreadGrid::Advance, [this](bool forward) {
        if (!forward) return;
        grid->setMaxRows(grid->MaxRows() + 1);
        grid->SetActiveCell(1, grid->MaxRows());
    });
    grid->SetActiveCell(3, 2);
    grid->setFocus();
    tab();
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(grid->ActiveRow(), 3);
    EXPECT_EQ(grid->ActiveCol(), 1);
}

// Each case types its keys by hand into a cell holding 12. It then checks what the editor kept,
// how many keys beeped, and the stored value after Enter.
TEST_F(SpreadGridEntryTest, TypedKeysBeyondTheRangeAreRefused) {
    struct Case {
        const char* what;
        double min, max;
        int places;
        const char* typed;
        const char* kept;  // what the editor holds after typing
        int beeps;
        const char* value;  // the cell's value after Enter
    };
    // With a range of -9,999,999 to 9,999,999 and no decimals, typing 123456789 keeps 1234567 with
    // two beeps, one each for the eighth and ninth digits. Typing 12.5 drops only the point and
    // gives 125.
    const QList<Case> cases = {
        {"the eighth digit", -9999999, 9999999, 0, "12345678", "1234567", 1, "1234567"},
        {"the eighth digit, negative", -9999999, 9999999, 0, "-99999999", "-9999999", 1,
         "-9999999"},
        {"digits after a refused one", -9999999, 9999999, 0, "123456789", "1234567", 2, "1234567"},
        {"a point without decimals", -9999999, 9999999, 0, "12.5", "125", 1, "125"},
        {"a third decimal", 0, 99999.99, 2, "123.456", "123.45", 1, "123.45"},
        {"whole digits before the point", 0, 99999.99, 2, "123456", "12345", 1, "12345"},
        {"a sign without negatives", 0, 99999.99, 2, "-5", "5", 1, "5"},
        {"within the range", -9999999, 9999999, 0, "-1,234,567", "-1,234,567", 0, "-1234567"},
        // a character beyond the basic plane is one key the cell refuses, first or later
        {"𠮷 after a digit", -9999999, 9999999, 0, "5𠮷", "5", 1, "5"},
        {"𠮷 before a digit", -9999999, 9999999, 0, "𠮷5", "5", 1, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        numberColumn(2, c.min, c.max, c.places);
        // The typed keys replace this 12 rather than add to it, as every kept value shows.
        grid->SetText(2, 1, QStringLiteral("12"));
        grid->SetActiveCell(2, 1);
        grid->setFocus();
        beeps = 0;
        changes.clear();
        type(QString::fromUtf8(c.typed));
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->text(), QString::fromUtf8(c.kept));
        EXPECT_EQ(beeps, c.beeps);
        enter();
        EXPECT_EQ(editor(), nullptr) << "Enter always leaves the cell";
        EXPECT_EQ(value(2, 1), QString::fromLatin1(c.value));
        EXPECT_EQ(changes.size(), 1);
    }
    // Keys refused by hand only beep; not one of these cases shows a box.
    EXPECT_TRUE(boxes().isEmpty());

    // The same refusal holds when Tab ends the edit: 76543210 keeps 7654321, and the active cell
    // still moves on to column 3.
    numberColumn(2, -9999999, 9999999, 0);
    grid->SetActiveCell(2, 1);
    type(QStringLiteral("76543210"));
    tab();
    EXPECT_EQ(value(2, 1), QStringLiteral("7654321"));
    EXPECT_EQ(grid->ActiveCol(), 3) << "Tab leaves it too";
}

// A value out of range that does not come key by key from the keyboard: a scan's keys, a
// paste left by Enter or by a click on another cell. The box names the range; the cell keeps
// its value.
TEST_F(SpreadGridEntryTest, AnOutOfRangeValueFromAScanOrAPasteGetsABox) {
    numberColumn(2, -9999999, 9999999, 0);
    // A scan sends its keys and its Enter marked as not typed by hand.
    const auto scan = [this] {
        type(QStringLiteral("12345678"), false);
        enter(false);
    };
    // Typing 1 opens the editor, and the paste adds eight nines after it. The result, 199999999,
    // is past the maximum of 9,999,999.
    const auto pasteThenEnter = [this] {
        QApplication::clipboard()->setText(QStringLiteral("99999999"));
        type(QStringLiteral("1"));
        key(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        ASSERT_EQ(editor()->text(), QStringLiteral("199999999"));
        enter();
    };
    // The paste replaces the editor's whole text with a value below the minimum. A press and
    // release at the centre of row 2, column 1 then ends the edit without Enter.
    const auto pasteThenClick = [this] {
        QApplication::clipboard()->setText(QStringLiteral("-12,345,678"));
        type(QStringLiteral("5"));
        editor()->selectAll();
        key(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        const QPoint p = grid->visualRect(grid->model()->index(1, 0)).center();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, grid->viewport()->mapToGlobal(p), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &e);
        }
        QApplication::processEvents();
    };
    const QList<QPair<const char*, std::function<void()>>> roads = {
        {"a keystroke scan", scan},
        {"a paste, then Enter", pasteThenEnter},
        {"a paste, then a click elsewhere", pasteThenClick},
    };
    // Each road adds one box to the log, so the expected size counts up across the loop.
    int count = 0;
    for (const auto& [what, road] : roads) {
        SCOPED_TRACE(what);
        // Stored as 0000012 and read back as 12, the value that each refused road must leave in
        // place.
        grid->SetText(2, 1, QStringLiteral("0000012"));
        grid->SetActiveCell(2, 1);
        grid->setFocus();
        beeps = 0;
        changes.clear();
        road();
        EXPECT_EQ(editor(), nullptr) << "the cell is left";
        EXPECT_EQ(value(2, 1), QStringLiteral("12")) << "and keeps its old value";
        EXPECT_TRUE(changes.isEmpty());
        EXPECT_EQ(beeps, 0) << "nothing was refused key by key";
        const QList<QJsonObject> log = boxes();
        ASSERT_EQ(log.size(), ++count);
        EXPECT_EQ(log.last()["icon"].toString(), "exclamation");
        EXPECT_TRUE(
            log.last()["text"].toString().contains(QStringLiteral("-9,999,999 ～ 9,999,999")))
            << log.last()["text"].toString().toStdString();
    }
    // Only the last road clicks; its refused value still lets the click make row 2 active.
    EXPECT_EQ(grid->ActiveRow(), 2) << "the click still moved on";
}

// A value handed over at once, by a scan or a paste, goes in as it came or is refused whole:
// the 入力エラー box, and the cell keeps its value. Never cut, rounded or shifted (a scanned
// 2.5 once became 25, a pasted one 3).
TEST_F(SpreadGridEntryTest, AScannedOrPastedValueIsTakenWholeOrRefusedWhole) {
    // A column setup, paired with the value the cell holds before each input.
    struct Kind {
        const char* what;
        std::function<void()> setUp;
        const char* old;  // the cell's value before
    };
    const QList<Kind> kinds = {
        {"whole, from -9,999,999", [this] { numberColumn(2, -9999999, 9999999, 0); }, "12"},
        {"whole, from 0", [this] { numberColumn(2, 0, 9999999, 0); }, "12"},
        {"two places", [this] { numberColumn(2, 0, 99999.99, 2); }, "1.5"},
        {"six characters",
         [this] {
             grid->setCol(2);
             grid->setRow(-1);
             grid->setCellType(CellTypeEdit);
             grid->setTypeMaxEditLen(6);
         },
         "OLD"},
        {"six bytes",
         [this] {
             grid->setCol(2);
             grid->setRow(-1);
             grid->setCellType(CellTypeEdit);
             grid->setTypeMaxEditLenBytes(6);
         },
         "OLD"},
        {"a date",
         [this] {
             grid->setCol(2);
             grid->setRow(-1);
             grid->setCellType(CellTypeDate);
         },
         "20260105"},
    };
    struct Case {
        int kind;
        const char* what;
        const char* input;
        // kind indexes kinds; value is what Value must read back after an accepted input.
        const char* value;           // nullptr: refused
        const char* says = nullptr;  // what the refusal's box ends with
    };
    // The two endings a refusal's text may have: one for a decimal in a whole-number column, one
    // for any other refused number. Cases with says left null check only the box's title.
    const char* wholeOnly =
        "小数は入力できません。\r\n\r\n-9,999,999 ～ 9,999,999 の整数を入力して下さい。";
    const char* range = "\r\n\r\n-9,999,999 ～ 9,999,999 の数値を入力して下さい。";
    // In kind 0, 1,234 is taken as 1234 and 7.0 as 7, but 2.5 is refused whole. In kind 3 the
    // six-character limit takes ABCDE𠮷, since 𠮷 counts as one character, and refuses ABCDEF𠮷.
    const QList<Case> cases = {
        {0, "fits", "25", "25"},
        {0, "separators", "1,234", "1234"},
        {0, "a decimal in a whole cell", "2.5", nullptr, wholeOnly},
        {0, "a decimal beyond the range", "12345678.5", nullptr, wholeOnly},
        {0, "too many digits", "12345678", nullptr, range},
        {0, "not a number", "12a", nullptr, range},
        {0, "a zero decimal", "7.0", "7"},
        {1, "a sign without negatives", "-5", nullptr},
        {1, "fits", "9999999", "9999999"},
        {2, "fits", "1.25", "1.25"},
        {2, "a third decimal", "1.255", nullptr},
        {3, "fits", "ABCDEF", "ABCDEF"},
        {3, "too long", "ABCDEFG", nullptr},
        // a character beyond the basic plane counts once, and is never dropped
        {3, "six with 𠮷", "ABCDE𠮷", "ABCDE𠮷"},
        {3, "seven with 𠮷", "ABCDEF𠮷", nullptr},
        {4, "fits", "あいう", "あいう"},
        {4, "too long", "あいうえ", nullptr},
        {4, "𠮷, which has no bytes to count", "あ𠮷", nullptr},
        {5, "fits", "2026/12/13", "20261213"},
        {5, "no such day", "2026/13/01", nullptr},
    };
    const auto scan = [this](const QString& input) {
        type(input, false);
        enter(false);
    };
    // The paste opens the editor directly, so no key is typed before it. selectAll makes the paste
    // replace whatever text the editor opened with.
    const auto paste = [this](const QString& input) {
        QApplication::clipboard()->setText(input);
        grid->QAbstractItemView::edit(grid->currentIndex());
        QApplication::processEvents();
        ASSERT_NE(editor(), nullptr);
        editor()->selectAll();
        key(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        ASSERT_EQ(editor()->text(), input) << "the editor takes the paste whole";
        enter();
    };
    const QList<QPair<const char*, std::function<void(const QString&)>>> roads = {
        {"scanned", scan}, {"pasted", paste}};
    // Every case runs both ways, and each expects no beep, because neither a scan nor a paste is
    // refused key by key.
    for (const auto& [road, enterValue] : roads) {
        for (const Case& c : cases) {
            const Kind& k = kinds[c.kind];
            SCOPED_TRACE(std::string(road) + ", " + k.what + ": " + c.what);
            k.setUp();
            grid->SetText(2, 1, QString::fromUtf8(k.old));
            // The old value is read back through Value rather than taken from k.old, because Value
            // may give it in another form, as 0000012 reads as 12.
            const QString old = value(2, 1);
            grid->SetActiveCell(2, 1);
            grid->setFocus();
            changes.clear();
            beeps = 0;
            // The log keeps growing over both loops, so each case compares against the count it
            // had before.
            const qsizetype boxesBefore = boxes().size();
            enterValue(QString::fromUtf8(c.input));
            EXPECT_EQ(editor(), nullptr) << "the cell is left";
            EXPECT_EQ(beeps, 0);
            const QList<QJsonObject> log = boxes();
            if (c.value) {
                EXPECT_EQ(value(2, 1), QString::fromUtf8(c.value));
                EXPECT_EQ(changes.size(), 1);
                EXPECT_EQ(log.size(), boxesBefore);
            } else {
                EXPECT_EQ(value(2, 1), old) << "the cell keeps its value";
                EXPECT_TRUE(changes.isEmpty());
                ASSERT_EQ(log.size(), boxesBefore + 1);
                EXPECT_EQ(log.last()["title"].toString(), QStringLiteral("入力エラー"));
                if (c.says) {
                    EXPECT_TRUE(log.last()["text"].toString().endsWith(QString::fromUtf8(c.says)))
                        << log.last()["text"].toString().toStdString();
                }
            }
        }
    }
}

// A scanned key that a form's own filter refuses spoils the scan: it is refused whole, where
// the same key typed by hand is only dropped.
TEST_F(SpreadGridEntryTest, AScanAFormsFilterRefusesIsRefusedWhole) {
    // A direct connection lets the handler change the key by reference before the grid acts on it;
    // turning '.' into 0 refuses the point.
    QObject::connect(
        grid, &SpreadGrid::KeyPress, grid,
        [](int& k) {
            if (k == '.') k = 0;
        },
        Qt::DirectConnection);
    // Typed by hand, the point is only dropped: 100.0001 becomes 1000001 and .5 becomes 5.
    // Scanned, each value is refused whole, the cell keeps OLD, and each input shows one box, two
    // in all.
    for (const bool byHand : {true, false}) {
        SCOPED_TRACE(byHand ? "typed" : "scanned");
        grid->SetText(2, 1, QStringLiteral("OLD"));
        grid->SetActiveCell(2, 1);
        grid->setFocus();
        for (const char* input : {"100.0001", ".5"}) {
            type(QString::fromLatin1(input), byHand);
            enter(byHand);
            EXPECT_EQ(editor(), nullptr);
            EXPECT_EQ(value(2, 1), byHand ? QString::fromLatin1(input).remove('.') : "OLD");
            // Resets the value and the active cell, so each input starts from the same cell
            // holding OLD.
            grid->SetText(2, 1, QStringLiteral("OLD"));
            grid->SetActiveCell(2, 1);
        }
        EXPECT_EQ(boxes().size(), byHand ? 0 : 2);
    }
}

// A refused scan key with no Enter of its own does not spoil what the user then types by hand.
TEST_F(SpreadGridEntryTest, ARefusedScanKeyDoesNotSpoilAValueTypedAfterIt) {
    QObject::connect(
        grid, &SpreadGrid::KeyPress, grid,
        [](int& k) {
            if (k == '.') k = 0;
        },
        Qt::DirectConnection);
    // With the empty prefix the refused point is the very first key. With 7 it arrives after the
    // scan has already opened an editor.
    for (const char* before : {"", "7"}) {  // the refused key first, or inside an open editor
        SCOPED_TRACE(before);
        grid->SetText(2, 1, QStringLiteral("OLD"));
        grid->SetActiveCell(2, 1);
        grid->setFocus();
        // The scan's keys come without an Enter, then 5 and Enter follow by hand. The result is
        // the prefix plus 5, that is 5 or 75, and no box shows.
        type(QString::fromLatin1(before) + QLatin1Char('.'), false);
        type(QStringLiteral("5"), true);
        enter(true);
        EXPECT_EQ(editor(), nullptr);
        EXPECT_EQ(value(2, 1), QString::fromLatin1(before) + QLatin1Char('5'));
    }
    EXPECT_TRUE(boxes().isEmpty());
}

// The width of a design character comes from the design font, not from the font the cells
// are shown in.
TEST_F(SpreadGridEntryTest, ColumnsAreMeasuredInTheDesignFont) {
    // designCharWidth must equal the design font's average character width, measured on the grid.
    const QFont design = grid->DesignFont();
    EXPECT_EQ(design.family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(design.pointSize(), 9);
    const double unit = QFontMetricsF(design, grid).averageCharWidth();
    EXPECT_DOUBLE_EQ(grid->designCharWidth(), unit);
    EXPECT_NEAR(unit, 5.6, 0.5) << "a character about half the height of a 12 px letter";
    // 10 design characters become qRound(10 * unit) pixels. Column 0 is the row-number column,
    // which is measured in the same unit.
    grid->setColWidth(1, 10);
    grid->setColWidth(0, 5.25);
    const int col = grid->columnWidth(0), header = grid->verticalHeader()->width();
    EXPECT_EQ(col, qRound(10 * unit));

    // A shown font more than a pixel wider per character must change neither the column's width
    // nor the header's.
    QFont shown(QStringLiteral("DejaVu Sans"), 14);
    grid->setFont(shown);
    QApplication::processEvents();
    ASSERT_GT(QFontMetricsF(shown).averageCharWidth(), unit + 1);
    EXPECT_EQ(grid->columnWidth(0), col) << "the shown font leaves the widths";
    EXPECT_EQ(grid->verticalHeader()->width(), header);
    grid->setColWidth(2, 4);
    EXPECT_EQ(grid->columnWidth(1), qRound(4 * unit));

    // Only a new design font changes the pixels: at 18 points the same 10 characters make a wider
    // column, while ColWidth still reports 10.
    QFont wide = design;
    wide.setPointSize(18);
    grid->setDesignFont(wide);
    EXPECT_GT(grid->columnWidth(0), col) << "a form's own design font";
    EXPECT_EQ(grid->ColWidth(1), 10);
}

}  // namespace

namespace {

// A grid wider than its place, scrolled to its end: the first column shown starts whole
// (a wide text column cut at its left would show as a blank sliver), and the last one ends
// in view.
TEST_F(SpreadGridEntryTest, ScrolledToItsEndTheFirstColumnShownIsWhole) {
    // The six columns together are wider than the fixed width, which is the first two columns plus
    // 60 px, so a horizontal scroll bar appears.
    grid->setMaxCols(6);
    grid->setColWidth(1, 14.5);
    grid->setColWidth(2, 32);
    for (int c = 3; c <= 6; ++c) grid->setColWidth(c, 9.5);
    grid->setFixedWidth(grid->columnWidth(1) + grid->columnWidth(2) + 60);
    grid->SetText(2, 1, QStringLiteral("株式会社テスト"));
    QApplication::processEvents();
    QScrollBar* bar = grid->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Every scroll value is tried, and at each one the leftmost column shown starts at x 0, so
    // scrolling moves by whole columns.
    for (int v = 0; v <= bar->maximum(); ++v) {
        SCOPED_TRACE(v);
        bar->setValue(v);
        QApplication::processEvents();
        const int first = grid->columnAt(0);
        EXPECT_EQ(grid->columnViewportPosition(first), 0);
    }
    const int last = grid->columnViewportPosition(5) + grid->columnWidth(5);
    EXPECT_LE(last, grid->viewport()->width()) << "the last column ends in view";
    // A taller grid lays out its viewport again, and the first column shown must still start at 0.
    grid->resize(grid->width(), grid->height() + 20);
    QApplication::processEvents();
    EXPECT_EQ(grid->columnViewportPosition(grid->columnAt(0)), 0) << "also after a resize";
}

// The row-number column keeps the width set, and widens while a row number would not fit.
TEST_F(SpreadGridEntryTest, RowNumbersAreNeverCut) {
    // 5.25 design characters set the row-number column. 200000 rows need more than the text
    // 200000's width, so the header widens, and at 3 rows it returns to exactly the width set.
    grid->setColWidth(0, 5.25);
    QApplication::processEvents();
    const int set = grid->verticalHeader()->width();
    EXPECT_EQ(set, qRound(5.25 * grid->designCharWidth()));
    const QFontMetrics fm(grid->verticalHeader()->font());
    grid->setMaxRows(200000);
    QApplication::processEvents();
    EXPECT_GT(grid->verticalHeader()->width(), fm.horizontalAdvance(QStringLiteral("200000")));
    grid->setMaxRows(3);
    QApplication::processEvents();
    EXPECT_EQ(grid->verticalHeader()->width(), set);
}

}  // namespace
