// The programs' application object: the keys and focus of the desktop the forms were drawn
// for, the default font and the language of Qt's own dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "common/Check_Csv.h"
#include "common/DesktopApplication.h"
#include "common/KeyFilter.h"
#include "platform/SendKeys.h"
#include "tests/common/KeyTestSupport.h"

namespace {

using keytest::focusOn;
using keytest::pumpUntil;

// Accepts the font under either of the two family names the check allows.
bool isIpaPGothic(const QString& family) {
    return family == QStringLiteral("IPAPGothic") || family == QStringLiteral("IPA Pゴシック");
}

// A form of the suite: a box, the control under test, a default OK button and a last box,
// in a plain window (as the main windows) or in a dialog.
struct Form {
    // The window owns the four widgets once the constructor's layout reparents them, so they are
    // deleted with it.
    std::unique_ptr<QWidget> window;
    QLineEdit* first = new QLineEdit;
    QAbstractButton* control = nullptr;
    QPushButton* ok = new QPushButton(QStringLiteral("OK"));
    QLineEdit* last = new QLineEdit;
    // Counts of clicked signals from the control and from OK, which the tests read instead of
    // asking the widgets.
    int clicks = 0;
    int okClicks = 0;

    Form(bool dialog, QAbstractButton* c) : control(c) {
        window.reset(dialog ? new QDialog : new QWidget);
        auto* lay = new QVBoxLayout(window.get());
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(control),
                           static_cast<QWidget*>(ok), static_cast<QWidget*>(last)})
            lay->addWidget(w);
        // Only the dialog's OK is a default button that accepts; in a plain window OK has no
        // default role.
        if (dialog) {
            ok->setDefault(true);
            QObject::connect(ok, &QPushButton::clicked, window.get(),
                             [this] { static_cast<QDialog*>(window.get())->accept(); });
        }
        // The lambdas capture this, so a Form must stay where it was built.
        QObject::connect(control, &QAbstractButton::clicked, [this] { ++clicks; });
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        window->show();
        // Shown and made active so that focus and key events reach its widgets.
        QApplication::setActiveWindow(window.get());
    }
};

enum class Key { Enter, KeypadEnter, ReaderEnter, Space, Tab, Esc };

// Sends to whatever has the focus at call time, so callers focus the control first.
void press(Key key) {
    QWidget* w = QApplication::focusWidget();
    switch (key) {
        case Key::Enter:
            QTest::keyClick(w, Qt::Key_Return);
            break;
        case Key::KeypadEnter:
            QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Key::ReaderEnter:
            // In a void function an ASSERT failure returns from press only; the test body goes on
            // to its checks.
            ASSERT_TRUE(SendKeys(QStringLiteral("{ENTER}")));
            // Waits until KeysPending reports nothing left to send, then runs one more pass so the
            // last key is handled before the counts are read.
            ASSERT_TRUE(pumpUntil([] { return !KeysPending(); }));
            QApplication::processEvents();
            break;
        case Key::Space:
            QTest::keyClick(w, Qt::Key_Space);
            break;
        case Key::Tab:
            QTest::keyClick(w, Qt::Key_Tab);
            break;
        case Key::Esc:
            QTest::keyClick(w, Qt::Key_Escape);
            break;
    }
}

}  // namespace

