#include "platform/WholeRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/OtherProgramWait.h"

namespace {

std::function<int(const QString&, QByteArray*)>& afterReadHook() {
    static std::function<int(const QString&, QByteArray*)> hook;
    return hook;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// What stands at the name now, not followed.
WholeRead::Look lookAtName(const FilePlace::Place& place) {
    struct stat st {};
    if (::fstatat(place.dirFd, place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    return WholeRead::Look::of(st);
}

// Every byte of `fd` from its start; false with errno set when a read fails.
bool readAll(int fd, QByteArray* bytes) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes->append(buffer, n);
    }
}

// One read between two looks at the open file and one at the name.
WholeRead::Result readOnce(const FilePlace::Place& place) {
    WholeRead::Result r;
    const int fd = FilePlace::openPlace(place);
    if (fd < 0) {
        r.error = errno;
        // Gone since the walk (replaced by a rename, say): what is there now is read next.
        r.outcome = r.error == ENOENT ? WholeRead::Outcome::Changing : WholeRead::Outcome::Failed;
        if (r.error == ENOENT && !lookAtName(place).exists) r.outcome = WholeRead::Outcome::Whole;
        return r;
    }
    struct stat before {};
    struct stat after {};
    const bool read = ::fstat(fd, &before) == 0 && readAll(fd, &r.bytes);
    int error = read ? 0 : errno;
    if (afterReadHook() && error == 0) error = afterReadHook()(place.path, &r.bytes);
    if (error == 0 && ::fstat(fd, &after) != 0) error = errno;
    ::close(fd);
    if (error != 0) {
        r.error = error;
        return r;
    }
    r.look = WholeRead::Look::of(before);
    if (!(r.look == WholeRead::Look::of(after)) || !(lookAtName(place) == r.look))
        r.outcome = WholeRead::Outcome::Changing;
    else if (r.bytes.size() != before.st_size)
        r.outcome = WholeRead::Outcome::Short;
    else
        r.outcome = WholeRead::Outcome::Whole;
    return r;
}

}  // namespace

WholeRead::Look WholeRead::Look::of(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool WholeRead::Look::operator==(const Look& other) const {
    if (exists != other.exists) return false;
    if (!exists) return true;
    return dev == other.dev && ino == other.ino && size == other.size &&
           sameTime(mtime, other.mtime) && sameTime(ctime, other.ctime);
}

WholeRead::Result WholeRead::of(const FilePlace::Place& place) {
    Result r;
    // A writer at work is another program: the window shows the wait and stays painted.
    std::optional<OtherProgramWait::Scope> waiting;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        if (attempt > 0) {  // time for a writer at work to finish: 10, 20, 40 ... ms
            if (!waiting) waiting.emplace((10 << (Tries - 1)) - 10);
            OtherProgramWait::pause(10 << (attempt - 1));
        }
        r = readOnce(place);
        if (r.outcome == Outcome::Whole || r.outcome == Outcome::Failed) return r;
    }
    return r;
}

bool WholeRead::unchanged(const FilePlace::Place& place, const Look& look) {
    return lookAtName(place) == look;
}

void WholeRead::setAfterRead(std::function<int(const QString& path, QByteArray* bytes)> hook) {
    afterReadHook() = std::move(hook);
}
