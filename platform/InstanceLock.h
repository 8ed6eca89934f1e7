#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

#include "platform/ProcessMark.h"

// The previous-instance test: one lock per program, held while the program runs. Its mark is
// what every copy of the user's finds; the file in the locks' folder is kept with it where
// there is one.
class InstanceLock {
public:
    explicit InstanceLock(const QString& program);
    ~InstanceLock();

    // Takes the program's lock; false when another live process holds it, or no lock can be
    // had (the folder $ORV_LOCK_DIR names is none, no mark can be made).
    bool tryLock();
    // Takes the lock as tryLock() does; where no lock can be had, a box says why (the lock is
    // never skipped) and the answer is false too.
    bool tryLockOrTell();
    bool isLocked() const;
    // The last tryLock failed because a live process on this machine holds the lock.
    bool heldByLiveProcess() const;
    void unlock();

    // True when another copy of `program` runs, or when no lock can be had (a box has said
    // why): the program is not to run. Otherwise this process takes the program's lock and
    // keeps it until it ends.
    static bool PrevInstance(const QString& program);
    // After PrevInstance said true: whether a running copy holds the lock (false where no lock
    // could be had at all).
    static bool heldByRunningCopy();

private:
    ProcessMark m_mark;
    std::unique_ptr<QLockFile> m_lock;
    bool m_refused = false;   // the folder $ORV_LOCK_DIR names cannot be had
    bool m_told = false;      // a box has said why no lock can be had
    bool m_markHeld = false;  // the last tryLock found another's mark
};
