// A key held down acts once, where it went down: which of a held key's presses and releases
// reach their widget, as the window system hands them over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTableView>
#include <QWindow>
#include <vector>

#include "platform/HeldKeys.h"

namespace {

enum class Move {
    Down,    // a press
    Rep,     // a repeat marked as one: a release and a press of one time
    Pair,    // a repeat left unmarked: a release and a press of one time
    Up,      // a release
    Sent,    // a press the program sends itself, carrying no time
    Marked,  // a new press that Qt still marks as a repeat (it last saw the key repeat)
    Lost,    // the program loses the keyboard to another one
};

// FormWindow: the form's window as the window system knows it, which hands keys on to its
// focus widget.
// Grid, Editor: a grid of the form and the cell editor a key typed into it opens.
enum class To { Box, Button, FormWindow, Opened, OpenedButton, Grid, Editor };

struct Step {
    Move move;
    Qt::Key key = Qt::Key_Return;
    ulong time = 0;
    To to = To::Button;
};

class HeldKeysTest : public ::testing::Test {
protected:
    HeldKeysTest() {
        box.setParent(&form);
        button.setParent(&form);
        button.setFocus();
        answer.setParent(&opened);
        grid.setParent(&form);
        editor.setParent(grid.viewport());
    }

    QObject* widget(To to) {
        switch (to) {
            case To::Box:
                return &box;
            case To::Button:
                return &button;
            case To::FormWindow:
                form.winId();
                return form.windowHandle();
            case To::Opened:
                return &opened;
            case To::OpenedButton:
                return &answer;
            case To::Grid:
                return &grid;
            case To::Editor:
                return &editor;
        }
        return nullptr;
    }

    // One character per key event: + delivered, - dropped.
    char send(QEvent::Type type, const Step& s, bool repeat, ulong time) {
        QKeyEvent event(type, s.key, Qt::NoModifier, QString(), repeat);
        event.setTimestamp(time);
        return keys.drops(widget(s.to), &event) ? '-' : '+';
    }

    QString run(const std::vector<Step>& steps) {
        QString out;
        for (const Step& s : steps) {
            const bool marked = s.move == Move::Rep;
            switch (s.move) {
                case Move::Rep:
                case Move::Pair:
                    out += send(QEvent::KeyRelease, s, marked, s.time);
                    out += send(QEvent::KeyPress, s, marked, s.time);
                    break;
                case Move::Down:
                    out += send(QEvent::KeyPress, s, false, s.time);
                    break;
                case Move::Up:
                    out += send(QEvent::KeyRelease, s, false, s.time);
                    break;
                case Move::Sent:
                    out += send(QEvent::KeyPress, s, false, 0);
                    break;
                case Move::Marked:
                    out += send(QEvent::KeyPress, s, true, s.time);
                    break;
                case Move::Lost: {
                    QEvent lost(QEvent::ApplicationDeactivate);
                    out += keys.drops(qApp, &lost) ? '-' : '+';
                    break;
                }
            }
            out += ' ';
        }
        return out.trimmed();
    }

    QWidget form;  // the window where keys go down
    QLineEdit box;
    QPushButton button;
    QWidget opened;  // a window opened since (a box, a dialog, another form)
    QPushButton answer;
    QTableView grid;
    QLineEdit editor;
    HeldKeys keys;
};

}  // namespace

