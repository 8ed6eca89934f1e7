#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/HeldKeys.h"

class QKeyEvent;

// A box closed with a quick double press, or with a key held down, takes only the first press:
// the presses after it reach whatever has the focus once the box has gone. After a scan's stock
// warning that is the grid, whose Enter moves on to the code box, still holding the code, whose
// next Enter stores the code once more; after Qt's print dialog it is the label dialog behind,
// which a second Esc would close with all that was chosen in it.
//
// So after any modal window (a message box, a question, a chooser, Qt's print dialog, a form's
// dialog) that hides once a typed key reached it, further presses of that key are dropped:
// - while the key is held down, its repeats, however long it is held (until it is released);
// - a new press while it follows the one before within the desktop's interval that tells two
//   separate presses apart (keyboardInputInterval).
// The times are those of the key events, so a key that waited in the queue while the program
// was busy counts by when it was typed. Another key, a click, or a new press after a pause ends
// this and is handled as usual; keys the program sends itself carry no time and are never
// dropped.
//
// The same watch drops the repeats of a key held down that go elsewhere than where it went
// down, or that would act once more (HeldKeys).
class BoxClosingKeys : public QObject {
public:
    // For an application that hands every event to drops() before anything else sees it (the
    // programs' own): from now on the windows are watched that way.
    static void routeThroughApplication();
    // Whether `event`, on its way to `receiver`, goes with a closed box or a held key; such an
    // event is not delivered.
    static bool drops(QObject* receiver, QEvent* event);

    // For any other application: watches through an application event filter, put ahead of
    // the filters installed before this call. A message box calls it as it opens.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        int key = 0;
        ulong time = 0;      // 0: none
        bool down = false;   // not released yet
        ulong released = 0;  // the time of its latest release
    };

    explicit BoxClosingKeys(QObject* parent);
    static BoxClosingKeys& instance();
    bool keyPress(QObject* watched, const QKeyEvent& key);
    bool keyRelease(const QKeyEvent& key);
    bool dropped(const QKeyEvent& key);
    void closed();

    bool m_routed = false;  // the application hands events to drops()

    QPointer<QWidget> m_box;  // the modal window the last typed key went to
    Press m_closing;          // that key
    Press m_run;              // the key that closed a box and its latest press; key 0: none
    HeldKeys m_held;
};
