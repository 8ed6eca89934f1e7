// Preloaded into a program under test: the writes of one file fail with EIO, as a failing
// disk's do, while a switch file exists. ORV_FAIL_WRITES_OF names the file, ORV_FAIL_WRITES_WHILE
// the switch; the switch holds the number of writes that still pass before the failures start,
// counted anew whenever the switch is made again, and, after it, how many fail (all of them
// when not given). With ORV_FAIL_READS set, the file's reads fail so instead of its writes; set
// to "short", a failed read gives no bytes, as at the file's end, instead of EIO.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);

struct stat made {};  // the switch the count belongs to
long passing = -1;    // writes still to pass; -1 before a switch was seen
long failing = -1;    // writes still to fail after them; -1: all

bool isTheFile(int fd, const char* path) {
    char link[64];
    char target[PATH_MAX];
    char wanted[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0 || !realpath(path, wanted)) return 0;
    target[n] = '\0';
    return std::strcmp(target, wanted) == 0;
}

bool fails(int fd) {
    const char* path = getenv("ORV_FAIL_WRITES_OF");
    const char* flag = getenv("ORV_FAIL_WRITES_WHILE");
    struct stat st {};
    if (!path || !flag || stat(flag, &st) != 0 || !isTheFile(fd, path)) return false;
    if (passing < 0 || st.st_ino != made.st_ino || st.st_mtim.tv_sec != made.st_mtim.tv_sec ||
        st.st_mtim.tv_nsec != made.st_mtim.tv_nsec) {
        made = st;
        passing = 0;
        failing = -1;
        std::FILE* f = std::fopen(flag, "r");
        if (f) {
            if (std::fscanf(f, "%ld", &passing) != 1) passing = 0;
            if (std::fscanf(f, "%ld", &failing) != 1) failing = -1;
            std::fclose(f);
        }
    }
    if (passing > 0) {
        --passing;
        return false;
    }
    if (failing == 0) return false;
    if (failing > 0) --failing;
    return true;
}

bool readsFail() { return getenv("ORV_FAIL_READS") != nullptr; }

bool readsShort() {
    const char* how = getenv("ORV_FAIL_READS");
    return how && std::strcmp(how, "short") == 0;
}

}  // namespace

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    static PwriteFn next = reinterpret_cast<PwriteFn>(dlsym(RTLD_NEXT, "pwrite64"));
    if (!readsFail() && fails(fd)) {
        errno = EIO;
        return -1;
    }
    return next(fd, buf, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buf, size_t count, off_t offset) {
    static PreadFn next = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread64"));
    if (readsFail() && fails(fd)) {
        if (readsShort()) return 0;
        errno = EIO;
        return -1;
    }
    return next(fd, buf, count, offset);
}
