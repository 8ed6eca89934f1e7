#pragma once

#include <QString>

// The line of a file-error box when a file could not be made in a folder the user chose (a
// backup, a history file): the folder, and who may write it (its owner, group and mode), or a
// folder on its way the user may not open. The folder may be one another user chose and
// remembered in the shared settings.
namespace FolderRefusal {

// Indented as the hints of those boxes; names the folder even where its rights do not say why.
QString line(const QString& folder);

// Why no file of this user's may take the name `target` though its folder may be written: the
// folder's sticky bit, and another user's entry at that name (a file, link, named pipe or
// folder), named with its owner. Indented the same; empty where that is not the case.
QString stickyEntry(const QString& target);

}  // namespace FolderRefusal
