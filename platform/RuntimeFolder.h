#pragma once

#include <QString>

// Where the suite keeps its lock files: $XDG_RUNTIME_DIR when it is this user's own private
// folder, else ~/.cache/orvane-<machine> in the user's own home, where no other user can take
// the name first; only a user without a home of their own falls back to a folder under the temp
// folder. Such a folder is a real folder (no link), owned by this user, mode 0700; a lock is
// never kept anywhere else.
class RuntimeFolder {
public:
    // The folder, created when needed; "" when no such folder can be had (refusal() says why).
    static QString path();

    // Sets $XDG_RUNTIME_DIR to that folder when it names another (unset, or a folder that is
    // not this user's own), so that Qt uses it too instead of warning at every start (as root,
    // under sudo) and the programs this one starts find the same locks. Call before the
    // application object exists.
    static void exportPath();

    // The lock file for `name` of the given kind ("program", "window"). The file name is a hash
    // of the name, so no outside text ever becomes part of a path. "" when there is no folder.
    static QString lockFile(const QString& kind, const QString& name);

    // Anything at a lock file's name that is not this user's own was put there by another user
    // while the folder was open to others: it is no lock of this user's programs and is not
    // believed. It is removed, and a box names it and its owner; where it cannot be removed,
    // a box says so and the answer is false (no lock can be had there).
    static bool dropPlanted(const QString& lockFile);

    // Why there is no folder, as a box's text naming the folder and its owner or the cause;
    // "" when there is one.
    static QString refusal();
};
