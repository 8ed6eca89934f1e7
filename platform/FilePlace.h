#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <optional>

// Where a file really lies, whether the suite may write there, and putting a folder's entries
// on disk.
namespace FilePlace {

// The file `path` leads to, through a chain of links: its end (also a missing one, never a link
// on the way), else `path` itself. A file is replaced in the target's place, so the link stays and
// leads to the new file.
QString target(const QString& path);

// Whether a file or folder may be written. Its owner's write bit stands for the read-only
// attribute, whoever runs, root included (as for the ini files): a read-only data folder
// means the same to every user.
bool mayWrite(const QString& path);

// Whether `path` exists and may not be written (see mayWrite).
bool isReadOnly(const QString& path);

// Why the file `path` may not be written, as a line for the user, when the file itself or else
// its folder is read-only (the file named before its folder), or when it is no regular file.
// Empty when none is; a missing folder is not read-only.
QString whyNotWritable(const QString& path);

// What a path leads to, links followed, as far as reading it goes: a regular file; anything else
// (a FIFO, a device, a folder), which is never to be read as a file; or nothing that can be
// looked at (missing, not searchable), with errno saying why.
enum class Kind { Regular, NotRegular, NoAccess };

// Looks at `path` without opening it: opening a FIFO waits for a writer, and a device such as
// /dev/zero never ends. `st` gets what was seen.
Kind kindOf(const QString& path, struct stat* st = nullptr);

// Whether `path` leads to a folder, links followed; a link to a device, FIFO or file is none.
bool isFolder(const QString& path);

// Opens the regular file `path` for reading: refused before it is opened when it is not one,
// opened without waiting, and checked again on the descriptor, so that a FIFO or a link put in
// its place meanwhile is refused too. The descriptor, else -1 and `kind` says why.
int openRegular(const QString& path, Kind* kind = nullptr);

// The content of the regular file `path` (its first `maxBytes` when that is not negative), opened
// as openRegular does; nullopt when it is none, cannot be opened or a read fails (`kind` says
// NotRegular for a file that is no regular one).
std::optional<QByteArray> readRegular(const QString& path, Kind* kind = nullptr,
                                      qint64 maxBytes = -1);

// Forces the folder's entries to disk; failures are ignored (some file systems refuse it).
void syncFolder(const QString& folder);

}  // namespace FilePlace
