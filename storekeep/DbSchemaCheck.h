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
            ExtraColumn,
            ColumnDiffers,  // see `aspect`, `expected` and `found`
            TableDiffers,   // a constraint of the table itself

            MissingIndex,
            IndexDiffers,
            ExtraObject,
        };
        Kind kind = Kind::None;
        QString table;       // the table in question (of a column, of an index)
        QString name;        // the column, the index or the extra object
        QString objectType;  // of an extra object: "table", "index", "view" or "trigger"
        // What of a column differs, and its value here and in the file.
        enum class Aspect { None, Type, Collation, NotNull, Default, Key, Position };
        Aspect aspect = Aspect::None;
        QString expected;
        QString found;
        // The same in the engine's numbers: 3343 for every difference from the programs' schema.
        EngineError error;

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

    // The same as checkFile, for a file that must not even be copied: a file that needs the
    // journal beside it rolled back first is not looked into (Unreadable, as is a file that
    // cannot be read); its copy is checked later.
    static Fault checkAsIs(const QString& path);

    // Compares the schema of the open database `db` with the programs' own.
    static Fault compare(sqlite3* db);

    // Whether `f` is a difference from the programs' schema (not a file that cannot be read).
    static bool isSchemaFault(const Fault& f);

    // The schema text the programs are built with.
    static QString schemaText();
};
