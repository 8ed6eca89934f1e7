#pragma once

#include <QString>

#include "storekeep/DbSchemaCheck.h"
#include "storekeep/EngineError.h"

// Whole-file work on a closed database: saving a copy of it, and putting another database
// file (a backup or the empty template) in its place. Nothing here ever leaves the live file
// half written or replaced by a file the programs cannot use: the new file is staged beside
// the live one, checked, and renamed over it only when nobody holds the database.
//
// Error numbers are those of the file-management box: 7 out of memory, 52 device not ready,
// 53 file not found, 61 disk full, 70 permission denied, 75 path/file access error, 76 path
// not found; and for a file that is not ours: 3343 not a database, 62 shorter than its header
// says, 3049 damaged, 3343 also for any difference from the programs' schema (a table, column,
// index, trigger or view); 3196 database in use.
class DbFileReplace {
public:
    // Checks that `path` is a whole, sound database with exactly the programs' schema (no
    // trigger, view or table of another program). Error number 0 when it is; `foreign`, when
    // given, says what differs from the schema.
    static EngineError checkDatabase(const QString& path, DbSchemaCheck::Fault* foreign = nullptr);

    // Copies the database `live` to `target`, replacing an older file of that name only once
    // the copy is complete on disk.
    static EngineError saveCopy(const QString& live, const QString& target);

    // Puts a checked copy of `source` in place of `live` (of the file at the end of its chain
    // of links: the links stay). `source` is copied with its journal or write-ahead log as one
    // committed state and only read: 3218 when another program keeps writing it past the wait.
    // 3196 while any connection holds `live`, an idle one of the suite too; 53 when a link
    // leads to nothing. On any failure `live` keeps its bytes and nothing
    // is left beside it. The new file keeps the live file's owner, group and mode. Where this
    // user cannot give a new file them (the file is another user's) but may write the file and
    // its folder, the checked copy is written into the file itself (InPlaceCopy): it keeps its
    // inode too. Where the user may not write it, or it is no database the engine can hold,
    // 70 and `ownerRefused` set. A `source` whose schema differs from the programs' is refused
    // before it is copied where it can be read as it lies (after the copy where its journal
    // must be rolled back first), with `foreign` saying what differs. A copy that a read or
    // write of the disk stopped (57 for an I/O error, 62 for a read of `source` that ended
    // before its end) names in `failedFile` the file that step worked on.
    static EngineError replace(const QString& source, const QString& live,
                               bool* ownerRefused = nullptr,
                               DbSchemaCheck::Fault* foreign = nullptr,
                               QString* failedFile = nullptr);

    // The bytes of the pages the database `path` uses (its free pages left out), from its
    // header: about the size of a compacted copy. 0 for a file that is no database.
    static qint64 usedBytes(const QString& path);

    // The start of the name of the private folder a restore stages its copy in, beside the live
    // file (beside a link's target); six random letters or digits follow.
    static QString stagingStem(const QString& live);

    // The file-management error number for a system error code; `naming` is true when the
    // error came from looking up a name (a missing name is then a missing folder).
    static int fileErrorNumber(int sysErrno, bool naming);
};
