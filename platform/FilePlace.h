#pragma once

#include <QString>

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
// its folder is read-only (the file named before its folder). Empty when neither is; a missing
// folder is not read-only.
QString whyNotWritable(const QString& path);

// Forces the folder's entries to disk; failures are ignored (some file systems refuse it).
void syncFolder(const QString& folder);

}  // namespace FilePlace
