#pragma once

#include <QString>

// Where the suite keeps its lock files: one place for each user on a machine, whatever the
// environment says (XDG_RUNTIME_DIR, HOME, TMPDIR differ between a desktop and a console), so
// that every copy of every program of the user meets the others' locks. That is
// ~/.cache/orvane-<machine> in the home the system records for the user, where no other user can
// take the name first; only a user without a home of their own falls back to /tmp/orvane-<uid>.
// Such a folder is a real folder (no link), owned by this user, mode 0700, and no other user may
// rename it or a folder on its way; a lock is never kept anywhere else.
class RuntimeFolder {
public:
    // The folder, created when needed; "" when no such folder can be had (refusal() says why).
    // $ORV_LOCK_DIR names another (the tests give each run its own), used only where it is
    // such a folder.
    static QString path();

    struct Place {
        QString path;
        QString refusal;
    };
    // The place for this user where the system records `home` as their home ("" for none) and
    // the temp folder is `temp`.
    static Place placeFor(const QString& home, const QString& temp);

    // Sets $XDG_RUNTIME_DIR to that folder where it names no private folder of this user's
    // (unset, as root under sudo, or another user's), so that Qt uses it instead of warning at
    // every start. Call before the application object exists.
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
