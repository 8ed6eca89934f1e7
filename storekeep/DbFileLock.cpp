#include "storekeep/DbFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/OtherProgramWait.h"

namespace {

constexpr int kTickMs = 10;

struct Shared {
    int fd = -1;
    int users = 0;
};

std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

// The shared holds of this process, one descriptor per file.
std::map<DbFileLock::Key, Shared>& table() {
    static std::map<DbFileLock::Key, Shared> t;
    return t;
}

DbFileLock::Key keyOf(const struct stat& st) {
    return DbFileLock::Key{true, static_cast<unsigned long long>(st.st_dev),
                           static_cast<unsigned long long>(st.st_ino)};
}

DbFileLock::Key keyOfPath(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return keyOf(st);
}

EngineError openError(const QString& path, int sysErrno) {
    if (sysErrno == ENOENT || sysErrno == ENOTDIR)
        return EngineError{EngineErr::CannotFindFile,
                           QStringLiteral("Could not find file '%1'.").arg(path)};
    return EngineError{EngineErr::PathFileAccess,
                       QStringLiteral("Path/File access error: cannot read '%1': %2")
                           .arg(path, QString::fromLocal8Bit(strerror(sysErrno)))};
}

// Opens `path` and locks it, trying again every tick until `waitMs` has passed. The lock is
// kept only when the path still leads to the locked file: a file replaced meanwhile is let go
// and the new one taken. Returns the descriptor, or -1 with `err` set.
int openLocked(const QString& path, int operation, int waitMs, DbFileLock::Key* key,
               EngineError* err) {
    const QByteArray name = QFile::encodeName(path);
    const OtherProgramWait::Scope wait(waitMs);
    for (int waited = 0;; waited += kTickMs) {
        // Without waiting: a FIFO put in the file's place would block the open for good.
        const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            *err = openError(path, errno);
            return -1;
        }
        struct stat mine {};
        struct stat now {};
        if (::fstat(fd, &mine) == 0 && !S_ISREG(mine.st_mode)) {
            ::close(fd);
            *err = EngineError{
                EngineErr::NotADatabase,
                QStringLiteral("'%1' is not a regular file (a pipe, a device or a folder).")
                    .arg(path)};
            return -1;
        }
        if (::flock(fd, operation | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 &&
            ::stat(name.constData(), &now) == 0 && keyOf(mine).dev == keyOf(now).dev &&
            keyOf(mine).ino == keyOf(now).ino) {
            *key = keyOf(mine);
            return fd;
        }
        ::close(fd);
        if (waited >= waitMs) {
            *err = EngineErr::inUse(path);
            return -1;
        }
        OtherProgramWait::pause(kTickMs);
    }
}

}  // namespace

DbFileLock::~DbFileLock() { release(); }

EngineError DbFileLock::take(const QString& path, Mode mode, int waitMs) {
    release();
    return mode == Mode::Shared ? takeShared(path, waitMs) : takeExclusive(path, waitMs);
}

int DbFileLock::SharedDescriptor(const QString& path) {
    const std::lock_guard<std::mutex> guard(tableMutex());
    const Key known = keyOfPath(path);
    if (!known.valid) return -1;
    const auto it = table().find(known);
    return it == table().end() ? -1 : it->second.fd;
}

EngineError DbFileLock::takeShared(const QString& path, int waitMs) {
    const std::lock_guard<std::mutex> guard(tableMutex());
    const Key known = keyOfPath(path);
    if (known.valid) {
        const auto it = table().find(known);
        if (it != table().end()) {
            ++it->second.users;
            m_sharedKey = known;
            return {};
        }
    }
    EngineError err;
    Key key;
    const int fd = openLocked(path, LOCK_SH, waitMs, &key, &err);
    if (fd < 0) return err;
    Shared& entry = table()[key];
    if (entry.fd >= 0) {
        // The file was replaced while this waited, by one this process already holds.
        ::close(fd);
    } else {
        entry.fd = fd;
    }
    ++entry.users;
    m_sharedKey = key;
    return {};
}

EngineError DbFileLock::takeExclusive(const QString& path, int waitMs) {
    {
        // This process's own connection holds it: opening and closing another descriptor
        // would drop that connection's engine locks.
        const std::lock_guard<std::mutex> guard(tableMutex());
        const Key known = keyOfPath(path);
        if (known.valid && table().count(known)) return EngineErr::inUse(path);
    }
    EngineError err;
    Key key;
    m_fd = openLocked(path, LOCK_EX, waitMs, &key, &err);
    return err;
}

void DbFileLock::release() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_sharedKey.valid) return;
    const std::lock_guard<std::mutex> guard(tableMutex());
    const auto it = table().find(m_sharedKey);
    if (it != table().end() && --it->second.users == 0) {
        ::close(it->second.fd);
        table().erase(it);
    }
    m_sharedKey = {};
}
