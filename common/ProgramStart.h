#pragma once

#include <QString>
#include <functional>

// Starting another program of the suite from the running program's own folder, detached, with
// no arguments. The installation the system ini names is not where it comes from: an ORVPATH
// whose exe/ is another folder, or one others may write, changes no program started.
namespace ProgramStart {

// Starts <the running program's folder>/<program> once it is checked as at the start (no user
// but root, the installation's owner and the one who runs may change it or a folder or link on
// its way). A program that cannot be started, or may not be, is reported in a critical box with
// `errorTitle` naming it (and why it may not), and nothing is started (otherwise the hand-over
// would just end with nothing on the screen). Returns whether it started.
bool Start(const QString& program, const QString& errorTitle);

// Test seam: the folder the programs are started from in place of the running program's own;
// empty restores it.
void setProgramsFolder(const QString& folder);

// Whether Start would run `program`: where it is missing or cannot be run, or another user may
// change it or a folder or link on its way, the box Start shows says so and false is returned.
// For a caller that would otherwise change something for a program that then cannot start.
bool MayStart(const QString& program, const QString& errorTitle);

// As Start, handing the program the descriptor `inheritedFd` (which must not be closed on exec)
// under the environment variable `variable`: a lock the program takes over. When nothing
// starts, `letGo` runs before the box, so no box waits for the user while the lock is held.
bool StartWithDescriptor(const QString& program, const QString& errorTitle, const char* variable,
                         int inheritedFd, const std::function<void()>& letGo);

// The hand-over of Main and Master: gives this program's windows time to go (30 turns of
// pumping and 10 ms sleep) before the other program appears, then starts it.
bool HandOver(const QString& program, const QString& errorTitle);

}  // namespace ProgramStart
