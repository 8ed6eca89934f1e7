#include "platform/InstanceLock.h"

#include <signal.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>

#include "platform/MsgBox.h"
#include "platform/RuntimeFolder.h"
#include "platform/SystemErrorText.h"

InstanceLock::InstanceLock(const QString& program)
    : m_mark(RuntimeFolder::markName(QStringLiteral("program"), program)) {
    const QString file = RuntimeFolder::lockFile(QStringLiteral("program"), program);
    m_refused = file.isEmpty() && !RuntimeFolder::refusal().isEmpty();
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

bool InstanceLock::tryLock() {
    if (isLocked()) return true;
    m_markHeld = false;
    if (m_refused || m_told) return false;
    // The mark first: a copy whose file lies elsewhere holds it all the same.
    const ProcessMark::Outcome mark = m_mark.take();
    m_markHeld = mark == ProcessMark::Outcome::HeldByAnother;
    if (mark != ProcessMark::Outcome::Taken) return false;
    if (m_lock && !m_lock->tryLock(0)) {
        m_mark.release();
        return false;
    }
    return true;
}

bool InstanceLock::tryLockOrTell() {
    if (tryLock()) return true;
    if (m_told || m_markHeld) return false;
    if (m_refused) {
        MsgBox(RuntimeFolder::refusal(), vbOKOnly | vbCritical, QStringLiteral("起動エラー"));
    } else if (m_mark.error() != 0) {
        MsgBox(QStringLiteral("プログラム の ロック を 取れません（%1）。")
                   .arg(systemErrorText(m_mark.error())),
               vbOKOnly | vbCritical, QStringLiteral("起動エラー"));
    }
    return false;
}

bool InstanceLock::isLocked() const { return m_mark.isTaken() && (!m_lock || m_lock->isLocked()); }

bool InstanceLock::heldByLiveProcess() const {
    if (m_markHeld) return true;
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
    m_mark.release();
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