TEST_F(HeldKeysTest, RepeatsActOnlyWhereTheKeyWentDown) {
    const Qt::Key Enter = Qt::Key_Return;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        QString delivered;
    };
    const std::vector<Case> cases = {
        {"Enter held on a button whose press opened a box, then pressed again",
         {{Move::Down, Enter, 1000, To::Button},
          {Move::Rep, Enter, 1500, To::OpenedButton},
          {Move::Pair, Enter, 1533, To::OpenedButton},
          {Move::Up, Enter, 1600, To::OpenedButton},
          {Move::Down, Enter, 2000, To::OpenedButton}},
         "+ -- -- - +"},
        {"Enter held on a button that opened nothing presses it once",
         {{Move::Down, Enter, 1000, To::Button},
          {Move::Rep, Enter, 1500, To::Button},
          {Move::Pair, Enter, 1533, To::Button},
          {Move::Up, Enter, 1600, To::Button}},
         // A release is the last one until a press of its time follows: it passes.
         "+ -- +- +"},
        {"Esc held on a dialog that it closed: nothing reaches the window behind",
         {{Move::Down, Qt::Key_Escape, 1000, To::OpenedButton},
          {Move::Rep, Qt::Key_Escape, 1500, To::Button},
          {Move::Up, Qt::Key_Escape, 1600, To::Button}},
         "+ -- -"},
        {"Space held on a button presses it once, at the first release",
         {{Move::Down, Qt::Key_Space, 1000, To::Button},
          {Move::Rep, Qt::Key_Space, 1500, To::Button},
          {Move::Pair, Qt::Key_Space, 1533, To::Button},
          {Move::Up, Qt::Key_Space, 1600, To::Button}},
         "+ -- +- +"},
        {"Space held in a text box types on",
         {{Move::Down, Qt::Key_Space, 1000, To::Box},
          {Move::Rep, Qt::Key_Space, 1500, To::Box},
          {Move::Up, Qt::Key_Space, 1600, To::Box}},
         "+ ++ +"},
        {"an arrow held in a text box repeats there, marked or not",
         {{Move::Down, Qt::Key_Down, 1000, To::Box},
          {Move::Rep, Qt::Key_Down, 1500, To::Box},
          {Move::Pair, Qt::Key_Down, 1533, To::Box},
          {Move::Up, Qt::Key_Down, 1600, To::Box}},
         "+ ++ ++ +"},
        {"a letter held in a text box until a box opens over it",
         {{Move::Down, Qt::Key_A, 1000, To::Box},
          {Move::Rep, Qt::Key_A, 1500, To::Box},
          {Move::Rep, Qt::Key_A, 1533, To::OpenedButton},
          {Move::Up, Qt::Key_A, 1600, To::OpenedButton}},
         "+ ++ -- -"},
        {"a digit held in the code box while a click puts the focus into the grid",
         {{Move::Down, Qt::Key_2, 1000, To::Box},
          {Move::Rep, Qt::Key_2, 1500, To::Box},
          {Move::Rep, Qt::Key_2, 1533, To::Grid},
          {Move::Pair, Qt::Key_2, 1566, To::Editor},
          {Move::Up, Qt::Key_2, 1600, To::Editor},
          {Move::Down, Qt::Key_2, 2000, To::Editor}},
         "+ ++ -- -- - +"},
        {"a digit held in a grid repeats in the cell editor it opened, and back in the grid",
         {{Move::Down, Qt::Key_2, 1000, To::Grid},
          {Move::Rep, Qt::Key_2, 1500, To::Editor},
          {Move::Rep, Qt::Key_2, 1566, To::Grid},
          {Move::Up, Qt::Key_2, 1600, To::Grid}},
         "+ ++ ++ +"},
        {"the same press on its way from the window to its focus widget",
         {{Move::Down, Enter, 1000, To::FormWindow},
          {Move::Down, Enter, 1000, To::Button},
          {Move::Rep, Enter, 1500, To::Opened},
          {Move::Down, Enter, 1500, To::OpenedButton}},
         "+ + -- -"},
        {"held in another program: its repeats, marked or not, and its release",
         {{Move::Pair, Qt::Key_Down, 1500, To::Box},
          {Move::Rep, Qt::Key_Down, 1533, To::Box},
          {Move::Pair, Qt::Key_Down, 1566, To::Box},
          {Move::Up, Qt::Key_Down, 1600, To::Box},
          {Move::Down, Qt::Key_Down, 2000, To::Box}},
         "-- -- -- - +"},
        {"let go here, then held down in another program",
         {{Move::Down, Enter, 1000, To::Button},
          {Move::Up, Enter, 1100, To::Button},
          {Move::Pair, Enter, 1500, To::Button},
          {Move::Up, Enter, 1600, To::Button}},
         "+ + -- -"},
        {"held while the program lost the keyboard and got it back",
         {{Move::Down, Qt::Key_Down, 1000, To::Box},
          {Move::Lost},
          {Move::Pair, Qt::Key_Down, 1500, To::Box},
          {Move::Up, Qt::Key_Down, 1600, To::Box}},
         "+ + -- -"},
        {"let go and pressed again at once: a new press acts",
         {{Move::Down, Enter, 1000, To::Button},
          {Move::Up, Enter, 1100, To::Button},
          {Move::Down, Enter, 1150, To::Button},
          {Move::Up, Enter, 1200, To::Button}},
         "+ + + +"},
        {"held here until another program took the keyboard, let go there, pressed here again",
         {{Move::Down, Enter, 1000, To::Button},
          {Move::Rep, Enter, 1500, To::Button},
          {Move::Lost},
          {Move::Marked, Enter, 3000, To::Button},
          {Move::Up, Enter, 3100, To::Button}},
         "+ -- + + +"},
        {"keys the program sends itself while Enter is held",
         {{Move::Down, Enter, 1000, To::Button},
          {Move::Sent, Enter, 0, To::OpenedButton},
          {Move::Rep, Enter, 1500, To::OpenedButton},
          {Move::Sent, Enter, 0, To::OpenedButton}},
         "+ + -- +"},
    };
    ulong base = 0;  // each case's times after the last one's, as the clock goes
    for (const Case& c : cases) {
        std::vector<Step> steps = c.steps;
        for (Step& s : steps)
            if (s.time != 0) s.time += base;
        base += 100000;
        EXPECT_EQ(run(steps).toStdString(), c.delivered.toStdString()) << c.what;
    }
}
