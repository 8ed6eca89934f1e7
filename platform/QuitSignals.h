#pragma once

#include <functional>

// SIGTERM, SIGHUP and SIGINT (a log-out, a shut-down, an administrator's kill) end the program
// as its own quit does, so that the reader, the lock files and the work files are let go. The
// handler only writes a byte to a pipe; the event loop reads it, closes the open menus and
// modal dialogs and runs the program's quit, without its questions. From then on no box waits
// (MsgBox answers it at once) and no dialog or event loop runs again before the program ends.
namespace QuitSignals {

// Catches the signals from now on. Call first thing in main(): a signal that comes before the
// application object exists waits in the pipe until the event loop reads it.
void catchSignals();

// Once the application object exists: `quit` runs in the event loop at the first signal (also
// at one that came before). It must end the program's loop; the loop is then told to exit all
// the same, so a program without a quit of its own just leaves its loop.
void onSignal(std::function<void()> quit);

// Whether a signal has been taken: the program is on its way out.
bool received();

}  // namespace QuitSignals
