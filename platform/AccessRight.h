#pragma once

#include <sys/stat.h>

#include <QString>

// Which right the running user lacks on a file or folder, said with the file's owner, group and
// mode, so that a box names the true cause: a file another user keeps to themselves, a folder of
// a group the user is not in, or a file that is read-only for everyone. Whether a right is
// lacking is the kernel's answer for this user (ACLs included), never a guess from the mode.
namespace AccessRight {

enum Right { Read = 1, Write = 2, Enter = 4 };  // Enter: a folder's search right

// A user's or group's name, or its number where the system knows no name.
QString userName(uid_t uid);
QString groupName(gid_t gid);
// Whether the user `uid` is in the group `gid` (its own group or one it is listed in). A user
// this system knows no account of is taken to be: it was named by whoever shared the file.
bool isMember(uid_t uid, gid_t gid);

// A line for the user when the running user lacks any of `rights` on what `st` describes at
// `path` (a folder's write means making files in it); empty when it has them. Root has every
// right. The group the user is not in is named only where that group's own right would give
// what is lacking.
QString missing(const QString& path, const struct stat& st, int rights);

// Why the running user may not write the file `path` (links followed): the file itself, else
// its folder, which the engine's journal needs. Empty when neither says why.
QString toWrite(const QString& path);

// Why the running user may not make a file in the folder `folder`: a folder on its way the user
// may not enter, else the folder's own write right. Empty when neither says why.
QString toCreateIn(const QString& folder);

// Why the running user may not remove the file `path` from its folder: a folder on its way the
// user may not enter, the folder's own write right, else the folder's sticky bit, which keeps a
// file for its owner, the folder's owner and root. Empty when the kernel would let it.
QString toRemove(const QString& path);

// Why the running user cannot read the file `path`: a folder on its way the user may not enter,
// else the file's own read right. Empty when neither says why.
QString toRead(const QString& path);

// Why the running user cannot reach the file `path`: the first folder on its way, its own folder
// included, that the user may not enter. Empty when every one may be entered.
QString toReach(const QString& path);

}  // namespace AccessRight
