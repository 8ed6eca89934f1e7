#pragma once

#include <QString>
#include <functional>

#include "storekeep/EngineError.h"

// Saves the live database into a backup file as one committed state, while other programs may
// go on committing: the engine's online backup copies every page under one read lock, so a
// commit made meanwhile is either wholly in the copy or not at all. The copy is checked
// (integrity) before it takes the backup's name; an older file of that name stays until then.
//
// The copy is staged beside the target under a hidden name of its own, announced first by a
// marker file that names it. A save cut off by a kill leaves both; the next save into that
// folder clears what its markers name, and never a file it did not create.
//
// Error numbers are those of the file-management box (see DbFileReplace); 3049 for a copy that
// fails the check, 3218 when another program holds the file past the busy wait.
class DbBackup {
public:
    // `sizeLimited`, when given, tells whether the limit on the size of a file this program may
    // write (`ulimit -f`) stopped the copy: its error (61) then says nothing of the disk's room.
    static EngineError save(const QString& live, const QString& target,
                            bool* sizeLimited = nullptr);

    // Removes the staged copies and markers that interrupted saves into `folder` left.
    static void clearLeftovers(const QString& folder);

    // Test seam: runs with the staged copy's path once it is complete and checked, just before
    // it is renamed; nullptr to remove.
    static void setBeforeRename(std::function<void(const QString& staged)> hook);

private:
    static EngineError saveCopy(const QString& live, const QString& target);
};
