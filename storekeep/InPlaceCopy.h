#pragma once

#include <QString>

#include "storekeep/EngineError.h"

class SqliteDb;

// Puts new content into the open database file itself, for a user who may write the file but
// cannot give a new file its owner (an employee on the administrator's shared data file): a
// file renamed into its place would be that user's, and would take the data from its owner.
// The engine's backup writes every page through the file's journal in one transaction, so a kill
// or a power cut leaves the old content or the new, never a mix; the file keeps its owner, group,
// mode and inode.
namespace InPlaceCopy {

// Whether `live` (links followed) must be written in place by this user: it exists and a new
// file could not be given its owner, group and mode.
bool needed(const QString& live);

// Whether this user may write `live` and make its journal beside it (the kernel's answer, ACLs
// included).
bool mayWrite(const QString& live);

// Writes the whole database `source` into the database `dest` holds exclusively; `dest` ends with
// exactly `source`'s pages. Error numbers as the file-management box knows them (70 for a file or
// folder this user may not write, 61 for a full disk), else the engine's.
EngineError write(SqliteDb& dest, const QString& source);

}  // namespace InPlaceCopy
