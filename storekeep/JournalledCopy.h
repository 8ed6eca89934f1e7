#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "storekeep/EngineError.h"

// A private copy of a database file and of the journal that a commit cut short left beside it,
// for a look at the file that must not change it: any open of the file itself first rolls that
// commit back into it. The copy lies in a hidden folder of its own beside the file, under the
// file's own names, so its journal is never taken for another file's; the folder goes with the
// object.
class JournalledCopy {
public:
    // Copies the file `path` (links followed) and its journal while no connection may commit or
    // roll back into the file. 3218 when another connection keeps that up; 3026 when the disk,
    // or the limit on the size of a file, has no room for the copy; 75 for any other failure.
    EngineError make(const QString& path);

    // The copy of the database file; its journal lies beside it.
    QString path() const { return m_path; }

private:
    EngineError copyBoth(const QString& file);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};
