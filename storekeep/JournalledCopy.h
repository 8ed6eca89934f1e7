#pragma once

#include <sys/stat.h>

#include <QString>
#include <functional>
#include <memory>

#include "storekeep/EngineError.h"
#include "storekeep/SafeFileCopy.h"

class HeldFolder;

// A private copy of a database file and of the journal that a commit cut short left beside it
// (or of its write-ahead log), for a look at the file that must not change it: any open of the
// file itself first rolls that commit back into it. The copy lies in a hidden folder of its own
// beside the file, under the file's own names, so its journal is never taken for another file's;
// the folder goes with the object, and one that a killed program left goes at the next start.
class JournalledCopy {
public:
    JournalledCopy();
    ~JournalledCopy();

    // Copies the file `path` (links followed) and its journal while no connection may commit or
    // roll back into the file. 3218 when another connection keeps that up; 3026 when the disk,
    // or the limit on the size of a file, has no room for the copy; 75 for any other failure.
    EngineError make(const QString& path);

    // The copy of the database file; its journal lies beside it.
    QString path() const { return m_path; }

    // What a copy under the engine's read lock came to: `held` when another connection kept
    // the lock from it past the wait (or may have written meanwhile), else `fail` is set when a
    // file could not be copied.
    struct Outcome {
        bool held = false;
        SafeFileCopy::Failure fail;
        EngineError refused;  // the file or a companion is no regular file, or a link
        bool copied() const { return !held && !fail.isSet() && !refused.isSet(); }
    };

    // Copies the database file `file` (links already followed) to `to`, and the journal and the
    // write-ahead log beside it, where there are any, to `to`-journal and `to`-wal, while no
    // connection may commit, roll back or checkpoint into the file: the copies are one committed
    // state. The file and its companions are only read. `old` as for SafeFileCopy::copyStartSync,
    // for the companions' copies too; the caller syncs the copies it keeps. The file's copy
    // takes the ACL entries of the file `aclOf` names, where it names one.
    static Outcome copyCommitted(const QString& file, const QString& to, const struct stat* old,
                                 const QString& aclOf = QString());

    // Removes the folders that checks killed before their end left beside the database `path`
    // (links followed); never one that a running check uses.
    static void clearLeftovers(const QString& path);

    // Test seam: runs under the lock once the database file is copied, before its journal and
    // log are; nullptr to remove.
    static void setAfterFileCopied(std::function<void()> hook);

private:
    std::unique_ptr<HeldFolder> m_dir;
    QString m_path;
};