TEST(DesktopKeys, KeysOnAFocusedButtonOfEveryKindInWindowsAndDialogs) {
    const struct {
        const char* name;
        std::function<QAbstractButton*()> make;
    } controls[] = {
        {"push button", [] { return new QPushButton(QStringLiteral("検索")); }},
        {"check box", [] { return new QCheckBox(QStringLiteral("集計")); }},
        {"option button", [] { return new QRadioButton(QStringLiteral("１枚")); }},
    };
    struct Expect {
        Key key;
        int clicks;   // presses of the control
        bool moves;   // the focus goes on to the OK button
        bool closes;  // a dialog closes (Esc cancels it); a window never does
    };
    // Enter, keypad Enter, the SendKeys Enter and Space each press the focused control once
    // instead of the default OK. Tab moves on to OK with no press. Esc presses nothing and closes
    // only a dialog.
    const Expect keys[] = {
        {Key::Enter, 1, false, false},       {Key::KeypadEnter, 1, false, false},
        {Key::ReaderEnter, 1, false, false}, {Key::Space, 1, false, false},
        {Key::Tab, 0, true, false},          {Key::Esc, 0, false, true},
    };
    // A fresh Form for every window or dialog, control and key, so clicks, checks and focus from
    // one case never carry into the next.
    for (const bool dialog : {false, true}) {
        for (const auto& c : controls) {
            for (const Expect& e : keys) {
                SCOPED_TRACE(std::string(dialog ? "dialog, " : "window, ") + c.name + ", key " +
                             std::to_string(static_cast<int>(e.key)));
                Form f(dialog, c.make());
                ASSERT_TRUE(focusOn(f.control));
                press(e.key);
                EXPECT_EQ(f.clicks, e.clicks);
                EXPECT_EQ(f.okClicks, 0) << "the default button is never pressed instead";
                // A check box or option button pressed once must end checked; a push button is not
                // checkable and is skipped.
                if (e.clicks == 1 && f.control->isCheckable()) {
                    EXPECT_TRUE(f.control->isChecked());
                }
                if (e.moves) {
                    EXPECT_EQ(QApplication::focusWidget(), f.ok);
                }
                // A window stays visible for every key; a dialog hides only on Esc.
                EXPECT_EQ(f.window->isVisible(), !(dialog && e.closes));
            }
        }
    }
}

TEST(DesktopKeys, EnterThatAButtonOrItsFormHandlesIsNotPressedAgain) {
    // A dialog's push button presses itself on Enter.
    Form own(true, new QPushButton(QStringLiteral("印刷")));
    ASSERT_TRUE(focusOn(own.control));
    press(Key::Enter);
    EXPECT_EQ(own.clicks, 1);
    EXPECT_EQ(own.okClicks, 0);

    // A form whose Enter chain goes on from a check box: the chain moves, nothing is ticked.
    Form chain(true, new QCheckBox(QStringLiteral("集計")));
    // Stands for a form that handles Return itself: it moves the focus on and consumes the event,
    // so the application must not also click the check box.
    struct Chain : QObject {
        QWidget* next = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::KeyPress) return false;
            if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_Return) return false;
            next->setFocus();
            return true;
        }
    } filter;
    filter.next = chain.last;
    chain.control->installEventFilter(&filter);
    ASSERT_TRUE(focusOn(chain.control));
    press(Key::Enter);
    EXPECT_EQ(chain.clicks, 0);
    EXPECT_FALSE(chain.control->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), chain.last);

    // A disabled default button is not pressed by an Enter on an enabled one.
    Form off(false, new QPushButton(QStringLiteral("検索")));
    ASSERT_TRUE(focusOn(off.control));
    // Disabled after it took the focus, so the Enter lands on a disabled control and must give no
    // click.
    off.control->setEnabled(false);
    press(Key::Enter);
    EXPECT_EQ(off.clicks, 0);
}

// A window that previews every key (as the main window does) opens a box from the Enter of its
// code box; Enter on the box's button closes it. The preview sees the code box's Enter once:
// the box's button does not make the application hand that Enter to the preview again.
TEST(DesktopKeys, EnterOnABoxThatAnEnterOpenedReachesTheWindowsPreviewOnce) {
    QWidget window;
    auto* code = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(code);
    // An application-wide filter: a Return to the code box opens a modal dialog, then returns
    // false so the Return still goes on to the box.
    struct Preview : QObject {
        QLineEdit* code = nullptr;
        int lookups = 0;
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (watched != code || e->type() != QEvent::KeyPress) return false;
            if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_Return) return false;
            ++lookups;
            // exec runs a nested event loop inside the filter, so the Return on OK is handled
            // while the code box's Return is still being delivered.
            QDialog box(code->window());
            auto* ok = new QPushButton(QStringLiteral("OK"), &box);
            // With autoDefault off, the Return on OK clicks it only through the rule the first
            // test checks, that Enter presses a focused button.
            ok->setAutoDefault(false);
            QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
            // The zero-delay timer fires once exec's loop is running, focuses OK and presses
            // Return on it.
            QTimer::singleShot(0, ok, [ok] {
                ok->setFocus();
                QTest::keyClick(ok, Qt::Key_Return);
            });
            QTimer::singleShot(3000, &box, &QDialog::reject);  // only if the Enter is lost
            box.exec();
            return false;
        }
    } preview;
    preview.code = code;
    qApp->installEventFilter(&preview);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(focusOn(code));
    QTest::keyClick(code, Qt::Key_Return);
    // A count of 2 would mean OK's Return was handed back to the filter as the code box's own.
    EXPECT_EQ(preview.lookups, 1);
    // Removed before preview goes out of scope, since qApp outlives it.
    qApp->removeEventFilter(&preview);
}

