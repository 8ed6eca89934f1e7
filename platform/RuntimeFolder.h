#pragma once

#include <QString>

// Where the suite keeps its lock files: $XDG_RUNTIME_DIR, else a folder under the temp folder
// that only this user may enter.
class RuntimeFolder {
public:
    // The folder, created when needed; "" when no safe folder can be had.
    static QString path();

    // Sets $XDG_RUNTIME_DIR to that folder when it names none (unset, or no folder), so that Qt
    // uses it too instead of warning at every start (as root, under sudo) and the programs this
    // one starts find the same locks. Call before the application object exists.
    static void exportPath();

    // The lock file for `name` of the given kind ("program", "window"). The file name is a hash
    // of the name, so no outside text ever becomes part of a path.
    static QString lockFile(const QString& kind, const QString& name);
};
