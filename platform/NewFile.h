#pragma once

#include <sys/types.h>

#include <QString>

// Files made new where other users may put things too: never at a name someone could have
// planted beforehand. Every create is O_CREAT|O_EXCL|O_NOFOLLOW, so a link, FIFO, folder or file
// already standing at the name is never opened, followed, truncated or given away.
namespace NewFile {

// Makes a new file beside `target`, named `.<target's name>.<random>.<suffix>` in its folder,
// private (0600) until its maker gives it an owner and mode. The descriptor (write only), with
// the name in `made`; -1 with errno set when none can be made.
int createBeside(const QString& target, const QString& suffix, QString* made);

// Makes the file `path` new, exactly at that name: -1 with errno EEXIST when anything stands
// there already (a dangling link too). `flags` adds to O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC and
// should name the access (O_WRONLY or O_RDWR).
int createExact(const QString& path, int flags, mode_t mode = 0600);

// Whether the name `name` in the folder `dirFd` (AT_FDCWD: a path) still stands for the regular
// file open as `fd`, never followed through a link: what its maker wrote is what gets renamed.
bool stillNamed(int fd, int dirFd, const QByteArray& name);

// A random part for a name: `letters` letters and digits, from the system's generator.
QString randomPart(int letters = 12);

}  // namespace NewFile
