#include "platform/InstanceLock.h"

#include "platform/MsgBox.h"
#include "platform/RuntimeFolder.h"

InstanceLock::InstanceLock(const QString& program) {
    const QString file = RuntimeFolder::lockFile(QStringLiteral("program"), program);
    if (!file.isEmpty() && !RuntimeFolder::dropPlanted(file)) {
        m_told = true;
        return;
    }
    if (!file.isEmpty()) {
        m_lock = std::make_unique<QLockFile>(file);
        m_lock->setStaleLockTime(0);  // only a dead holder makes the lock stale
    }
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock() { return m_lock && (m_lock->isLocked() || m_lock->tryLock(0)); }

bool InstanceLock::tryLockOrTell() {
    if (m_lock) return tryLock();
    if (m_told) return false;
    MsgBox(RuntimeFolder::refusal(), vbOKOnly | vbCritical, QStringLiteral("起動エラー"));
    return false;
}

bool InstanceLock::isLocked() const { return m_lock && m_lock->isLocked(); }

void InstanceLock::unlock() {
    if (m_lock) m_lock->unlock();
}

bool InstanceLock::PrevInstance(const QString& program) {
    // Kept for the life of the process and removed at its end.
    static std::unique_ptr<InstanceLock> held;
    if (held) return false;
    auto lock = std::make_unique<InstanceLock>(program);
    if (!lock->tryLockOrTell()) return true;
    held = std::move(lock);
    return false;
}
