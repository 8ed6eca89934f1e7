#pragma once

#include <QString>

#include "storekeep/EngineError.h"

// The suite's own lock on a database file, beside the engine's: every open connection holds it
// shared for as long as it is open, and whoever replaces the file (compaction, restore) holds
// it exclusively. An idle connection takes no engine lock at all, so without this the file
// could be replaced under it and its later writes would go to the old, unlinked file.
//
// It is an flock() on the file the path leads to (links followed), on a descriptor of its own:
// independent of the engine's record locks. Only the suite's connections and programs that
// take the same lock are protected; an outside tool that does not is not.
//
// In one process the shared holds of one file share one descriptor, closed only when the last
// of them lets go: closing any descriptor of a file drops every record lock the process holds
// on it, the engine's too. For the same reason an exclusive take in a process that still holds
// the file shared is refused at once, without opening the file.
class DbFileLock {
public:
    enum class Mode { Shared, Exclusive };

    DbFileLock() = default;
    ~DbFileLock();
    DbFileLock(const DbFileLock&) = delete;
    DbFileLock& operator=(const DbFileLock&) = delete;

    // Takes the lock on `path`, waiting up to `waitMs` for holders of the other kind to let go.
    // 3196 while the file stays held, 3024 when it does not exist, 75 when it cannot be read.
    EngineError take(const QString& path, Mode mode, int waitMs);
    void release();

    // The descriptor of this process's shared hold on `path`, or -1: for work on the file that
    // must not open (and so, on closing, drop the engine's locks on) a descriptor of its own.
    static int SharedDescriptor(const QString& path);

    // A file by its device and inode: what the process's table of shared holds is keyed by.
    struct Key {
        bool valid = false;
        unsigned long long dev = 0;
        unsigned long long ino = 0;
        bool operator<(const Key& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
    };

private:
    EngineError takeShared(const QString& path, int waitMs);
    EngineError takeExclusive(const QString& path, int waitMs);

    int m_fd = -1;    // the exclusive hold's own descriptor
    Key m_sharedKey;  // the shared hold's entry in the process's table
};
