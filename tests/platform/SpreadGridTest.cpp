/*
 * Drives SpreadGrid the way a user and a program would, then checks what it shows, stores and
 * reports. The fixture shows a grid of five columns and three rows and appends every Change,
 * ButtonClicked, LeaveCell, Advance and Click it raises to lists. It then feeds the grid key,
 * mouse and input-method events, and tests compare those lists and the cells' text and values
 * afterwards. Cells are addressed from 1, with row 0 the caption row and row -1 a whole column,
 * while model indexes count from 0. Property setters act on whatever cell or block setCol, setRow,
 * setCol2 and setRow2 last chose, so each setter must follow its addressing calls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <memory>

#include "platform/SpreadGrid.h"
#include "platform/SpreadGridText.h"
#include "tests/platform/SpreadGridKeys.h"

namespace {

// A shown grid with counters for the events the forms handle.
class SpreadGridTest : public ::testing::Test {
protected:
    // Showing the grid and processing events before anything else gives the cells real on-screen
    // rectangles, which click(), the scroll checks and the caption click all need.
    void SetUp() override {
        grid = std::make_unique<SpreadGrid>();
        grid->resize(900, 400);
        // Five columns and three rows are what the tests count on: Tab from column 5 wraps, row 3
        // is the last row, and header section 3 is column 4.
        grid->setMaxCols(5);
        grid->setMaxRows(3);
        grid->show();
        QApplication::processEvents();
        // Each slot only records its arguments, and tests compare whole lists, so a single extra
        // or missing signal fails them.
        QObject::connect(grid.get(), &SpreadGrid::Change, [this](int c, int r) {
            changes.append({c, r});
        });
        QObject::connect(grid.get(), &SpreadGrid::ButtonClicked, [this](int c, int r, int down) {
            buttons.append({c, r, down});
        });
        QObject::connect(grid.get(), &SpreadGrid::LeaveCell,
                         [this](int c, int r, int nc, int nr, bool& cancel) {
                             leaves.append({c, r, nc, nr});
                             cancel = cancelMoves;
                         });
        // Records true for Tab past the last cell and false for Backtab before the first.
        QObject::connect(grid.get(), &SpreadGrid::Advance,
                         [this](bool forward) { advances.append(forward); });
        QObject::connect(grid.get(), &SpreadGrid::Click, [this](int c, int r) {
            clicks.append({c, r});
        });
    }

    // Column `col` of every row gets the kind that `setup` gives it (Row -1).
    void column(int col, const std::function<void(SpreadGrid&)>& setup) {
        // Row -1 addresses every row of the column, so what `setup` sets also reaches rows added
        // later; this addressing is still in place after the call.
        grid->setCol(col);
        grid->setRow(-1);
        setup(*grid);
    }

    // The in-place editor is whichever QLineEdit child is visible; nullptr means no edit is open,
    // which tests use to tell whether a key or an Enter opened or closed one.
    QLineEdit* editor() const {
        for (QLineEdit* e : grid->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }

    // A key to the open editor, else to the grid: as a keystroke scan sends it, or with
    // `byHand` as the keyboard does (sendEvent would clear that mark).
    void key(int k, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier,
             bool byHand = false) {
        // Once a first key has opened the editor, later keys must go to the editor and not the
        // grid, the same way keyboard focus would send them.
        QWidget* target = editor() ? static_cast<QWidget*>(editor()) : grid.get();
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        // The default here is false, where SpreadGridKeys defaults to true; tests pass true where
        // a key must arrive as if from the keyboard.
        if (byHand) {
            QSpontaneKeyEvent::mark(&press);
            qApp->notify(target, &press);
        } else {
            QApplication::sendEvent(target, &press);
        }
        QApplication::processEvents();
    }
    void type(const QString& text, bool byHand = false) {
        // Each UTF-16 unit becomes one key with code 0 and the character as its text, so a
        // surrogate pair would arrive as two keys; all the text typed through this helper is in
        // the basic plane.
        for (QChar c : text) key(0, QString(c), Qt::NoModifier, byHand);
    }
    void enter(bool byHand = false) {
        key(Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, byHand);
    }

    void click(int col, int row) {
        // A row and column counted from 1 map to model index (row - 1, col - 1); the cell's centre
        // must be on screen for the events to land on it.
        const QPoint p = grid->visualRect(grid->model()->index(row - 1, col - 1)).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, grid->viewport()->mapToGlobal(p),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Press and release go to the viewport, where an item view takes its mouse events, and
        // processEvents lets any queued reaction run before the test looks.
        QApplication::sendEvent(grid->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, grid->viewport()->mapToGlobal(p),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &release);
        QApplication::processEvents();
    }

    // GetText gives the text as shown, such as an amount's "1,234", while Value gives the stored
    // form, "1234".
    QString cell(int col, int row) const { return grid->GetText(col, row); }
    QString value(int col, int row) {
        // setCol and setRow move the addressed cell, so any property setter called after value()
        // acts on this cell; the round-trip loop relies on that for setValue.
        grid->setCol(col);
        grid->setRow(row);
        return grid->Value();
    }

    std::unique_ptr<SpreadGrid> grid;
    QList<QPair<int, int>> changes, clicks;
    QList<QList<int>> buttons, leaves;
    QList<bool> advances;
    bool cancelMoves = false;
};

// Row 0 holds the captions, and header section 2 is caption 3 because sections count from 0.
TEST_F(SpreadGridTest, CountsAndCaptionRow) {
    EXPECT_EQ(grid->MaxCols(), 5);
    EXPECT_EQ(grid->MaxRows(), 3);
    grid->setRow(0);
    for (int c = 1; c <= grid->MaxCols(); ++c) {
        grid->setCol(c);
        grid->setText(QStringLiteral("見出し%1").arg(c));
    }
    EXPECT_EQ(cell(3, 0), QStringLiteral("見出し3"));
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("見出し3"));

    grid->SetText(2, 3, QStringLiteral("x"));
    // Cutting the grid to 2 rows and growing it back to 4 leaves row 3 empty: the old text of (2,
    // 3) is not kept aside.
    grid->setMaxRows(2);
    grid->setMaxRows(4);
    EXPECT_EQ(grid->MaxRows(), 4);
    EXPECT_EQ(cell(2, 3), QString()) << "rows cut by a smaller count come back empty";
    // With zero rows the captions remain, reads past the end give an empty string, and writes are
    // dropped without growing the grid.
    grid->setMaxRows(0);
    EXPECT_EQ(grid->MaxRows(), 0);
    EXPECT_EQ(cell(1, 1), QString()) << "reading past the last row gives nothing";
    grid->SetText(1, 1, QStringLiteral("lost"));  // writing past it is ignored
    EXPECT_EQ(grid->MaxRows(), 0);
    EXPECT_EQ(cell(3, 0), QStringLiteral("見出し3")) << "captions outlive the rows";
}

// `written` goes in through SetText; `text` is what GetText should show and `value` what Value
// should store.
struct RoundTrip {
    const char* what;
    std::function<void(SpreadGrid&)> kind;
    QString written, text, value;
};

TEST_F(SpreadGridTest, TextAndValueByCellKind) {
    // The range is fourteen nines either way; the cases with fifteen or more digits expect the
    // marker text on screen while Value keeps every digit.
    const auto amount = [](SpreadGrid& g) {
        g.setCellType(CellTypeNumber);
        g.setTypeNumberShowSep(true);
        g.setTypeNumberMin(-99999999999999.0);
        g.setTypeNumberMax(99999999999999.0);
    };
    const auto twoPlaces = [](SpreadGrid& g) {
        g.setCellType(CellTypeNumber);
        g.setTypeNumberDecPlaces(2);
    };
    const auto date = [](SpreadGrid& g) { g.setCellType(CellTypeDate); };
    const auto time = [](SpreadGrid& g) { g.setCellType(CellTypeTime); };
    const auto check = [](SpreadGrid& g) { g.setCellType(CellTypeCheckBox); };
    const auto text = [](SpreadGrid& g) { g.setCellType(CellTypeEdit); };
    // Rounding goes half away from zero on the decimal digits: 12.5 gives 13, -0.5 gives -1, and
    // 1.005 with two places gives 1.01. Dates are stored as yyyyMMdd and times as HHmmss, shown
    // with slashes and colons. Check boxes read "True" and "-1" as ticked and an empty string as
    // unticked.
    const QList<RoundTrip> cases = {
        {"text", text, "商品 A-1", "商品 A-1", "商品 A-1"},
        {"stored seven digits", amount, "0001234", "1,234", "1234"},
        {"formatted amount", amount, "1,234,000", "1,234,000", "1234000"},
        {"negative amount", amount, "-1234567", "-1,234,567", "-1234567"},
        {"largest amount", amount, "99999999999999", "99,999,999,999,999", "99999999999999"},
        {"fifteen digits", amount, "100000000000000", "（桁落ち）", "100000000000000"},
        {"past a double's digits", amount, "1989999996010000002", "（桁落ち）",
         "1989999996010000002"},
        {"negative past them", amount, "-12345678901234567", "（桁落ち）", "-12345678901234567"},
        {"zero", amount, "0", "0", "0"},
        {"rounded to whole", amount, "12.5", "13", "13"},
        {"negative half", amount, "-0.5", "-1", "-1"},
        {"not a number", amount, "abc", "", ""},
        {"empty number", amount, "", "", ""},
        {"two places", twoPlaces, "12.5", "12.50", "12.5"},
        {"two places rounded", twoPlaces, "1.005", "1.01", "1.01"},
        {"two places negative", twoPlaces, "-0.125", "-0.13", "-0.13"},
        {"date with slashes", date, "2005/04/01", "2005/04/01", "20050401"},
        {"stored date", date, "20050401", "2005/04/01", "20050401"},
        {"no such day", date, "2005/02/30", "", ""},
        {"time", time, "09:05:03", "09:05:03", "090503"},
        {"stored time", time, "090503", "09:05:03", "090503"},
        {"no such time", time, "24:00:00", "", ""},
        {"tick", check, "1", "1", "1"},
        {"True", check, "True", "1", "1"},
        {"-1", check, "-1", "1", "1"},
        {"untick", check, "0", "0", "0"},
        {"False", check, "False", "0", "0"},
        {"empty check", check, "", "0", "0"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the grid and growing it back clears row 1 between cases, because a cut row
        // comes back empty; column(2, …) then applies this case's kind.
        grid->setMaxRows(0);
        grid->setMaxRows(1);
        column(2, c.kind);
        grid->SetText(2, 1, c.written);
        EXPECT_EQ(cell(2, 1), c.text);
        // value() leaves (2, 1) addressed, which is the cell that setValue writes next.
        EXPECT_EQ(value(2, 1), c.value);
        // A value written back reads the same.
        grid->setValue(c.value);
        EXPECT_EQ(cell(2, 1), c.text);
    }
    EXPECT_TRUE(changes.isEmpty()) << "program writes never raise Change";
}

// A check box that was never written to reads "0" in both its value and its text.
TEST_F(SpreadGridTest, UntouchedCheckBoxReadsUnticked) {
    column(4, [](SpreadGrid& g) { g.setCellType(CellTypeCheckBox); });
    EXPECT_EQ(value(4, 2), QStringLiteral("0"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("0"));
}

TEST_F(SpreadGridTest, TextLimitCountsCp932BytesAndNeverSplitsACharacter) {
    // Column 2 is limited to six bytes; column 3 is limited to three characters.
    column(2, [](SpreadGrid& g) { g.setTypeMaxEditLenBytes(6); });
    column(3, [](SpreadGrid& g) { g.setTypeMaxEditLen(3); });
    // "あいうえ" is eight bytes, so the limit keeps the first three two-byte characters.
    const QList<QPair<QString, QString>> bytes = {
        {QStringLiteral("あいうえ"), QStringLiteral("あいう")},
        {QStringLiteral("aあいう"), QStringLiteral("aあい")},   // the next one would need 7
        {QStringLiteral("ｱｲｳｴｵｶｷ"), QStringLiteral("ｱｲｳｴｵｶ")},  // half-width kana: one byte
        {QStringLiteral("abcdef"), QStringLiteral("abcdef")},
    };
    for (const auto& [in, out] : bytes) {
        grid->SetText(2, 1, in);
        EXPECT_EQ(cell(2, 1), out) << in.toStdString();
    }
    grid->SetText(3, 1, QStringLiteral("あいうえ"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("あいう")) << "a character limit counts characters";
    // 𠮷 takes two UTF-16 units, yet the count goes by code points, so this text is three
    // characters.
    grid->SetText(3, 1, QStringLiteral("あい𠮷"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("あい𠮷")) << "a surrogate pair is one character";

    // The user types past the limit: the editor keeps what fits.
    grid->SetActiveCell(2, 2);
    // Typed by hand, "あいう" fills the six bytes, and the final "a" is refused in the editor itself
    // rather than on Enter.
    type(QStringLiteral("あいうa"), true);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("あいう"));
    enter();
    EXPECT_EQ(cell(2, 2), QStringLiteral("あいう"));
    // There is one Change, for the cell the user edited; none of the SetText calls raised one.
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{2, 2}}));

    // Japanese text arrives from the input method in one piece.
    grid->SetActiveCell(2, 3);
    // The commit string arrives as one event and is cut the same way, to the six bytes of "かきく".
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("かきくけこ"));
    QApplication::sendEvent(grid.get(), &ime);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("かきく"));
    enter();
    EXPECT_EQ(cell(2, 3), QStringLiteral("かきく"));
}

// A column whose limit binds only typing (a unit another program stored longer) keeps what the
// program writes whole, in bytes or characters and after its limit changes; typing still stops
// at the limit, and an edit is taken once the text is back within it.
TEST_F(SpreadGridTest, ALimitOnTypingOnlyKeepsWrittenTextWhole) {
    // Columns 2 and 3 limit typing only; column 4 has the same six-character limit without that
    // rule, for contrast.
    column(2, [](SpreadGrid& g) { g.setTypeMaxEditLenBytes(6); });
    grid->setColLimitsTypingOnly(2);
    column(3, [](SpreadGrid& g) { g.setTypeMaxEditLen(6); });
    grid->setColLimitsTypingOnly(3);
    column(4, [](SpreadGrid& g) { g.setTypeMaxEditLen(6); });
    // Eight characters, which is past the six-character limit and past six bytes.
    const QString eight = QStringLiteral("ケース入り大箱箱");
    for (const QString& text :
         {QStringLiteral("カートン"), QStringLiteral("ケース入り箱"), eight}) {
        grid->SetText(2, 1, text);
        grid->SetText(3, 1, text);
        EXPECT_EQ(cell(2, 1), text);
        EXPECT_EQ(cell(3, 1), text);
    }
    grid->SetText(4, 1, eight);
    EXPECT_EQ(cell(4, 1), QStringLiteral("ケース入り大")) << "other columns still cut";
    // Lowering the limit through row -1 leaves the column's typing-only rule in place.
    column(2, [](SpreadGrid& g) { g.setTypeMaxEditLenBytes(4); });
    grid->SetText(2, 1, eight);
    EXPECT_EQ(cell(2, 1), eight) << "a new limit keeps the column's rule";

    grid->SetActiveCell(2, 2);
    // Column 2 now allows four bytes, so typing keeps only "あい".
    type(QStringLiteral("あいうa"), true);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("あい")) << "typing keeps the limit";
    enter();
    EXPECT_EQ(cell(2, 2), QStringLiteral("あい"));

    // Nothing can be added to the long text; shortened within the limit it is taken.
    grid->SetActiveCell(3, 1);
    // F2 opens the editor on the stored eight characters; end(false) puts the cursor after them
    // without selecting anything.
    key(Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    editor()->end(false);
    // At eight characters against a limit of six, the extra "a" is refused.
    type(QStringLiteral("a"), true);
    EXPECT_EQ(editor()->text(), eight);
    // Two Backspaces bring the text down to six characters, which is within the limit, so Enter
    // takes it and raises Change.
    key(Qt::Key_Backspace, QStringLiteral("\b"), Qt::NoModifier, true);
    key(Qt::Key_Backspace, QStringLiteral("\b"), Qt::NoModifier, true);
    enter(true);
    EXPECT_EQ(cell(3, 1), QStringLiteral("ケース入り大"));
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{2, 2}, {3, 1}}));
}

TEST(SpreadGridCellTest, ByteCountsAgreeWithTheCodePage) {
    QStringEncoder cp932("windows-31j");
    // ASSERT stops the test if no such encoder is available, instead of comparing against nothing.
    ASSERT_TRUE(cp932.isValid());
    const QString sample = QStringLiteral("aZ09 -*?\\~あア亜ｱﾟ①Ⅱ㈱ー－～　、。「」éü¥€😀");
    for (qsizetype i = 0; i < sample.size(); ++i) {
        // A surrogate pair is taken as one character, and `i` then skips its low half.
        const qsizetype n = sample[i].isHighSurrogate() ? 2 : 1;
        const QString c = sample.mid(i, n);
        // lengthOf with true counts bytes; the encoder's output size for each character is the
        // reference.
        EXPECT_EQ(SpreadGridCell::lengthOf(c, true), QByteArray(cp932.encode(c)).size())
            << c.toStdString();
        i += n - 1;
    }
}

TEST_F(SpreadGridTest, ShorterLimitCutsOnlyWhatIsWrittenAfterIt) {
    // The whole column gets 56 bytes, then cell (2, 1) alone gets 10 bytes.
    column(2, [](SpreadGrid& g) { g.setTypeMaxEditLenBytes(56); });
    grid->SetText(2, 1, QStringLiteral("全角の長い商品名です"));  // 20 bytes
    grid->setCol(2);
    grid->setRow(1);
    // Because row 1 is addressed, the new limit belongs to that one cell.
    grid->setTypeMaxEditLenBytes(10);
    EXPECT_EQ(cell(2, 1), QStringLiteral("全角の長い商品名です"))
        << "a new limit alone cuts nothing";
    // Rewriting the same text applies the new limit: ten bytes hold five full-width characters.
    grid->SetText(2, 1, grid->GetText(2, 1));
    EXPECT_EQ(cell(2, 1), QStringLiteral("全角の長い"));
    EXPECT_EQ(grid->TypeMaxEditLen(), 10);
    EXPECT_TRUE(grid->TypeMaxEditLenInBytes());
    grid->setRow(2);
    EXPECT_EQ(grid->TypeMaxEditLen(), 56) << "the other rows keep the column's limit";
}

TEST_F(SpreadGridTest, NumberCellRefusesInputOutsideItsRange) {
    column(3, [](SpreadGrid& g) {
        g.setCellType(CellTypeNumber);
        g.setTypeNumberMin(-9999999);
        g.setTypeNumberMax(9999999);
        g.setTypeNumberShowSep(true);
    });
    // ORV_MSGBOX_LOG points message boxes at a log file in a temporary directory, and the file
    // existing afterwards is the sign that a box was raised; the variable is unset right after the
    // Enter that raises it.
    QTemporaryDir boxes;
    qputenv("ORV_MSGBOX_LOG", boxes.filePath("boxes.jsonl").toUtf8());
    grid->SetText(3, 1, QStringLiteral("0000012"));
    grid->SetActiveCell(3, 1);
    // Eight digits exceed 9,999,999, so Enter is refused: the editor closes and the stored 12
    // stays.
    type(QStringLiteral("12345678"));
    enter();
    qunsetenv("ORV_MSGBOX_LOG");
    EXPECT_EQ(editor(), nullptr) << "out of range: a box, and the edit is dropped";
    EXPECT_TRUE(QFile::exists(boxes.filePath("boxes.jsonl")));
    EXPECT_EQ(value(3, 1), QStringLiteral("12"));
    EXPECT_TRUE(changes.isEmpty());
    // A new key opens a fresh edit, and Escape closes it without storing anything.
    type(QStringLiteral("5"));
    key(Qt::Key_Escape);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(value(3, 1), QStringLiteral("12"));
    EXPECT_TRUE(changes.isEmpty()) << "Escape drops the edit";

    // The lower bound itself is accepted and shown with separators.
    type(QStringLiteral("-9999999"));
    enter();
    EXPECT_EQ(cell(3, 1), QStringLiteral("-9,999,999"));
    EXPECT_EQ(changes.size(), 1);

    // Only the 1 and the 2 reach the cell, which gives 12 again.
    type(QStringLiteral("1a2"), true);  // letters typed never reach a number cell
    enter();
    EXPECT_EQ(value(3, 1), QStringLiteral("12"));
}

TEST_F(SpreadGridTest, OnlyTheUsersOwnEditsRaiseChange) {
    column(3, [](SpreadGrid& g) { g.setCellType(CellTypeNumber); });
    grid->SetText(3, 1, QStringLiteral("0000012"));
    grid->setCol(3);
    grid->setRow(1);
    // setValue, growing the rows and moving the active cell are all program actions, and none of
    // them raises Change.
    grid->setValue(QStringLiteral("15"));
    grid->setMaxRows(5);
    grid->SetActiveCell(3, 1);
    EXPECT_TRUE(changes.isEmpty());

    type(QStringLiteral("15"));  // the same number typed again is still an edit
    enter();
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{3, 1}}));
    EXPECT_EQ(grid->ActiveRow(), 1) << "Enter ends the edit where it is";

    // F2 followed by Enter with nothing typed is not an edit, so the count stays at one.
    key(Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    enter();  // opened and left without typing
    EXPECT_EQ(changes.size(), 1);

    type(QStringLiteral("4"));
    // Typing a character and then erasing it leaves the cell empty, and that still counts as the
    // user's edit.
    key(Qt::Key_Backspace, QStringLiteral("\b"));
    enter();  // emptied by the user: an edit too
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(value(3, 1), QString());
}

TEST_F(SpreadGridTest, ChangeComesBeforeLeaveCellWhenAnEditIsLeftByMouse) {
    // Both slots are connected after the fixture's slots, and `order` records which signal came
    // first.
    QStringList order;
    QObject::connect(grid.get(), &SpreadGrid::Change, [&](int, int) { order << "change"; });
    QObject::connect(grid.get(), &SpreadGrid::LeaveCell,
                     [&](int, int, int, int, bool&) { order << "leave"; });
    grid->SetActiveCell(1, 1);
    type(QStringLiteral("abc"));
    // The click lands on (2, 3) while "abc" is still in the editor: the text is stored and Change
    // fires, then LeaveCell fires for the move.
    click(2, 3);
    EXPECT_EQ(cell(1, 1), QStringLiteral("abc"));
    EXPECT_EQ(order, (QStringList{"change", "leave"}));
    EXPECT_EQ(leaves.last(), (QList<int>{1, 1, 2, 3}));
    EXPECT_EQ(grid->ActiveCol(), 2);
    EXPECT_EQ(grid->ActiveRow(), 3);
}

TEST_F(SpreadGridTest, CheckBoxToggledByTheUser) {
    column(4, [](SpreadGrid& g) { g.setCellType(CellTypeCheckBox); });
    // A program write ticks the box without raising Change.
    grid->SetText(4, 1, QStringLiteral("1"));
    EXPECT_TRUE(changes.isEmpty());

    // A click toggles a check box at once: ButtonClicked carries the new state, 0 here, and Change
    // follows.
    click(4, 1);
    EXPECT_EQ(value(4, 1), QStringLiteral("0"));
    EXPECT_EQ(buttons, (QList<QList<int>>{{4, 1, 0}}));
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{4, 1}}));

    // Space on the active box ticks it again, raising ButtonClicked with 1 and a second Change.
    key(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(value(4, 1), QStringLiteral("1"));
    EXPECT_EQ(buttons.last(), (QList<int>{4, 1, 1}));
    EXPECT_EQ(editor(), nullptr) << "a check box has no text editor";

    grid->setCol(4);
    grid->setRow(2);
    // Only (4, 2) is locked; the grid stays protected until setProtect(false), as the next test
    // shows, so the click changes nothing.
    grid->setLock(true);
    click(4, 2);
    EXPECT_EQ(value(4, 2), QStringLiteral("0")) << "a locked box does not toggle";
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(SpreadGridTest, LockedCellsRefuseEditsAndColumnLocksReachNewRows) {
    // The lock is set on the whole column while it has three rows; row 4 is added afterwards and
    // still gets the lock.
    column(1, [](SpreadGrid& g) { g.setLock(true); });
    grid->SetText(1, 1, QStringLiteral("CODE1"));
    grid->setMaxRows(4);
    int keys = 0;
    // KeyPress fires even for a key that the locked cell refuses.
    QObject::connect(grid.get(), &SpreadGrid::KeyPress, [&](int&) { ++keys; });
    grid->SetActiveCell(1, 4);
    type(QStringLiteral("x"));
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(keys, 1) << "the key is still reported";
    EXPECT_EQ(cell(1, 4), QString());

    grid->setCol(1);
    grid->setRow(4);
    EXPECT_TRUE(grid->Lock());
    // A cell's own setting overrides the column's lock.
    grid->setLock(false);  // one cell unlocked in a locked column
    type(QStringLiteral("x"));
    enter();
    EXPECT_EQ(cell(1, 4), QStringLiteral("x"));

    // With protection off, every lock is ignored.
    grid->setProtect(false);
    grid->SetActiveCell(1, 1);
    type(QStringLiteral("y"));
    enter();
    EXPECT_EQ(cell(1, 1), QStringLiteral("y")) << "locks count only while protected";
}

TEST_F(SpreadGridTest, InsertAndDeleteRowsMoveWholeRowsWithHiddenColumns) {
    grid->setCol(5);
    // Column 5 is hidden, but its values still move with their rows.
    grid->setColHidden(true);
    for (int r = 1; r <= 3; ++r) {
        grid->SetText(1, r, QStringLiteral("row%1").arg(r));
        grid->SetText(5, r, QString::number(r));
    }
    grid->setCol(1);
    grid->setRow(2);
    grid->setBackColor(QColor(255, 255, 0));
    EXPECT_EQ(cell(5, 2), QStringLiteral("2")) << "a hidden column keeps its values";

    grid->setMaxRows(4);
    grid->setRow(1);
    // ActionInsertRow at row 1 shifts rows 1 to 3 down within the existing four rows, so the count
    // stays 4 and row 1 comes out empty.
    grid->setAction(ActionInsertRow);
    EXPECT_EQ(grid->MaxRows(), 4);
    EXPECT_EQ(cell(1, 1), QString());
    EXPECT_EQ(cell(5, 1), QString());
    for (int r = 2; r <= 4; ++r) {
        EXPECT_EQ(cell(1, r), QStringLiteral("row%1").arg(r - 1));
        EXPECT_EQ(cell(5, r), QString::number(r - 1));
    }
    grid->setCol(1);
    grid->setRow(3);
    EXPECT_EQ(grid->BackColor(), QColor(255, 255, 0)) << "colours move with their rows";

    grid->setRow(2);
    // Deleting row 2 moves rows 3 and 4 up and empties row 4; lowering the count is a separate
    // step.
    grid->setAction(ActionDeleteRow);
    EXPECT_EQ(grid->MaxRows(), 4) << "the row count stays; the caller lowers it";
    EXPECT_EQ(cell(5, 2), QStringLiteral("2"));
    EXPECT_EQ(cell(5, 3), QStringLiteral("3"));
    EXPECT_EQ(cell(5, 4), QString());
    grid->setMaxRows(3);
    EXPECT_EQ(cell(1, 3), QStringLiteral("row3"));
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SpreadGridTest, TheHighlightFollowsTheActiveCellAfterARowIsInsertedOnTop) {
    // After a row is inserted above the active cell, moving to (4, 1) must leave exactly one
    // selected index, model (0, 3), with no highlight left behind on the shifted rows.
    grid->SetActiveCell(1, 1);
    grid->setMaxRows(grid->MaxRows() + 1);
    grid->setRow(1);
    grid->setAction(ActionInsertRow);
    grid->SetActiveCell(4, 1);
    const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first(), grid->model()->index(0, 3));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 3));
}

TEST_F(SpreadGridTest, DeletingTheActiveRowKeepsThePosition) {
    grid->setMaxRows(5);
    for (int r = 1; r <= 5; ++r) grid->SetText(1, r, QString::number(r));
    // Active row 3 of five is deleted and the count lowered: the same row number now holds what
    // was row 4.
    grid->SetActiveCell(2, 3);
    grid->setRow(grid->ActiveRow());
    grid->setAction(ActionDeleteRow);
    grid->setMaxRows(grid->MaxRows() - 1);
    EXPECT_EQ(grid->ActiveRow(), 3);
    EXPECT_EQ(cell(1, grid->ActiveRow()), QStringLiteral("4"));
    // Deleting row 4 of four and lowering the count would leave the active row past the end, so it
    // moves to the new last row, 3.
    grid->SetActiveCell(2, 4);
    grid->setRow(4);
    grid->setAction(ActionDeleteRow);
    grid->setMaxRows(grid->MaxRows() - 1);
    EXPECT_EQ(grid->ActiveRow(), 3) << "the last row gone: the new last row is active";
    EXPECT_TRUE(leaves.isEmpty()) << "moves made by the program raise no LeaveCell";
}

TEST_F(SpreadGridTest, SortsByThreeKeysNumbersAsNumbersTextsAsText) {
    // There are six rows: rows 1 to 5 are sorted, and row 6 stays where it is.
    grid->setMaxRows(6);
    column(3, [](SpreadGrid& g) {
        g.setCellType(CellTypeNumber);
        g.setTypeNumberShowSep(true);
    });
    struct Row {
        const char *code, *name, *stock;
    };
    const Row rows[] = {{"B2", "ねじ", "9"},      {"a1", "ボルト", "100"}, {"B1", "ナット", "10"},
                        {"C1", "ワッシャ", "10"}, {"A2", "座金", ""},      {"", "entry", ""}};
    for (int r = 1; r <= 6; ++r) {
        grid->SetText(1, r, QString::fromUtf8(rows[r - 1].code));
        grid->SetText(2, r, QString::fromUtf8(rows[r - 1].name));
        grid->SetText(3, r, QString::fromUtf8(rows[r - 1].stock));
        grid->SetText(5, r, QString::number(r));
    }
    grid->setCol(3);
    grid->setRow(4);
    // Red and bold go on (3, 4), the row with code C1.
    grid->setForeColor(QColor(255, 0, 0));
    grid->setFontBold(true);

    // Stock descending, then code ascending; the entry row (6) is outside the block.
    grid->setCol(1);
    // The block is columns 1 to MaxCols and rows 1 to 5; there are up to three keys, each with a
    // column and an order.
    grid->setCol2(grid->MaxCols());
    grid->setRow(1);
    grid->setRow2(5);
    grid->setSortBy(SortByRow);
    grid->setSortKey(1, 3);
    grid->setSortKeyOrder(1, SortKeyOrderDescending);
    grid->setSortKey(2, 1);
    grid->setSortKeyOrder(2, SortKeyOrderAscending);
    grid->setSortKey(3, 2);
    grid->setSortKeyOrder(3, SortKeyOrderAscending);
    grid->setAction(ActionSort);
    // Stock is a number column, so 100 comes before 10, which comes before 9; the two 10s are tied
    // and go to key 2, where "B1" sorts before "C1".
    QStringList codes;
    for (int r = 1; r <= 6; ++r) codes << cell(1, r);
    EXPECT_EQ(codes, (QStringList{"a1", "B1", "C1", "B2", "A2", ""}))
        << "100 > 10 > 9 as numbers; equal stocks by code; the empty stock last";
    EXPECT_EQ(cell(5, 2), QStringLiteral("3")) << "every column of the block moves";
    EXPECT_EQ(cell(2, 6), QStringLiteral("entry"));
    // C1 sits in row 3 after the sort, and its colour and bold came with it.
    grid->setCol(3);
    grid->setRow(3);
    EXPECT_EQ(grid->ForeColor(), QColor(255, 0, 0)) << "colour and bold go with the row";
    EXPECT_TRUE(grid->FontBold());

    // Codes ascending as text: "10" sorts before "9" in a text column.
    grid->SetText(4, 1, QStringLiteral("9"));
    grid->SetText(4, 2, QStringLiteral("10"));
    // The arguments are the block's column, row, last column and last row, then the key columns
    // and their orders; column 4 has no number kind, so "10" sorts before "9".
    grid->Sort(1, 1, grid->MaxCols(), 2, {4}, {SortKeyOrderAscending});
    EXPECT_EQ(cell(4, 1), QStringLiteral("10"));
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SpreadGridTest, FillsTenThousandRowsWithRedrawOffAndShowsThemAll) {
    // Counts the Paint events that reach the viewport without stopping any of them.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    grid->viewport()->installEventFilter(&counter);
    grid->setMaxCols(17);
    // setReDraw(false) turns widget updates off, which the next line checks through
    // updatesEnabled.
    grid->setReDraw(false);
    EXPECT_FALSE(grid->updatesEnabled());
    grid->setMaxRows(10000);
    for (int r = 1; r <= 10000; ++r) {
        for (int c = 1; c <= 17; ++c) grid->SetText(c, r, QString::number(r * 100 + c));
        // Events are processed every 2500 rows so that anything queued by the writes runs while
        // redraw is off; the counter shows that none of it painted.
        if (r % 2500 == 0) QApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 0) << "nothing is painted while redraw is off";
    // Turning redraw back on must enable updates on both the grid and its viewport.
    grid->setReDraw(true);
    EXPECT_TRUE(grid->updatesEnabled());
    EXPECT_TRUE(grid->viewport()->updatesEnabled());
    QApplication::processEvents();
    EXPECT_EQ(grid->MaxRows(), 10000);
    // Row 10000, column 17: 10000 × 100 + 17.
    EXPECT_EQ(cell(17, 10000), QStringLiteral("1000017"));
    // Activating the last row must scroll it into view; intersects allows the row to be only
    // partly visible.
    grid->SetActiveCell(1, 10000);
    QApplication::processEvents();
    EXPECT_TRUE(
        grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(9999, 0))))
        << "the last row can be scrolled into view";
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
}

TEST_F(SpreadGridTest, KeyPressCanRefuseOrReplaceATypedKey) {
    // KeyPress gets the key code by reference: setting it to 0 refuses the key, and any other
    // value replaces it. 'a' (97) becomes 65, which is 'A'.
    QObject::connect(grid.get(), &SpreadGrid::KeyPress, [](int& k) {
        if (k == '*') k = 0;
        if (k >= 'a' && k <= 'z') k -= 32;
    });
    grid->SetActiveCell(1, 1);
    // A refused first key does not open the editor.
    type(QStringLiteral("*"), true);
    EXPECT_EQ(editor(), nullptr);
    type(QStringLiteral("ab*c"), true);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("ABC"));
    enter(true);
    EXPECT_EQ(cell(1, 1), QStringLiteral("ABC"));
}

TEST_F(SpreadGridTest, InputMethodTextGoesThroughKeyPressToo) {
    QObject::connect(grid.get(), &SpreadGrid::KeyPress, [](int& k) {
        if (k > 127) k = 0;  // a code filter that takes half-width characters only
    });
    grid->SetActiveCell(1, 1);
    QInputMethodEvent ime;
    // Ａ is a full-width letter and あ is a kana, both above 127, so only b and C pass.
    ime.setCommitString(QStringLiteral("ＡbあC"));
    QApplication::sendEvent(grid.get(), &ime);
    QApplication::processEvents();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("bC"));
    enter();
    EXPECT_EQ(cell(1, 1), QStringLiteral("bC"));
}

TEST_F(SpreadGridTest, EnterIsReportedAndCanBeTakenAway) {
    int enters = 0;
    bool refuse = true;
    QObject::connect(grid.get(), &SpreadGrid::KeyPress, [&](int& k) {
        // 13 is Enter's code; every other key passes untouched.
        if (k != 13) return;
        ++enters;
        if (refuse) k = 0;
    });
    // EditEnterActionDown makes an accepted Enter also move down a row.
    grid->setEditEnterAction(EditEnterActionDown);
    grid->SetActiveCell(1, 1);
    // With no edit open and the Enter refused, the active row stays 1.
    enter();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(grid->ActiveRow(), 1) << "a refused Enter does nothing";
    refuse = false;
    type(QStringLiteral("q"));
    enter();
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(cell(1, 1), QStringLiteral("q"));
    EXPECT_EQ(grid->ActiveRow(), 2);
}

TEST_F(SpreadGridTest, TabWalksTheVisibleCellsAndAdvancesPastTheLast) {
    grid->setMaxRows(2);
    grid->setCol(3);
    grid->setColWidth(3, 0);  // width 0 hides
    EXPECT_TRUE(grid->ColHidden());
    grid->SetActiveCell(2, 1);
    // Tab from column 2 skips hidden column 3.
    key(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(grid->ActiveCol(), 4);
    grid->SetActiveCell(5, 1);
    // Tab from the last column wraps to column 1 of the next row.
    key(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(grid->ActiveCol(), 1);
    EXPECT_EQ(grid->ActiveRow(), 2);
    grid->SetActiveCell(5, 2);
    type(QStringLiteral("z"));
    // Tab in the last cell of the last row stores the edit, stays on that cell and raises
    // Advance(true).
    key(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(cell(5, 2), QStringLiteral("z")) << "Tab ends the edit";
    EXPECT_EQ(advances, (QList<bool>{true}));
    EXPECT_EQ(grid->ActiveCol(), 5);
    grid->SetActiveCell(1, 1);
    // Backtab from the first cell raises Advance(false).
    key(Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    EXPECT_EQ(advances, (QList<bool>{true, false}));
}

TEST_F(SpreadGridTest, UserMovesRaiseLeaveCellWhichCanCancelThem) {
    grid->SetActiveCell(1, 1);
    // A user move raises LeaveCell with the old and new cell before the move happens.
    key(Qt::Key_Down);
    EXPECT_EQ(leaves, (QList<QList<int>>{{1, 1, 1, 2}}));
    EXPECT_EQ(grid->ActiveRow(), 2);
    cancelMoves = true;
    // The move is cancelled: the active row stays 2, and the view's current index, counted from 0,
    // stays at row 1 as well.
    key(Qt::Key_Down);
    EXPECT_EQ(grid->ActiveRow(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
}

TEST_F(SpreadGridTest, CaptionClickIsReportedAndLeavesTheActiveCell) {
    grid->SetActiveCell(2, 3);
    QHeaderView* h = grid->horizontalHeader();
    // The middle of header section 3, which is column 4.
    const QPoint p(h->sectionViewportPosition(3) + h->sectionSize(3) / 2, h->height() / 2);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, p, h->viewport()->mapToGlobal(p), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &e);
    }
    // Click reports the caption as row 0; neither the active cell nor the current index, model (2,
    // 1), moves.
    EXPECT_EQ(clicks, (QList<QPair<int, int>>{{4, 0}}));
    EXPECT_EQ(grid->ActiveCol(), 2);
    EXPECT_EQ(grid->ActiveRow(), 3);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, 1));
}

TEST_F(SpreadGridTest, AcceptsPostedKeystrokes) {
    // Posted events go through the event queue, as a keystroke scan's do, so focus is set first.
    grid->activateWindow();
    grid->setFocus();
    grid->SetActiveCell(2, 1);
    QApplication::postEvent(grid.get(),
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, "v"));
    QApplication::processEvents();
    ASSERT_NE(editor(), nullptr);
    QApplication::postEvent(editor(),
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
    QApplication::processEvents();
    EXPECT_EQ(cell(2, 1), QStringLiteral("v"));
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{2, 1}}));
}

TEST_F(SpreadGridTest, LeavingTheGridReportsLeaveCellWithoutANewCell) {
    QWidget window;
    // The window owns the line edit and takes the grid as a child, so that focus can move between
    // them.
    auto* other = new QLineEdit(&window);
    grid->setParent(&window);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    int got = 0, lost = 0;
    QObject::connect(grid.get(), &SpreadGrid::GotFocus, [&] { ++got; });
    QObject::connect(grid.get(), &SpreadGrid::LostFocus, [&] { ++lost; });
    grid->SetActiveCell(2, 2);
    grid->setFocus();
    QApplication::processEvents();
    // Typing opens the editor, which takes the focus; SpreadGrid::of maps that editor back to its
    // grid, and GotFocus and LostFocus each fire once, so focus moving into the editor does not
    // count as leaving the grid.
    type(QStringLiteral("k"));  // the editor has the focus now; still the grid's
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(SpreadGrid::of(QApplication::focusWidget()), grid.get());
    // Focus moving to another widget stores the edit and raises LeaveCell with -1, -1 as the new
    // cell.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(got, 1);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(cell(2, 2), QStringLiteral("k")) << "leaving the grid ends the edit";
    EXPECT_EQ(leaves.last(), (QList<int>{2, 2, -1, -1}));
    // The grid is detached before `window` is destroyed, because a QWidget deletes its children
    // and the fixture's unique_ptr also owns the grid.
    grid->setParent(nullptr);
}

TEST_F(SpreadGridTest, DateCellTakesOnlyDaysInItsRange) {
    column(2, [](SpreadGrid& g) {
        g.setCellType(CellTypeDate);
        // Only dates from 1990-01-01 to 2100-12-31 are accepted.
        g.setTypeDateMin(QDate(1990, 1, 1));
        g.setTypeDateMax(QDate(2100, 12, 31));
    });
    QTemporaryDir boxes;
    qputenv("ORV_MSGBOX_LOG", boxes.filePath("boxes.jsonl").toUtf8());
    grid->SetText(2, 1, QStringLiteral("2005/04/01"));
    grid->SetActiveCell(2, 1);
    // One day before the lower bound: a box appears and nothing changes.
    type(QStringLiteral("1989/12/31"));
    enter();
    qunsetenv("ORV_MSGBOX_LOG");
    EXPECT_EQ(editor(), nullptr) << "a box, and the edit is dropped";
    EXPECT_TRUE(QFile::exists(boxes.filePath("boxes.jsonl")));
    EXPECT_EQ(cell(2, 1), QStringLiteral("2005/04/01"));
    // Eight digits without slashes are accepted and shown with slashes.
    type(QStringLiteral("20050402"));
    enter();
    EXPECT_EQ(cell(2, 1), QStringLiteral("2005/04/02"));
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(SpreadGridTest, ClearEmptiesTheAddressedBlockOnly) {
    column(4, [](SpreadGrid& g) { g.setCellType(CellTypeCheckBox); });
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c) grid->SetText(c, r, QStringLiteral("1"));
    // Block mode makes setCol/setCol2 and setRow/setRow2 address columns 2 to 4 of rows 2 to 3 for
    // ActionClear; it is turned off again before the cells are read one by one.
    grid->setBlockMode(true);
    grid->setCol(2);
    grid->setCol2(4);
    grid->setRow(2);
    grid->setRow2(3);
    grid->setAction(ActionClear);
    grid->setBlockMode(false);
    EXPECT_EQ(cell(1, 2), QStringLiteral("1"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(2, 2), QString());
    EXPECT_EQ(cell(3, 3), QString());
    EXPECT_EQ(value(4, 3), QStringLiteral("0")) << "a cleared check box reads unticked";
    EXPECT_EQ(grid->MaxRows(), 3);
}

TEST_F(SpreadGridTest, BlockModeColoursAWholeRow) {
    // The block is row 2 across every column, and the colour goes to each cell in it.
    grid->setBlockMode(true);
    grid->setRow(2);
    grid->setRow2(2);
    grid->setCol(1);
    grid->setCol2(grid->MaxCols());
    grid->setBackColor(QColor(0, 255, 255));
    grid->setBlockMode(false);
    for (int c = 1; c <= grid->MaxCols(); ++c) {
        grid->setCol(c);
        grid->setRow(2);
        EXPECT_EQ(grid->BackColor(), QColor(0, 255, 255));
        grid->setRow(1);
        // Row 1 keeps white, which is the colour read back from a cell that was never set.
        EXPECT_EQ(grid->BackColor(), QColor(255, 255, 255));
    }
}

}  // namespace

namespace {

// What the program writes into a cell and what the cell keeps, for inputs at the edges of
// each kind's reading.
TEST(SpreadGridCellTest, ReadsNumbersDatesAndTimesAtTheirEdges) {
    // A default format with only its kind set; twoPlaces copies the number format and adds two
    // decimal places.
    SpreadGridCellFormat number;
    number.type = CellTypeNumber;
    SpreadGridCellFormat twoPlaces = number;
    twoPlaces.decPlaces = 2;
    SpreadGridCellFormat date;
    date.type = CellTypeDate;
    SpreadGridCellFormat time;
    time.type = CellTypeTime;
    struct Case {
        const SpreadGridCellFormat* f;
        QString in, value;
    };
    // valueOf strips surrounding spaces and separators, drops a leading + and leading zeros,
    // rounds half away from zero on the decimal digits, and keeps more digits than a double holds;
    // -99999999999999999999999.5 carries through every nine. A two-place value loses trailing
    // zeros (0.10 gives 0.1) and never reads -0. Dates need a four-digit year and a real day, so
    // 2024/02/29 passes and 2023/02/29 does not. Times take H:M with seconds set to 0, or six
    // digits without colons, but not five.
    const QList<Case> cases = {
        {&number, "+5", "5"},
        {&number, " 1,234 ", "1234"},
        {&number, "-0", "0"},
        {&number, "-0000012", "-12"},
        {&number, "-99,999,999,999,999", "-99999999999999"},
        {&number, "12345678901234567", "12345678901234567"},  // past a double's digits
        {&number, "1,989,999,996,010,000,002", "1989999996010000002"},
        {&number, "-99999999999999999999999.5", "-100000000000000000000000"},
        {&number, "0.5", "1"},
        {&number, "999.5", "1000"},
        {&number, "-0.4", "0"},
        {&number, "007", "7"},
        {&number, ".5", "1"},
        {&number, "5.", "5"},
        {&number, ".", ""},
        {&number, "-", ""},
        {&number, "1 2", ""},
        {&number, "1.2.3", ""},
        {&number, "１２", ""},  // full-width digits are no number
        {&twoPlaces, "1,234.565", "1234.57"},
        {&twoPlaces, "-0.004", "0"},
        {&twoPlaces, "1.005", "1.01"},  // a double holds 1.00499…
        {&twoPlaces, "-2.675", "-2.68"},
        {&twoPlaces, "0.995", "1"},
        {&twoPlaces, "9.9949", "9.99"},
        {&twoPlaces, "12345678901234567.894", "12345678901234567.89"},
        {&twoPlaces, "0.10", "0.1"},
        {&date, "2005/4/1", "20050401"},
        {&date, " 20241231 ", "20241231"},
        {&date, "2024/02/29", "20240229"},
        {&date, "2023/02/29", ""},
        {&date, "200504011", ""},
        {&date, "05/04/01", ""},
        {&date, "2005//01", ""},
        {&date, "2005/04/001", ""},
        {&time, "9:5", "090500"},
        {&time, "23:59:59", "235959"},
        {&time, "000000", "000000"},
        {&time, "24:00", ""},
        {&time, "1:2:3:4", ""},
        {&time, "12:60:00", ""},
        {&time, "12345", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpreadGridCell::valueOf(*c.f, c.in), c.value) << c.in.toStdString();
}

// A grid that is never shown, with four columns and three rows; column 1 holds r1 to r3 and column
// 2 holds x.
class SpreadGridRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setMaxCols(4);
        grid.setMaxRows(3);
        // SetRowText fills a row starting from column 1 when no start column is given.
        for (int r = 1; r <= 3; ++r) grid.SetRowText(r, {QStringLiteral("r%1").arg(r), "x"});
    }
    // Column 1 of every row, read after each change to see where the rows went.
    QStringList firstColumn() const {
        QStringList out;
        for (int r = 1; r <= grid.MaxRows(); ++r) out << grid.GetText(1, r);
        return out;
    }
    SpreadGrid grid;
};

TEST_F(SpreadGridRowsTest, AddRowsGrowsTheGridAtAnyPlace) {
    grid.setCol(2);
    grid.setRow(2);
    // Yellow goes on (2, 2), the row holding r2, so its colour can be followed through the
    // additions.
    grid.setBackColor(QColor(255, 255, 0));
    // Unlike ActionInsertRow, AddRows grows the row count.
    grid.AddRows(1);  // on top, as a scan does
    EXPECT_EQ(firstColumn(), (QStringList{"", "r1", "r2", "r3"}));
    // Two rows go in at row 3, so r2 moves from row 3 to row 5.
    grid.AddRows(3, 2);
    EXPECT_EQ(firstColumn(), (QStringList{"", "r1", "", "", "r2", "r3"}));
    grid.AddRows(7);  // one past the last: appended
    EXPECT_EQ(grid.MaxRows(), 7);
    grid.AddRows(9);  // beyond: nothing
    // A count of 0 adds nothing.
    grid.AddRows(1, 0);
    EXPECT_EQ(grid.MaxRows(), 7);
    grid.setRow(5);
    EXPECT_EQ(grid.BackColor(), QColor(255, 255, 0)) << "looks move with their rows";
    grid.setRow(2);
    EXPECT_EQ(grid.BackColor(), QColor(255, 255, 255));
}

TEST_F(SpreadGridRowsTest, SetRowTextReadsEachCellByItsKind) {
    // Setting row -1 and then column 3 and column 4 gives the kinds to those whole columns.
    grid.setRow(-1);
    grid.setCol(3);
    grid.setCellType(CellTypeNumber);
    grid.setTypeNumberShowSep(true);
    grid.setCol(4);
    grid.setCellType(CellTypeDate);
    grid.SetRowText(2, {"0001234", "20050401", "extra"}, 3);  // texts past the last column go
    // Each text is read by its column's kind: a number with separators, a date with slashes.
    EXPECT_EQ(grid.GetText(3, 2), "1,234");
    EXPECT_EQ(grid.GetText(4, 2), "2005/04/01");
    EXPECT_EQ(grid.GetText(1, 2), "r2") << "columns before the first stay";
    // Row 9 is past the last of three rows, so nothing is written and the count stays.
    grid.SetRowText(9, {"nowhere"});
    EXPECT_EQ(grid.MaxRows(), 3);
}

// A whole column's look (Row -1) is the column's own: rows added later have it, and a cell set
// back to its column's look keeps nothing of its own.
TEST_F(SpreadGridRowsTest, ColumnLooksReachNewRowsAndCellsMayDiffer) {
    // Red and bold are set for all of column 2.
    grid.setRow(-1);
    grid.setCol(2);
    grid.setForeColor(QColor(255, 0, 0));
    grid.setFontBold(true);
    // Rows 4 and 5 are added afterwards and get the column's look.
    grid.setMaxRows(5);
    grid.setRow(5);
    EXPECT_EQ(grid.ForeColor(), QColor(255, 0, 0));
    EXPECT_TRUE(grid.FontBold());
    // Cell (2, 1) takes black and not bold for itself, while row 2 still shows the column's red.
    grid.setRow(1);
    grid.setForeColor(QColor(0, 0, 0));
    grid.setFontBold(false);
    EXPECT_EQ(grid.ForeColor(), QColor(0, 0, 0));
    grid.setRow(2);
    EXPECT_EQ(grid.ForeColor(), QColor(255, 0, 0));
    // Model index (0, 1) is cell (2, 1); the roles the view paints with carry the cell's own
    // values.
    const QModelIndex i = grid.model()->index(0, 1);
    EXPECT_EQ(i.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 0));
    EXPECT_FALSE(i.data(SpreadGrid::BoldRole).toBool());
}

// Sorting a block narrower than the grid moves only the block's cells, with their looks.
TEST_F(SpreadGridRowsTest, SortOfSomeColumnsLeavesTheOthers) {
    // Column 2 now holds c, a, b, and column 1 holds r1 to r3.
    grid.SetRowText(1, {"r1", "c"});
    grid.SetRowText(2, {"r2", "a"});
    grid.SetRowText(3, {"r3", "b"});
    grid.setCol(2);
    grid.setRow(1);
    // Red goes on (2, 1), the cell holding c.
    grid.setForeColor(QColor(255, 0, 0));
    // The block is columns 2 to 3 and rows 1 to 3, with column 2 as the ascending key: c moves to
    // row 3 with its red, and column 1 stays.
    grid.Sort(2, 1, 3, 3, {2}, {SortKeyOrderAscending});
    EXPECT_EQ(firstColumn(), (QStringList{"r1", "r2", "r3"}));
    EXPECT_EQ(grid.GetText(2, 1), "a");
    EXPECT_EQ(grid.GetText(2, 3), "c");
    grid.setRow(3);
    EXPECT_EQ(grid.ForeColor(), QColor(255, 0, 0));
    grid.setRow(1);
    EXPECT_EQ(grid.ForeColor(), QColor(0, 0, 0));
}

TEST(SpreadGridTextTest, KeepsAnyTextExactly) {
    const QStringList texts = {"",
                               "0",
                               "123456789012345",   // 15: the longest kept in place
                               "1234567890123456",  // 16: kept aside
                               "café",
                               "商品",
                               "ｱｲｳ",
                               QString(QChar(0xFF)) + "y",
                               "😀"};
    for (const QString& t : texts) {
        // The test checks copy construction, move assignment into a default object, and assign on
        // the source.
        SpreadGridText a(t);
        SpreadGridText b = a;
        SpreadGridText c;
        c = std::move(b);
        EXPECT_EQ(a.toString(), t);
        EXPECT_EQ(c.toString(), t);
        EXPECT_EQ(a.isEmpty(), t.isEmpty());
        // Changing the source after the copies are made must leave the moved-to copy as it was.
        a.assign(QStringLiteral("other"));
        EXPECT_EQ(c.toString(), t) << "copies are independent";
    }
}

}  // namespace
