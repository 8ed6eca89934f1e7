#include "platform/InstanceLock.h"

#include <signal.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>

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

bool InstanceLock::heldByLiveProcess() const {
    if (!m_lock || m_lock->isLocked() || m_lock->error() != QLockFile::LockFailedError)
        return false;
    qint64 pid = 0;
    QString host, app;
    if (!m_lock->getLockInfo(&pid, &host, &app) || pid <= 0) return false;
    // As QLockFile judges staleness: a holder elsewhere, or gone, or another program, holds
    // nothing (its file merely could not be removed).
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    const QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(pid));
    QString running = QFileInfo(exe.symLinkTarget()).fileName();
    // A copy whose file an upgrade replaced while it runs is still the same program.
    if (const QString replaced = QStringLiteral(" (deleted)"); running.endsWith(replaced))
        running.chop(replaced.size());
    return running.isEmpty() || app.isEmpty() || running == app;
}

void InstanceLock::unlock() {
    if (m_lock) m_lock->unlock();
}

namespace {
bool s_heldByRunningCopy = false;
}

bool InstanceLock::PrevInstance(const QString& program) {
    // Kept for the life of the process and removed at its end.
    static std::unique_ptr<InstanceLock> held;
    if (held) return false;
    auto lock = std::make_unique<InstanceLock>(program);
    if (!lock->tryLockOrTell()) {
        s_heldByRunningCopy = lock->heldByLiveProcess();
        return true;
    }
    held = std::move(lock);
    return false;
}

bool InstanceLock::heldByRunningCopy() { return s_heldByRunningCopy; }
