#include "storekeep/JournalledCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "platform/FilePlace.h"
#include "storekeep/DbFileLock.h"
#include "storekeep/SafeFileCopy.h"

namespace {

// The bytes the engine's connections lock in a database file for reading: each reader holds a
// read lock on them, and a commit or a rollback first takes them all for writing.
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;
constexpr int kWaitMs = 2000;
constexpr int kTickMs = 10;

// A reader's lock on the file, held by the open file itself: unlike a process's record locks,
// it stays when another descriptor of the file is closed.
class ReaderLock {
public:
    explicit ReaderLock(const QString& file) {
        m_fd = DbFileLock::SharedDescriptor(file);
        if (m_fd < 0) {
            m_fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
            m_own = m_fd >= 0;
        }
    }
    ~ReaderLock() {
        if (m_fd >= 0) set(F_UNLCK);
        if (m_own) ::close(m_fd);
    }
    ReaderLock(const ReaderLock&) = delete;
    ReaderLock& operator=(const ReaderLock&) = delete;

    bool opened() const { return m_fd >= 0; }

    // Waits a moment for a commit or a rollback under way to end.
    bool take() {
        for (int waited = 0;; waited += kTickMs) {
            if (set(F_RDLCK)) return true;
            if (waited >= kWaitMs) break;
            QThread::msleep(kTickMs);
        }
        return false;
    }

private:
    bool set(short type) {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = kSharedFirst;
        lock.l_len = kSharedSize;
        return ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
    }

    int m_fd = -1;
    bool m_own = false;
};

EngineError copyFailed(const SafeFileCopy::Failure& fail) {
    const bool noRoom =
        fail.sysErrno == ENOSPC || fail.sysErrno == EDQUOT || fail.sysErrno == EFBIG;
    return EngineError{noRoom ? EngineErr::DiskFull : EngineErr::PathFileAccess, fail.text()};
}

}  // namespace

EngineError JournalledCopy::make(const QString& path) {
    const QString file = FilePlace::target(path);
    m_dir = std::make_unique<QTemporaryDir>(
        SafeFileCopy::besideName(file, QStringLiteral("check-XXXXXX")));
    if (!m_dir->isValid())
        return EngineError{EngineErr::PathFileAccess,
                           QStringLiteral("Path/File access error: cannot create a folder beside "
                                          "'%1': %2")
                               .arg(file, m_dir->errorString())};
    m_path = m_dir->filePath(QFileInfo(file).fileName());
    ReaderLock lock(file);
    if (!lock.opened())
        return EngineError{EngineErr::PathFileAccess,
                           QStringLiteral("Path/File access error: cannot read '%1': %2")
                               .arg(file, QString::fromLocal8Bit(std::strerror(errno)))};
    if (!lock.take())
        return EngineError{
            EngineErr::Locked,
            QStringLiteral("The database '%1' is locked by another program.").arg(path)};
    return copyBoth(file);
}

// Under the reader's lock neither changes meanwhile.
EngineError JournalledCopy::copyBoth(const QString& file) {
    SafeFileCopy::Failure fail;
    const QString journal = file + QStringLiteral("-journal");
    if (!SafeFileCopy::copyStartSync(journal, m_path + QStringLiteral("-journal"), nullptr,
                                     &fail) &&
        !(fail.step == SafeFileCopy::Failure::OpenSource && fail.sysErrno == ENOENT))
        return copyFailed(fail);
    fail = {};
    if (!SafeFileCopy::copyStartSync(file, m_path, nullptr, &fail)) return copyFailed(fail);
    return {};
}
