#include "storekeep/EngineReadLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>

#include "platform/OtherProgramWait.h"
#include "storekeep/DbFileLock.h"

namespace {

// The bytes the engine's connections lock in a database file for reading: each reader holds a
// read lock on them, and a commit or a rollback first takes them all for writing.
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;
// In the shared-memory file of a write-ahead log: the writer's byte and the checkpointer's, each
// taken for writing by a commit and by a checkpoint (a recovery takes both).
constexpr off_t kWalWriterByte = 120;
constexpr off_t kWalLockBytes = 2;
constexpr int kWaitMs = 2000;
constexpr int kTickMs = 10;

bool setLock(int fd, short type, off_t start, off_t len) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = len;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

QString shmOf(const QString& file) { return file + QStringLiteral("-shm"); }

}  // namespace

EngineReadLock::EngineReadLock(const QString& file) : m_file(file) {
    // This process's own hold on the file: a descriptor of its own, closed, would drop the
    // engine's locks of this process's connections.
    m_fd = DbFileLock::SharedDescriptor(file);
    if (m_fd < 0) {
        m_fd = FilePlace::openRegular(file, &m_kind);
        m_openErrno = errno;
        m_ownFd = m_fd >= 0;
    }
}

EngineReadLock::~EngineReadLock() {
    unlockAll();
    if (m_ownFd) ::close(m_fd);
    if (m_shmFd >= 0) ::close(m_shmFd);
}

bool EngineReadLock::take() {
    if (m_fd < 0) return false;
    if (m_shmFd < 0 && QFileInfo::exists(shmOf(m_file)))
        m_shmFd = FilePlace::openRegular(shmOf(m_file));
    // A log whose shared memory cannot be read cannot be held: its writers are not kept out.
    if (m_shmFd < 0 && QFileInfo::exists(shmOf(m_file))) return false;
    const OtherProgramWait::Scope wait(kWaitMs);
    for (int waited = 0;; waited += kTickMs) {
        if (lockAll()) return true;
        unlockAll();
        if (waited >= kWaitMs) return false;
        OtherProgramWait::pause(kTickMs);
    }
}

bool EngineReadLock::keptWritersOut() const {
    return m_shmFd >= 0 || !QFileInfo::exists(shmOf(m_file));
}

bool EngineReadLock::lockAll() {
    if (!setLock(m_fd, F_RDLCK, kSharedFirst, kSharedSize)) return false;
    return m_shmFd < 0 || setLock(m_shmFd, F_RDLCK, kWalWriterByte, kWalLockBytes);
}

void EngineReadLock::unlockAll() {
    if (m_fd >= 0) setLock(m_fd, F_UNLCK, kSharedFirst, kSharedSize);
    if (m_shmFd >= 0) setLock(m_shmFd, F_UNLCK, kWalWriterByte, kWalLockBytes);
}
