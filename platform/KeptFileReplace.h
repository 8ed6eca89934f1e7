#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>

// Replaces a small file's whole content the safe way: written beside it, flushed, renamed
// over it, and the folder flushed, so a crash leaves the old file or the new one, never a
// part. The new file keeps the old one's owner, group and mode (a rewrite by root must not
// take a file from its owner); a file that did not exist gets the mode new files get. Where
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
};