namespace {

// The code box of a recording page: five characters at most, full, guarded as the main window
// guards it (a preview of every key that refuses what KeyChkCode refuses, Ctrl+A among them).
struct CodeForm {
    QWidget window;
    QLineEdit* before = new QLineEdit(QStringLiteral("x"));
    QLineEdit* code = new QLineEdit;
    QLineEdit* number = new QLineEdit;
    QLineEdit* copies = new QLineEdit;  // guarded by a filter that refuses every control key
    QPushButton* search = new QPushButton(QStringLiteral("検索"));

    // An application-wide filter that consumes a press to the code box when KeyChkCode refuses its
    // code. Code 0, which KeyAsciiOf gives for keys with no character such as Home or arrows, is
    // let through.
    struct Preview : QObject {
        QLineEdit* box = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched != box || event->type() != QEvent::KeyPress) return false;
            short key = KeyAsciiOf(static_cast<QKeyEvent*>(event));
            // Backspace, Ctrl+C, Ctrl+V and Ctrl+X are on KeyChkCode's list, so they pass this
            // test.
            return key != 0 && KeyChkCode(key) == 0;
        }
    } preview;

    CodeForm() {
        auto* lay = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(code),
                           static_cast<QWidget*>(number), static_cast<QWidget*>(copies),
                           static_cast<QWidget*>(search)})
            lay->addWidget(w);
        // A maximum of 5 means "A0009" fills the box, so typed text fits only if the old text is
        // selected and replaced.
        code->setMaxLength(5);
        number->setMaxLength(4);
        KeyFilter::install(number, KeyChkNum);
        // Sets every code below 32 to 0, so every control key is refused.
        KeyFilter::install(copies, [](short& k) -> short { return k < 32 ? (k = 0) : k; });
        preview.box = code;
        qApp->installEventFilter(&preview);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // The filter must be removed here because preview dies with the form.
    ~CodeForm() { qApp->removeEventFilter(&preview); }

    // Moves the focus off the code box and waits for it, so each way in is a real focus change;
    // then refills the box with nothing selected.
    void reset() {
        before->setFocus();
        pumpUntil([this] { return before->hasFocus(); });
        code->setText(QStringLiteral("A0009"));
        code->deselect();
    }
};

}  // namespace

TEST(DesktopKeys, AFullCodeBoxSelectsItsTextOnEveryWayInAndTakesTheNextCode) {
    CodeForm f;
    const struct {
        const char* way;
        std::function<void()> enter;
    } ways[] = {
        {"Tab", [&] { QTest::keyClick(f.before, Qt::Key_Tab); }},
        {"Enter chain or reader", [&] { f.code->setFocus(); }},
        {"reader's {TAB}",
         [&] {
             // Sent while before has the focus after reset, so the Tab moves it to the code box.
             SendKeys(QStringLiteral("{TAB}"));
             pumpUntil([] { return !KeysPending(); });
         }},
        {"click", [&] { QTest::mouseClick(f.code, Qt::LeftButton, {}, QPoint(3, 3)); }},
    };
    // Whatever the way in, all of "A0009" must end selected, so typing "B12" replaces it instead
    // of being refused by the full box.
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        f.reset();
        w.enter();
        ASSERT_TRUE(pumpUntil([&] { return f.code->hasFocus(); }));
        // Lets events queued by the focus change run before the selection is read.
        QApplication::processEvents();
        EXPECT_EQ(f.code->selectedText(), QStringLiteral("A0009"));
        QTest::keyClicks(f.code, QStringLiteral("B12"));
        EXPECT_EQ(f.code->text(), QStringLiteral("B12"));
    }
}

