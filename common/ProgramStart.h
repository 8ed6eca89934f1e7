#pragma once

#include <QString>

// Starting another program of the suite from <OrvPath>/exe, detached, with no arguments.
namespace ProgramStart {

// Starts <orvPath>\exe\<program>. A program that cannot be started is reported in a
// critical box with `errorTitle` (otherwise the hand-over would just end with nothing on the
// screen). Returns whether it started.
bool Start(const QString& orvPath, const QString& program, const QString& errorTitle);

// As Start, handing the program the descriptor `inheritedFd` (which must not be closed on exec)
// under the environment variable `variable`: a lock the program takes over.
bool StartWithDescriptor(const QString& orvPath, const QString& program, const QString& errorTitle,
                         const char* variable, int inheritedFd);

// The hand-over of Main and Master: gives this program's windows time to go (30 turns of
// pumping and 10 ms sleep) before the other program appears, then starts it.
bool HandOver(const QString& orvPath, const QString& program, const QString& errorTitle);

}  // namespace ProgramStart
