#pragma once

#include <QString>

#include "platform/FilePlace.h"

// The engine's own read lock on a database file, for a program that copies the file without
// opening it through the engine: while it is held, no connection commits, rolls back or
// checkpoints into the file, so the file with its journal or write-ahead log is one committed
// state. Locks held by the open files themselves: unlike a process's record locks, they stay when
// another descriptor of the file is closed. Nothing is written.
class EngineReadLock {
public:
    // `file` is the database file itself (links already followed).
    explicit EngineReadLock(const QString& file);
    ~EngineReadLock();
    EngineReadLock(const EngineReadLock&) = delete;
    EngineReadLock& operator=(const EngineReadLock&) = delete;

    // Whether the file could be opened; else `kind` and `openErrno` say why.
    bool opened() const { return m_fd >= 0; }
    FilePlace::Kind kind() const { return m_kind; }
    int openErrno() const { return m_openErrno; }

    // Takes the lock, waiting a moment for a commit, rollback or checkpoint under way to end.
    // False when another connection keeps that up.
    bool take();

    // Whether nothing can have written the file since take(): false when a connection opened it
    // meanwhile in write-ahead-log mode, which had no shared-memory file to be held out through.
    bool keptWritersOut() const;

private:
    bool lockAll();
    void unlockAll();

    QString m_file;
    int m_fd = -1;
    bool m_ownFd = false;
    int m_shmFd = -1;  // the write-ahead log's shared memory, when there is one
    FilePlace::Kind m_kind = FilePlace::Kind::Regular;
    int m_openErrno = 0;
};
