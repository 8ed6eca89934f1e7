#include "platform/PortLock.h"

#include <fcntl.h>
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
    const int fd = ::open(QFile::encodeName(lockFile).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    char text[kMaxLockBytes];
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, text, sizeof text);
    ::close(fd);
    if (n <= 0 || n == kMaxLockBytes) return {};
    return parse(QByteArray(text, n));
}

bool PortLock::lives(const Holder& holder) {
    if (holder.pid <= 0 || holder.pid == ::getpid()) return false;
    if (::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno != EPERM) return false;
    if (holder.program.isEmpty()) return true;
    const QString running = executableName(holder.pid);
    return running.isEmpty() || running == QFileInfo(QString::fromUtf8(holder.program)).fileName();
}

QString PortLock::programOf(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(comm.readLine(64)).trimmed();
}
