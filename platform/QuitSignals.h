#pragma once

#include <functional>

class QWidget;

// SIGTERM, SIGHUP and SIGINT (a log-out, a shut-down, an administrator's kill) end the program
// as its own quit does, so that the reader, the lock files and the work files are let go. The
// handler only writes a byte to a pipe; the event loop reads it. From then on no box waits
// (MsgBox answers it at once), and the user's clicks and keys, those that wait for a locked
// window too, act no more (LockedInput). A program that settles first (settleFirst) handles what it
// has already received, then calls end(); else the end comes at once: it closes the open menus and
// modal dialogs and runs the program's quit, without its questions, and no dialog or event loop
// runs again before the program ends.
namespace QuitSignals {

// Catches the signals from now on. Call first thing in main(): a signal that comes before the
// application object exists waits in the pipe until the event loop reads it.
void catchSignals();

// Once the application object exists: `quit` runs in the event loop at the end (also after a
// signal that came before). It must end the program's loop; the loop is then told to exit all
// the same, so a program without a quit of its own just leaves its loop.
void onSignal(std::function<void()> quit);

// `settle` runs at the signal in place of the end and calls end() once the program has handled
// what it had received. An empty one ends at once again.
void settleFirst(std::function<void()> settle);

// The end after a signal, once: menus and modal dialogs close, the quit runs, every loop leaves.
void end();

// Whether a signal has been taken: the program is on its way out.
bool received();
// A signal has come, whether or not the event loop has taken it yet (a wait that lets no
// notifier run looks here).
bool caught();

// Closes the open menus, and the modal windows that `keep` does not keep (all without one):
// a dialog as at its Cancel. None of them waits for a user who has gone.
void closeWaitingWindows(const std::function<bool(const QWidget*)>& keep = {});

}  // namespace QuitSignals
