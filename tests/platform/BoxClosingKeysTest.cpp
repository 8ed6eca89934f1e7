// Presses that go on after the one that closed a box: typed ones quicker than the desktop's
// interval between separate presses, and the repeats of a key held down, are dropped; the rest
// reach the window behind.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

#include "platform/BoxClosingKeys.h"
#include "platform/MsgBox.h"
#include "tests/TypedKeys.h"

namespace {

// A key held down from `down` to `up`, repeating every 33 ms from 500 ms on, as a desktop does.
std::vector<TypedKey> held(Qt::Key key, ulong down, ulong up) {
    std::vector<TypedKey> keys = {{key, down, KeyMove::Down}};
    for (ulong t = down + 500; t < up; t += 33) keys.push_back({key, t, KeyMove::Repeat});
    keys.push_back({key, up, KeyMove::Up});
    return keys;
}

std::vector<TypedKey> joined(std::vector<TypedKey> a, const std::vector<TypedKey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class BoxClosingKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        qunsetenv("ORV_MSGBOX_LOG");
        BoxClosingKeys::install();  // as the programs do when they start
        auto* lay = new QVBoxLayout(&window);
        lay->addWidget(&edit);
        QObject::connect(&edit, &QLineEdit::returnPressed, [this] { ++enters; });
        window.show();
        window.activateWindow();
        edit.setFocus();
        QApplication::processEvents();
        // A box that a key failed to close fails its case instead of waiting for ever.
        QObject::connect(&stuck, &QTimer::timeout, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        stuck.start(5000);
    }

    // Opens a box with the keys already typed; what reached the window behind it.
    QString afterBox(const std::vector<TypedKey>& keys, int buttons = vbOKOnly) {
        edit.clear();
        enters = 0;
        typeAhead(&window, shifted(keys));
        answer = MsgBox(QStringLiteral("在庫数が マイナスになります。"), buttons | vbCritical,
                        QStringLiteral(" 在庫不足"));
        QApplication::processEvents();
        return edit.text() + QString(enters, u'⏎');
    }

    // Each case's times after the last one's: the window system's clock only goes forward.
    std::vector<TypedKey> shifted(std::vector<TypedKey> keys) {
        for (TypedKey& k : keys)
            if (k.time != 0) k.time += base;
        base += 100000;
        return keys;
    }

    QTimer stuck;
    QWidget window;
    ulong base = 0;
    QLineEdit edit{&window};
    int enters = 0;
    int answer = 0;
};

}  // namespace

