#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QEvent;
class QKeyEvent;

// A key held down acts on what had the focus when it went down, once. Held on a button, Enter
// would otherwise press it again and again: its repeats answer the question the first press
// opened, press the default button of the dialog it opened, or reach the window behind the
// one it closed and press the button there.
//
// So the repeats of a held key (and their releases) are dropped
// - in any control other than the one its press went to (a click into another box mid-hold
//   moves the focus, not the key; a grid's cell editor counts as its grid), and so in any other
//   window, and in every window of a program that did not see it go down (one started or
//   activated while it was held);
// - of Enter and Esc everywhere, and of Space on a button: each press of them answers a window
//   or presses a button. Arrows, Tab, Backspace and typing keys repeat where they went down
//   (in a grid, in a text box).
// A repeat is a press the window system marks as one, or a press of the same time as the
// release before it: the window system sends a repeat as a release and a press of one time,
// and marks them only when both were queued when the release was read.
// Keys the program sends itself carry no time and are never dropped; a new press after the
// key was let go acts as usual.
class HeldKeys {
public:
    // Whether `event` (a key press, its shortcut override or a key release) on its way to
    // `receiver` (a widget or a window) goes with a held key. Other events are only noted.
    bool drops(QObject* receiver, QEvent* event);

private:
    struct Hold {
        bool ours = false;          // went down in this program and is still held
        bool up = true;             // its latest event was a release
        ulong released = 0;         // the time of that release
        ulong pressed = 0;          // the time of its latest press
        bool pressDropped = false;  // what became of that press
        bool releaseDropped = false;
        QPointer<QWidget> window;   // where it went down
        QPointer<QWidget> control;  // the control there that had the focus
    };

    bool press(Hold& hold, QObject* target, const QKeyEvent& key);
    bool release(Hold& hold, QObject* target, const QKeyEvent& key);
    static bool elsewhere(const Hold& hold, QObject* target);
    void forget();

    QHash<quint64, Hold> m_holds;  // by the key's scan code (its Qt key without one)
};
