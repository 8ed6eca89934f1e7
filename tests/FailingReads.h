#pragma once

// Reads of one file that go wrong while the object lives, as a failing disk's or those of a file
// cut by another program do: every read(2) and copy_file_range(2) from the file fails with EIO,
// or ends at byte `cut` as if the file ended there. Reads through pread (the engine's) and every
// other file stay as they are. The two calls are replaced for the whole executable: include this
// header in one test file of it only.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <cstdio>

class FailingReads {
public:
    // The reads of `path` fail with EIO.
    explicit FailingReads(const QString& path) : FailingReads(path, -1) {}
    // The reads of `path` end at byte `cut`.
    FailingReads(const QString& path, qint64 cut) {
        s_path = QFileInfo(path).canonicalFilePath().toLocal8Bit();
        s_cut = cut;
        s_struck = 0;
    }
    ~FailingReads() { s_path.clear(); }
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

    // How many reads went wrong.
    int struck() const { return s_struck; }

    // How much of `count` bytes at the position of `fd` may be read (0 at the cut); -1 with
    // errno set for a read that fails; `count` for any other file.
    static ssize_t allowed(int fd, size_t count) {
        if (s_path.isEmpty() || !isTheFile(fd)) return static_cast<ssize_t>(count);
        ++s_struck;
        if (s_cut < 0) {
            errno = EIO;
            return -1;
        }
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= s_cut) return 0;
        return static_cast<ssize_t>(std::min<qint64>(static_cast<qint64>(count), s_cut - at));
    }

private:
    static bool isTheFile(int fd) {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        return n > 0 && QByteArray(target, int(n)) == s_path;
    }

    static inline QByteArray s_path;
    static inline qint64 s_cut = -1;
    static inline int s_struck = 0;
};

extern "C" ssize_t read(int fd, void* buf, size_t count) {
    using Fn = ssize_t (*)(int, void*, size_t);
    static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "read"));
    const ssize_t may = FailingReads::allowed(fd, count);
    if (may <= 0) return may;
    return next(fd, buf, static_cast<size_t>(may));
}

extern "C" ssize_t copy_file_range(int in, off64_t* inAt, int out, off64_t* outAt, size_t len,
                                   unsigned flags) {
    using Fn = ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned);
    static const Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "copy_file_range"));
    const ssize_t may = inAt ? static_cast<ssize_t>(len) : FailingReads::allowed(in, len);
    if (may <= 0) return may;
    return next(in, inAt, out, outAt, static_cast<size_t>(may), flags);
}
