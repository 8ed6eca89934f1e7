#pragma once

#include <sys/types.h>

#include <QByteArray>

// The new file a rewrite writes beside the file it replaces: `.<name>.<random>.tmp` in the same
// folder, made with O_EXCL|O_NOFOLLOW under a name no one can guess, private (0600), and held
// (an flock) by its maker for as long as it has it open. A rewrite killed before its rename
// leaves one behind; the hold tells a live rewrite's from such a leftover, so the next rewrite
// of the same file can clear what killed ones left.
class ReplaceTemp {
public:
    // Makes and holds a new one for `name` in the folder `dirFd`: its descriptor (write only)
    // and its name in `temp`; -1 with errno set when none can be made.
    static int create(int dirFd, const QByteArray& name, QByteArray* temp);

    // Removes the ones for `name` in the folder `dirFd` that nobody holds: regular files of this
    // user, never followed through a link, never a live rewrite's. Root's also those of
    // `givenTo`, the user its rewrites give the new file to (the file's owner, or the folder's
    // for a new file): a killed rewrite by root leaves its file to that user. Never another
    // user's.
    static void clearUnheld(int dirFd, const QByteArray& name, uid_t givenTo = uid_t(-1));

    // Whether `entry` is a name create() gives for `name`.
    static bool isTempOf(const QByteArray& entry, const QByteArray& name);
};
