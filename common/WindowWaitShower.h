#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <vector>

#include "platform/OtherProgramWait.h"
#include "platform/PauseWaker.h"

// What a window does while a step waits on another program (OtherProgramWait): at the first
// pause the main window shows itself busy as the busy lock does (grey, the hourglass, painted
// at once so a question just closed is gone), and what the user does to it waits with what it
// was made on (LockedInput); each pause lets the window system's events in (painting, input)
// but no timer and no notifier (the reader's port, a signal: they are taken after the wait), so
// nothing else reaches the store meanwhile. At the end the
// lock goes as a step's own does, and the input that waited acts after the step. A step that
// holds the lock already only gets its window painted.
//
// Where a dialog is over the window, the dialog takes no input meanwhile: the window system
// keeps it for after the wait.
class WindowWaitShower : public QObject, public OtherProgramWait::Shower {
public:
    // Made for the program's application and installed; gone with it.
    static void installForProgram();

    void begin(int longestMs) override;
    void pause(int ms) override;
    void end() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowWaitShower(QObject* parent);
    ~WindowWaitShower() override;

    std::vector<QPointer<QSocketNotifier>> m_heldNotifiers;
    bool m_lockedHere = false;
    bool m_inputForAfter = false;
    PauseWaker m_waker;
};