TEST(DesktopKeys, EditingKeysWorkInAFullCodeBoxAndANumberBox) {
    CodeForm f;
    f.reset();
    ASSERT_TRUE(focusOn(f.code));
    QClipboard* clip = QGuiApplication::clipboard();
    // The steps share one box and run in order, each starting where the last left off. After
    // Ctrl+C copies "A0009", Ctrl+X empties the box at cursor 0 and Ctrl+V puts "A0009" back with
    // the cursor at 5.
    const struct {
        const char* name;
        std::function<void()> key;
        QString text, selected, clipboard;
        int cursor;
    } steps[] = {
        {"Home", [&] { QTest::keyClick(f.code, Qt::Key_Home); }, "A0009", "", "", 0},
        {"End", [&] { QTest::keyClick(f.code, Qt::Key_End); }, "A0009", "", "", 5},
        {"Shift+Home", [&] { QTest::keyClick(f.code, Qt::Key_Home, Qt::ShiftModifier); }, "A0009",
         "A0009", "", 0},
        {"Ctrl+A",
         [&] {
             f.code->setCursorPosition(2);
             QTest::keyClick(f.code, Qt::Key_A, Qt::ControlModifier);
         },
         "A0009", "A0009", "", 5},
        {"Ctrl+C", [&] { QTest::keyClick(f.code, Qt::Key_C, Qt::ControlModifier); }, "A0009",
         "A0009", "A0009", 5},
        {"Ctrl+X", [&] { QTest::keyClick(f.code, Qt::Key_X, Qt::ControlModifier); }, "", "",
         "A0009", 0},
        {"Ctrl+V", [&] { QTest::keyClick(f.code, Qt::Key_V, Qt::ControlModifier); }, "A0009", "",
         "A0009", 5},
    };
    // Emptied so the first copy is checked against a known start; steps with an empty clipboard
    // field skip that check.
    clip->setText(QString());
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.key();
        EXPECT_EQ(f.code->text(), s.text);
        EXPECT_EQ(f.code->selectedText(), s.selected);
        EXPECT_EQ(f.code->cursorPosition(), s.cursor);
        if (!s.clipboard.isEmpty()) {
            EXPECT_EQ(clip->text(), s.clipboard);
        }
    }

    // A number box takes a paste of digits only, and cuts.
    ASSERT_TRUE(focusOn(f.number));
    // A paste holding a letter, a space or full-width digits is dropped whole, and the box stays
    // empty.
    for (const char* pasted : {"12a", "1 2", "１２"}) {
        clip->setText(QString::fromUtf8(pasted));
        QTest::keyClick(f.number, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.number->text(), QString()) << pasted;
    }
    clip->setText(QStringLiteral("2024"));
    QTest::keyClick(f.number, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.number->text(), QStringLiteral("2024"));
    QTest::keyClick(f.number, Qt::Key_A, Qt::ControlModifier);
    // The cut works though KeyChkNum refuses code 24, and the clipboard gets "2024".
    QTest::keyClick(f.number, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.number->text(), QString());
    EXPECT_EQ(clip->text(), QStringLiteral("2024"));

    // A filter that refuses the control keys has no say in selecting, copying and cutting.
    ASSERT_TRUE(focusOn(f.copies));
    f.copies->setText(QStringLiteral("123"));
    f.copies->deselect();
    // Ctrl+A selects and Ctrl+X cuts even though this filter turns codes 1 and 24 to 0.
    QTest::keyClick(f.copies, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.copies->selectedText(), QStringLiteral("123"));
    QTest::keyClick(f.copies, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.copies->text(), QString());
    EXPECT_EQ(clip->text(), QStringLiteral("123"));
}

TEST(DesktopLook, DefaultFontIsMsPGothic9DrawnWithTheIpaFontForLatinToo) {
    // The application font carries the family name checked next at 9 points. A box that sets no
    // font of its own must resolve to the IPA font.
    const QFont app = QApplication::font();
    EXPECT_EQ(app.family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(app.pointSize(), 9);
    QLineEdit box;  // a control that sets no font
    EXPECT_TRUE(isIpaPGothic(QFontInfo(box.font()).family()))
        << QFontInfo(box.font()).family().toStdString();

    // One line mixing Latin letters, digits and kanji; every glyph run must come from the IPA
    // font, so no other font draws any part of it.
    QTextLayout layout(QStringLiteral("A0009 Code-128 abc xyz 入荷"), box.font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    for (const QGlyphRun& run : runs) {
        EXPECT_TRUE(isIpaPGothic(run.rawFont().familyName()))
            << run.rawFont().familyName().toStdString();
    }
}

TEST(DesktopLook, QtsOwnDialogsSpeakJapanese) {
    // The Yes label is compared with its exact Japanese text; the other two are checked only for
    // being translated at all.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("はい(&Y)"));
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}
