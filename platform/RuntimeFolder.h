#pragma once

#include <QString>

// Where the suite keeps its lock files: one place for each user on a machine, whatever the
// environment says (XDG_RUNTIME_DIR, HOME, TMPDIR differ between a desktop and a console). That
// is ~/.cache/orvane-<machine> in the home the system records for the user, where no other user
// can take the name first; only a user without a home of their own falls back to
// /tmp/orvane-<uid>. Such a folder is a real folder (no link), owned by this user, mode 0700,
// and no other user may rename it or a folder on its way. The folder may move while a program
// runs (the home's mode, a cleared cache, the host name): every lock is also a mark in the
// process (ProcessMark), which is where the user's copies find each other.
class RuntimeFolder {
public:
    // The folder, created when needed; "" when no such folder can be had. $ORV_LOCK_DIR names
    // another (the tests give each run its own), used only where it is such a folder; where it
    // is not, refusal() says why and no lock is had.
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

    // The name of the mark for `name` of that kind: a hash, as the file's, of the name and of
    // $ORV_LOCK_DIR where it is given.
    static QString markName(const QString& kind, const QString& name);

    // Anything at a lock file's name that is not this user's own was put there by another user
    // while the folder was open to others: it is no lock of this user's programs and is not
    // believed. It is removed, and a box names it and its owner; where it cannot be removed,
    // a box says so and the answer is false (no lock can be had there).
    static bool dropPlanted(const QString& lockFile);

    // Why the folder $ORV_LOCK_DIR names cannot be had, as a box's text naming the folder and
    // its owner or the cause; "" when it can, or none is given.
    static QString refusal();
};
