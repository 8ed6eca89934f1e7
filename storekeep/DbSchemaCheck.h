#pragma once

#include <QString>

#include "storekeep/EngineError.h"

struct sqlite3;

// Whether a database file holds exactly the schema the programs are built with: every table,
// column, type, constraint and index of it, and nothing else but the engine's own statistics
// tables (what ANALYZE writes). A trigger, a view or a table that another program left in a
// file would otherwise run, or be read, in the live data.
//
// Definitions are compared as written, blanks and letter case aside; every file this system
// has ever written holds the same definitions.
class DbSchemaCheck {
public:
    struct Fault {
        enum class Kind {
            None,
            NotAFile,      // a FIFO, a device, a folder: nothing to open
            NotADatabase,  // no database, or a damaged one
            Unreadable,    // missing, not readable, held by another program: see `error`
            MissingTable,
            MissingColumn,
            TableDiffers,
            MissingIndex,
            IndexDiffers,
            ExtraObject,
        };
        Kind kind = Kind::None;
        QString table;       // the table in question (of a column, of an index)
        QString name;        // the column, the index or the extra object
        QString objectType;  // of an extra object: "table", "index", "view" or "trigger"
        EngineError error;   // the same in the engine's numbers (3078, 3061, 3343 ...)

        bool isSet() const { return kind != Kind::None; }
    };

    // The kind of the file `path` (links followed), looked at without opening it: NotAFile for
    // anything but a regular file, NotADatabase for an empty one, Unreadable when it cannot be
    // looked at (missing: 3024); None for a file worth opening.
    static Fault lookAt(const QString& path);

    // Checks the file `path` (links followed) and changes not a byte of it: a file that is not
    // a regular one is refused before it is opened (opening a FIFO would wait for a writer),
    // and a database is opened read-only. A file beside the journal of an interrupted commit,
    // which the engine must roll back first, is checked on a private copy of the two (see
    // JournalledCopy): 3026 when there is no room for it.
    static Fault checkFile(const QString& path);

    // Compares the schema of the open database `db` with the programs' own.
    static Fault compare(sqlite3* db);

    // The schema text the programs are built with.
    static QString schemaText();
};
