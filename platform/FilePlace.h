#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <optional>

// Where a file really lies, whether the suite may write there, and putting a folder's entries
// on disk.
namespace FilePlace {

// Links are followed only where they are to be trusted: a link owned by root, by the user who
// runs, or by the owner of what it names (for a name that is missing: of the folder it would be
// made in). The rule holds for every link along a path, also for links to folders and for every
// link of a chain; otherwise another user could lead a program run as root to write into a file
// they may not write. Paths are walked one name at a time from open folders, never followed by
// the system, so nothing can be swapped between the check and the use.

// A name as reached through trusted links: the folder that holds it, open (O_PATH), and the name
// in it. Closes its folder when it goes.
struct Place {
    Place() = default;
    Place(Place&& other) noexcept;
    Place& operator=(Place&& other) noexcept;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();

    bool ok() const { return dirFd >= 0; }

    int dirFd = -1;   // the folder, or -1 when the walk failed
    QByteArray name;  // the last name in it (never a link once ok())
    QString path;     // the same as a path, for messages and for calls that take paths
    bool exists = false;
    struct stat st {};  // what stands at the name, not followed (when it exists)
    int error = 0;      // why the walk failed (errno; EPERM for a link not to be followed)
    QString failedAt;   // the name the walk failed at (the link it would not follow)
    QString refusal;    // a line for the user naming that link, its owner and what it names
};

// Walks `path` to its last name, links followed under the rule above (a link at the end as
// well). A missing last name is no failure: ok() with exists false.
Place resolve(const QString& path);

// A line for the user when a link on the way to `path` is not to be followed: the link, its
// owner, and what it names with that one's owner. Empty when every link may be followed (or the
// path fails for another reason).
QString refusedLink(const QString& path);

// The file `path` leads to, through a chain of links: its end (also a missing one, never a link
// on the way), else `path` itself. A file is replaced in the target's place, so the link stays and
// leads to the new file. Links are followed only as the rule above lets: where one may not be
// followed, that link itself is returned, so a file written there replaces the link and never
// what it names; refusedLink(path) tells why, for the caller's box.
QString target(const QString& path);

// Whether a file or folder may be written. Its owner's write bit stands for the read-only
// attribute, whoever runs, root included (as for the ini files): a read-only data folder
// means the same to every user.
bool mayWrite(const QString& path);

// Whether `path` exists and may not be written (see mayWrite).
bool isReadOnly(const QString& path);

// Why the file `path` may not be written, as a line for the user: a link on the way that is not
// to be followed (see refusedLink), the file itself or else its folder read-only (the file named
// before its folder), or a file that is no regular one. Empty when none is; a missing folder is
// not read-only.
QString whyNotWritable(const QString& path);

// What a path leads to, links followed as for a write (the rule above), as far as reading it
// goes: a regular file; anything else (a FIFO, a device, a folder), which is never to be read as
// a file; nothing that can be looked at (missing, not searchable), with errno saying why; or a
// link on the way that is not to be followed (refusedLink names it), errno EPERM.
enum class Kind { Regular, NotRegular, NoAccess, Refused };

// Looks at `path` without opening it: opening a FIFO waits for a writer, and a device such as
// /dev/zero never ends. `st` gets what was seen.
Kind kindOf(const QString& path, struct stat* st = nullptr);

// Whether `path` leads to a folder, links followed; a link to a device, FIFO or file is none.
bool isFolder(const QString& path);

// Opens the regular file `path` for reading at the very name the walk reached: refused before
// it is opened when it is not one or a link on the way is not to be followed, opened without
// waiting, and checked again on the descriptor, so that a FIFO or a link put in its place
// meanwhile is refused too. The descriptor, else -1 and `kind` says why.
int openRegular(const QString& path, Kind* kind = nullptr);

// The content of the regular file `path` (its first `maxBytes` when that is not negative), opened
// as openRegular does; nullopt when it is none, cannot be opened or a read fails (`kind` says
// NotRegular for a file that is no regular one; errno says why a read of a regular one failed).
std::optional<QByteArray> readRegular(const QString& path, Kind* kind = nullptr,
                                      qint64 maxBytes = -1);

// The content of the regular file a walk reached, opened at that very name in its open folder,
// so nothing swapped in since the walk is read.
std::optional<QByteArray> readPlace(const Place& place);

// The regular file a walk reached, opened for reading at that very name (never a link or a FIFO
// put there since); -1 with errno set otherwise (EINVAL for what is no regular file).
int openPlace(const Place& place);

// What kind of file `mode` describes, as a word for the user (名前付きパイプ, フォルダ, リンク…).
QString kindName(mode_t mode);

// Forces the folder's entries to disk; failures are ignored (some file systems refuse it).
void syncFolder(const QString& folder);

}  // namespace FilePlace
