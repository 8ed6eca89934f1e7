#pragma once

#include <QString>

// The line of a file-error box when a file could not be made in a folder the user chose (a
// backup, a history file): the folder, and who may write it (its owner, group and mode), or a
// folder on its way the user may not open. The folder may be one another user chose and
// remembered in the shared settings.
namespace FolderRefusal {

// Indented as the hints of those boxes; names the folder even where its rights do not say why.
QString line(const QString& folder);

}  // namespace FolderRefusal