TEST_F(BoxClosingKeysTest, QuickPressesOfTheClosingKeyGoWithTheBox) {
    ASSERT_EQ(QGuiApplication::styleHints()->keyboardInputInterval(), 400);
    struct Case {
        const char* what;
        std::vector<TypedKey> keys;
        QString behind;  // what the window behind got
    };
    const Qt::Key Enter = Qt::Key_Return;
    const std::vector<Case> cases = {
        {"a triple press 150 ms apart", {{Enter, 1000}, {Enter, 1150}, {Enter, 1300}}, ""},
        {"a triple press 50 ms apart", {{Enter, 1000}, {Enter, 1050}, {Enter, 1100}}, ""},
        {"a held key's repeats", {{Enter, 1000}, {Enter, 1030}, {Enter, 1060}, {Enter, 1090}}, ""},
        {"a key held 1.5 s, repeating past the interval", held(Enter, 1000, 2500), ""},
        {"a repeat not marked as one: a release and a press of one time",
         {{Enter, 1000, KeyMove::Down},
          {Enter, 1500, KeyMove::Up},
          {Enter, 1500, KeyMove::Down},
          {Enter, 1520, KeyMove::Up}},
         ""},
        {"a key held, let go, pressed again after a pause",
         joined(held(Enter, 1000, 1600), {{Enter, 2100}}), "⏎"},
        {"a key held, let go, pressed again at once",
         joined(held(Enter, 1000, 1600), {{Enter, 1750}}), ""},
        {"a double press whose second press is held",
         joined({{Enter, 1000}}, held(Enter, 1150, 2300)), ""},
        {"another key after a held one", joined(held(Enter, 1000, 1600), {{Qt::Key_A, 1610}}), "A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(afterBox(c.keys), c.behind) << c.what;
        EXPECT_EQ(answer, vbOK) << c.what;
    }
}

TEST_F(BoxClosingKeysTest, TheNextBoxTakesAPressAfterAPauseOnly) {
    // Two boxes one after the other (a warning of each of two scans): the bounce of the first
    // press does not close the second unseen.
    typeAhead(&window, {{Qt::Key_Return, 900000}, {Qt::Key_Return, 900100}});
    MsgBox(QStringLiteral("一"), vbOKOnly, QStringLiteral("一"));
    typeAhead(&window, {{Qt::Key_Tab, 900700}, {Qt::Key_Return, 900800}});  // No, then Enter
    EXPECT_EQ(MsgBox(QStringLiteral("二"), vbYesNo, QStringLiteral("二")), vbNo);
    EXPECT_EQ(enters, 0);
}

TEST_F(BoxClosingKeysTest, AClickClosingTheBoxDropsNothing) {
    QMetaObject::invokeMethod(
        qApp, [] { QApplication::activeModalWidget()->findChild<QAbstractButton*>()->click(); },
        Qt::QueuedConnection);
    typeAhead(&window, {{Qt::Key_Return, 950000}});
    MsgBox(QStringLiteral("一"), vbOKOnly, QStringLiteral("一"));
    QApplication::processEvents();
    EXPECT_EQ(enters, 1);
}

TEST_F(BoxClosingKeysTest, AHeldKeyNeverAnswersTheNextBox) {
    // Enter held on a scan's warning while the next scan's question opens: its repeats leave the
    // question to the keys typed after it is let go (Tab to No, then Enter).
    typeAhead(&window, {{Qt::Key_Return, 1100000, KeyMove::Down}});
    MsgBox(QStringLiteral("一"), vbOKOnly, QStringLiteral("一"));
    std::vector<TypedKey> keys = held(Qt::Key_Return, 1100000, 1101500);
    keys.erase(keys.begin());  // already down
    keys.push_back({Qt::Key_Tab, 1102000});
    keys.push_back({Qt::Key_Return, 1102100});
    typeAhead(&window, keys);
    EXPECT_EQ(MsgBox(QStringLiteral("二"), vbYesNo, QStringLiteral("二")), vbNo);
    QApplication::processEvents();
    EXPECT_EQ(enters, 0);
}

TEST_F(BoxClosingKeysTest, EscTwiceOnADialogOverAFormsDialogClosesTheTopOneOnly) {
    // A form's dialog holding what the user chose opens another dialog (Qt's print dialog);
    // Esc, Esc 100 ms apart closes that one and leaves the form's dialog as it was.
    QDialog form(&window);
    auto* rows = new QLineEdit(QStringLiteral("3"), &form);
    rows->setFocusPolicy(Qt::NoFocus);  // the keys go to the dialog itself, as Esc does
    QDialog print(&form);
    new QLineEdit(&print);
    bool formOpen = false;
    QMetaObject::invokeMethod(
        &form,
        [&] {
            typeAhead(&window, {{Qt::Key_Escape, 1200000}, {Qt::Key_Escape, 1200100}});
            EXPECT_EQ(print.exec(), QDialog::Rejected);
            // Runs once the second Esc has been handled.
            QMetaObject::invokeMethod(
                &form,
                [&] {
                    formOpen = form.isVisible();
                    form.accept();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_TRUE(formOpen);
    EXPECT_EQ(rows->text(), QStringLiteral("3"));
    // A press after a pause closes it as usual.
    typeAhead(&window, {{Qt::Key_Escape, 1201000}});
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

TEST_F(BoxClosingKeysTest, EnterHeldOnAButtonLeavesTheQuestionItOpensToTheKeysAfterIt) {
    // Its repeats neither answer the question nor, once it has gone, press the button again.
    QPushButton button(QStringLiteral("検索"), &window);
    button.setAutoDefault(true);  // Enter presses it, as in the programs
    int clicks = 0;
    int answered = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        answered = MsgBox(QStringLiteral("変更されています。"), vbYesNoCancel | vbQuestion,
                          QStringLiteral("確認"));
    });
    button.show();
    button.setFocus();
    std::vector<TypedKey> keys = held(Qt::Key_Return, 1300000, 1301500);
    keys.push_back({Qt::Key_Tab, 1302000});  // to No, then Enter
    keys.push_back({Qt::Key_Return, 1302100});
    typeAhead(&window, keys);
    bool done = false;
    QMetaObject::invokeMethod(
        qApp, [&done] { done = true; }, Qt::QueuedConnection);
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(answered, vbNo);
}
