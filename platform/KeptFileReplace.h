#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>

// Replaces a small file's whole content the safe way: written beside it, flushed, renamed
// over it, and the folder flushed, so a crash leaves the old file or the new one, never a
// part. The new file keeps the old one's owner, group and mode (a rewrite by root must not
// take a file from its owner); a file that did not exist takes its folder's (see
// takeFolderOwner). Where
// that cannot be (the old owner is another user, or the folder may not be written by this one)
// the file is written over in place: its new text first, then its length.
class KeptFileReplace {
public:
    // False, and the file as it was, when anything fails. A symbolic link is followed and
    // the file it names replaced.
    static bool write(const QString& path, const QByteArray& content);

    // Gives the new file `fd`, which is to take the place of the file `old` describes, that
    // file's owner, group and permission bits. False, with errno set, when this user may not:
    // only root may give a file to another user, or to a group the user is not in.
    static bool keepOwner(int fd, const struct stat& old);

    // As keepOwner, as far as this user may: the mode always, the group where the user is in
    // it, the owner only where the user may give the file away (root). False when the mode
    // could not be set.
    static bool keepOwnerWherePossible(int fd, const struct stat& old);

    // Gives the file `fd`, made new in `folder`, the folder's owner and group, so that a file
    // root makes in another user's installation stays that user's to replace, and
    // newFileMode; as far as this user may (see keepOwnerWherePossible).
    static bool takeFolderOwner(int fd, const QString& folder);

    // The mode of a file made new in the folder `folder` describes: the user's usual one,
    // with the group's write bit where the folder's group may write and the group may read
    // the file (a folder everyone may write, such as /tmp, shares nothing with a group).
    static mode_t newFileMode(const struct stat& folder);

    // The mode a new file gets under the process's mask: 0666 less the mask.
    static mode_t usualMode();
};
