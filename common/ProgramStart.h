#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/ProgramLaunch.h"

// Starting another program of the suite from the folder this one was started from, with no
// arguments, in a session of its own. The installation the system ini names is not where it
// comes from: an ORVPATH whose exe/ is another folder, or one others may write, changes no
// program started.
namespace ProgramStart {

// Starts <the folder this program was started from>/<program> once it is checked as at the
// start (no user but root, the installation's owner and the one who runs may change it or a
// folder or link on its way). A program that cannot be started, may not be, or cannot be
// executed (its interpreter missing, no program) is reported in a critical box with
// `errorTitle` naming it and why, and nothing is started (otherwise the hand-over would just
// end with nothing on the screen). Returns whether it started.
bool Start(const QString& program, const QString& errorTitle);

// Test seam: the folder the programs are started from in place of the running program's own;
// empty restores it.
void setProgramsFolder(const QString& folder);

// Where `program` would be started from now.
QString PathOf(const QString& program);

// Whether Start would run `program`: where it is missing or cannot be run, or another user may
// change it or a folder or link on its way, the box Start shows says so and false is returned.
// For a caller that would otherwise change something for a program that then cannot start.
bool MayStart(const QString& program, const QString& errorTitle);

// As Start, with `extra` added to the program's environment (descriptors it names must carry
// no close-on-exec), returning the started program to watch. When nothing starts, `letGo` runs
// before the box, so no box waits for the user while a lock is held.
std::unique_ptr<ProgramLaunch> Launch(const QString& program, const QString& errorTitle,
                                      const ProgramLaunch::Environment& extra,
                                      const std::function<void()>& letGo);

// The hand-over of Main and Master: gives this program's windows time to go (30 turns of
// pumping and 10 ms sleep) before the other program appears, then starts it and waits until
// it is up or says it is a second copy; one that ends before, whatever its status, is named
// in a box with how it ended, and one that is neither up nor ended within kUpWaitMs is named
// with its process number, left running.
bool HandOver(const QString& program, const QString& errorTitle);

// How long HandOver waits for the started program to be up.
constexpr int kUpWaitMs = 15000;

}  // namespace ProgramStart
