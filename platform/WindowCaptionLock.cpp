#include "platform/WindowCaptionLock.h"

#include <QLockFile>

#include "platform/RuntimeFolder.h"

namespace {

std::unique_ptr<QLockFile> captionLock(const QString& caption) {
    const QString file = RuntimeFolder::lockFile(QStringLiteral("window"), caption);
    if (file.isEmpty() || !RuntimeFolder::dropPlanted(file)) return nullptr;
    auto lock = std::make_unique<QLockFile>(file);
    lock->setStaleLockTime(0);  // only a dead holder makes the lock stale
    return lock;
}

QString markName(const QString& caption) {
    return RuntimeFolder::markName(QStringLiteral("window"), caption);
}

}  // namespace

WindowCaptionLock::WindowCaptionLock(const QString& caption, QObject* parent)
    : QObject(parent), m_mark(markName(caption)) {
    if (m_mark.take() != ProcessMark::Outcome::Taken) return;
    m_lock = captionLock(caption);
    // Another process may be looking (WindowExists holds the lock for a moment): wait it out.
    if (m_lock && !m_lock->tryLock(500)) {
        m_lock.reset();
        m_mark.release();
    }
}

WindowCaptionLock::~WindowCaptionLock() = default;

bool WindowCaptionLock::isLocked() const {
    return m_mark.isTaken() && (!m_lock || m_lock->isLocked());
}

void WindowCaptionLock::unlock() {
    if (m_lock) m_lock->unlock();
    m_mark.release();
}

bool WindowCaptionLock::WindowExists(const QString& caption) {
    // The mark is found wherever the window's lock file went.
    if (ProcessMark::isHeld(markName(caption))) return true;
    auto probe = captionLock(caption);
    if (!probe) return false;
    if (probe->tryLock(0)) {
        probe->unlock();
        return false;
    }
    return probe->error() == QLockFile::LockFailedError;
}
