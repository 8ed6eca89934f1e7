#include "platform/PortLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace {

// A lock file is a line or a few; anything longer is not one.
constexpr ssize_t kMaxLockBytes = 512;
// The system keeps this much of a process's name.
constexpr qsizetype kCommandNameBytes = 15;

qint64 decimal(const QByteArray& line) {
    const QByteArray digits = line.trimmed();
    if (digits.isEmpty()) return 0;
    for (char c : digits)
        if (c < '0' || c > '9') return 0;
    bool ok = false;
    const qint64 pid = digits.toLongLong(&ok);
    return ok && pid > 0 && pid <= INT32_MAX ? pid : 0;
}

bool looksLikeText(const QByteArray& content) {
    for (char c : content)
        if (!(c == ' ' || c == '\n' || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The file name of a process's program, as QLockFile compares it; "" when it cannot be read
// (another user's process, for a user other than root).
QString executableName(qint64 pid) {
    char link[4096];
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t n = ::readlink(path.constData(), link, sizeof link - 1);
    if (n <= 0) return QString();
    QByteArray target(link, n);
    // A program replaced on disk while it runs (a new installation) is still the same one.
    if (target.endsWith(" (deleted)")) target.chop(int(std::strlen(" (deleted)")));
    return QFileInfo(QFile::decodeName(target)).fileName();
}

QByteArray baseName(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// The name the system keeps for a process: its program's file name, cut to 15 bytes. Any user
// may read it; "" when it cannot be read.
QByteArray commandName(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return QByteArray();
    QByteArray name = comm.readLine(64);
    if (name.endsWith('\n')) name.chop(1);
    return name;
}

// Whether the running process `pid` is the program a lock file names.
bool runs(qint64 pid, const QByteArray& program) {
    const QByteArray named = baseName(program);
    const QString file = executableName(pid);
    if (!file.isEmpty()) return file == QString::fromUtf8(named);
    // Another user's process: its file cannot be read, its name can.
    const QByteArray name = commandName(pid);
    return name.isEmpty() || name == named.left(kCommandNameBytes);
}

// Opens the lock file only where it is a regular file: a link is not followed and a named pipe
// or a device is never opened (an open alone wakes a pipe's writer or sets up a terminal). The
// name is looked at first and the very file it named is then opened, so nothing swapped in
// meanwhile is. -1 when it is anything else or missing (errno ENOENT then).
int openLock(const QString& lockFile, int mode) {
    const int path =
        ::open(QFile::encodeName(lockFile).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (path < 0) return -1;
    struct stat st {};
    int fd = -1;
    if (::fstat(path, &st) == 0 && S_ISREG(st.st_mode))
        fd = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(path)).constData(),
                    mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    else
        errno = EINVAL;
    const int error = errno;
    ::close(path);
    errno = error;
    return fd;
}

PortLock::Holder readOpen(int fd) {
    struct stat st {};
    char text[kMaxLockBytes];
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::pread(fd, text, sizeof text, 0);
    if (n <= 0 || n == kMaxLockBytes) return {};
    return PortLock::parse(QByteArray(text, n));
}

}  // namespace

PortLock::Holder PortLock::parse(const QByteArray& content) {
    Holder holder;
    if (content.size() == 4 && !looksLikeText(content)) {
        std::int32_t pid = 0;
        std::memcpy(&pid, content.constData(), sizeof pid);
        holder.pid = pid > 0 ? pid : 0;
        return holder;
    }
    const QList<QByteArray> lines = content.split('\n');
    holder.pid = decimal(lines.value(0));
    if (holder.pid > 0) holder.program = lines.value(1).trimmed();
    return holder;
}

PortLock::Holder PortLock::read(const QString& lockFile) {
    const int fd = openLock(lockFile, O_RDONLY);
    if (fd < 0) return {};
    const Holder holder = readOpen(fd);
    ::close(fd);
    return holder;
}

bool PortLock::lives(const Holder& holder) {
    if (holder.pid <= 0 || holder.pid == ::getpid()) return false;
    if (::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno != EPERM) return false;
    // The classic forms name no program: the number alone tells.
    return holder.program.isEmpty() || runs(holder.pid, holder.program);
}

bool PortLock::stands(const QString& lockFile) {
    const int fd = openLock(lockFile, O_RDONLY);
    if (fd < 0) return errno == EACCES || errno == EPERM;
    const Holder holder = readOpen(fd);
    const bool heldOpen = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return heldOpen || lives(holder);
}

bool PortLock::unreadable(const QString& lockFile) {
    const int fd = openLock(lockFile, O_RDONLY);
    if (fd >= 0) ::close(fd);
    return fd < 0 && (errno == EACCES || errno == EPERM);
}

bool PortLock::removeStale(const QString& lockFile) {
    const QByteArray path = QFile::encodeName(lockFile);
    const int fd = openLock(lockFile, O_RDWR);
    if (fd < 0) return errno == ENOENT;
    bool removed = false;
    struct stat opened {
    }, named{};
    // A file naming no process is left to QLockFile's own rule.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const Holder holder = readOpen(fd);
        if (holder.pid > 0 && !lives(holder) && ::fstat(fd, &opened) == 0 &&
            ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino)
            removed = ::unlink(path.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

bool PortLock::keepsNobody(const QString& lockFile) {
    struct stat st {};
    if (::lstat(QFile::encodeName(lockFile).constData(), &st) != 0) return false;
    // Nothing but a regular file is a lock of any program; it is judged unopened.
    if (!S_ISREG(st.st_mode)) return true;
    return !stands(lockFile);
}

std::optional<LockHolder::Hold> PortLock::deviceHolder(const QString& device) {
    const QString real = QFileInfo(device).canonicalFilePath();
    if (real.isEmpty()) return std::nullopt;
    return LockHolder::holdOf(real);
}

QString PortLock::programOf(qint64 pid) { return QString::fromUtf8(commandName(pid)).trimmed(); }
