#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// The previous-instance test: one lock per program, held while the program runs.
class InstanceLock {
public:
    explicit InstanceLock(const QString& program);
    ~InstanceLock();

    // Takes the program's lock; false when another live process holds it (or no lock folder).
    bool tryLock();
    bool isLocked() const;
    void unlock();

    // True when another copy of `program` runs. Otherwise this process takes the program's
    // lock and keeps it until it ends.
    static bool PrevInstance(const QString& program);

private:
    std::unique_ptr<QLockFile> m_lock;
};
