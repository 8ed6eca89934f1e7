#pragma once

// What tells the run command that a program of the suite runs from an installation: each
// program holds a shared flock on the installation's DB folder for its whole run. Only the
// installation's users may open that folder (the owner, and the group or ACL it is shared
// with), so no outsider can fake a hold, and an upgrade replaces the programs but never the
// folder, so a program whose file was replaced still holds it. The run tries the lock
// exclusively and, where it cannot have it, names the holders from the kernel's lock table.
namespace InstallationHold {

// Takes the hold on the DB folder of the installation the running program came from (the
// folder holding its programs' folder) and names the process `program`, by which the lock
// table's reader knows it whatever name it was started by. Where the folder cannot be opened
// (no installation around the program, or a user it is not shared with) nothing is held.
// Call first thing in main(): the descriptor is closed on exec, so a program this one starts
// holds the folder in its own name or not at all.
void take(const char* program);

}  // namespace InstallationHold
