#include "platform/ProcessMark.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// How long a mark still being stamped is waited for. Its maker stamps it right after making
// it, so only a stopped or starved process takes longer; its mark then counts as the earlier.
constexpr int kStampWaitMs = 1000;

// Which of two marks taken at once wins: the earlier stamp, then the lower process number and
// descriptor (two marks of one process).
struct Stamp {
    qint64 ns;
    pid_t pid;
    int fd;
    auto operator<=>(const Stamp&) const = default;
};

qint64 monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A descriptor of a mark in some process.
struct Held {
    pid_t pid;
    int fd;
};

// Every descriptor of a process of the user's whose file is a mark named `name`; false where
// the processes cannot be looked at.
bool marksNamed(const QString& name, std::vector<Held>* found) {
    DIR* processes = ::opendir("/proc");
    if (!processes) return false;
    const QByteArray wanted = "/memfd:" + name.toLatin1() + " (deleted)";
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(processes)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        struct stat st {};
        if (*end || pid <= 0 || ::fstatat(::dirfd(processes), entry->d_name, &st, 0) != 0 ||
            st.st_uid != user)
            continue;
        char folder[64];
        std::snprintf(folder, sizeof folder, "/proc/%ld/fd", pid);
        DIR* descriptors = ::opendir(folder);
        if (!descriptors) continue;  // ended meanwhile
        while (const dirent* fd = ::readdir(descriptors)) {
            char target[512];
            const ssize_t n = ::readlinkat(::dirfd(descriptors), fd->d_name, target, sizeof target);
            if (n == wanted.size() && std::memcmp(target, wanted.constData(), size_t(n)) == 0)
                found->push_back({pid_t(pid), std::atoi(fd->d_name)});
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    return true;
}

// The mark behind `held`, where the user made it (a name is no proof); -1 where it is gone.
int openMark(const Held& held) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/fd/%d", int(held.pid), held.fd);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A mark's stamp, once its maker has sealed it.
std::optional<qint64> stampOf(int fd) {
    const int seals = ::fcntl(fd, F_GET_SEALS);
    qint64 ns = 0;
    if (seals < 0 || !(seals & F_SEAL_SEAL) || ::pread(fd, &ns, sizeof ns, 0) != sizeof ns)
        return std::nullopt;
    return ns;
}

// Whether the mark behind `held` was taken before `mine`.
bool takenBefore(const Held& held, const Stamp& mine) {
    const int fd = openMark(held);
    if (fd < 0) return false;
    std::optional<qint64> ns = stampOf(fd);
    for (int waited = 0; !ns && waited < kStampWaitMs; ++waited) {
        const timespec millisecond{0, 1000000};
        ::nanosleep(&millisecond, nullptr);
        ns = stampOf(fd);
    }
    ::close(fd);
    return !ns || Stamp{*ns, held.pid, held.fd} < mine;
}

// A new mark stamped with the time after it was made, sealed so that nobody changes it; -1 with
// errno where none can be made.
int stampedMark(const QString& name, qint64* stamp) {
    const int fd = ::memfd_create(name.toLatin1().constData(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    *stamp = monotonicNs();
    const int seals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    if (::write(fd, stamp, sizeof *stamp) != sizeof *stamp ||
        ::fcntl(fd, F_ADD_SEALS, seals) != 0) {
        const int error = errno ? errno : EIO;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

ProcessMark::ProcessMark(QString name) : m_name(std::move(name)) {}

ProcessMark::~ProcessMark() { release(); }

ProcessMark::Outcome ProcessMark::take() {
    if (isTaken()) return Outcome::Taken;
    m_error = 0;
    qint64 ns = 0;
    const int fd = stampedMark(m_name, &ns);
    if (fd < 0) {
        m_error = errno;
        return Outcome::Failed;
    }
    // Made before looking: of two takers at once, the later one sees the earlier.
    std::vector<Held> marks;
    if (!marksNamed(m_name, &marks)) {
        m_error = errno;
        ::close(fd);
        return Outcome::Failed;
    }
    const Stamp mine{ns, ::getpid(), fd};
    for (const Held& other : marks) {
        if (other.pid == mine.pid && other.fd == fd) continue;
        if (takenBefore(other, mine)) {
            ::close(fd);
            return Outcome::HeldByAnother;
        }
    }
    m_fd = fd;
    return Outcome::Taken;
}

void ProcessMark::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool ProcessMark::isHeld(const QString& name) {
    std::vector<Held> marks;
    if (!marksNamed(name, &marks)) return false;
    for (const Held& held : marks) {
        const int fd = openMark(held);
        if (fd < 0) continue;
        ::close(fd);
        return true;
    }
    return false;
}
