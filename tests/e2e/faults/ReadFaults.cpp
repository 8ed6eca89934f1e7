// Preloaded into a program under test: the reads (read(2)) of one file go wrong while a switch
// file exists, as a failing disk's or a file being written in place would. ORV_READ_FAULT_OF names
// the file, ORV_READ_FAULT_WHILE the switch, ORV_READ_FAULT what goes wrong: "eio" (the read
// fails with EIO) or "cut:N" (the read ends at byte N, as if the file ended there). With
// ORV_READ_FAULT_TIMES=k only the first k passes over the file (reads from its start) after the
// switch was made go wrong; the others read as usual.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);

struct stat made {};  // the switch the count belongs to
long passes = 0;      // passes over the file since the switch was made
bool inPass = false;  // whether the pass under way goes wrong

bool isTheFile(int fd, const char* path) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char link[64];
    char target[PATH_MAX];
    char wanted[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0 || !realpath(path, wanted)) return false;
    target[n] = '\0';
    return std::strcmp(target, wanted) == 0;
}

// Whether this read, at `offset` of the file, goes wrong.
bool goesWrong(int fd, off_t offset) {
    const char* path = getenv("ORV_READ_FAULT_OF");
    const char* flag = getenv("ORV_READ_FAULT_WHILE");
    struct stat st {};
    if (!path || !flag || stat(flag, &st) != 0 || !isTheFile(fd, path)) return false;
    if (st.st_ino != made.st_ino || st.st_mtim.tv_sec != made.st_mtim.tv_sec ||
        st.st_mtim.tv_nsec != made.st_mtim.tv_nsec) {
        made = st;
        passes = 0;
    }
    if (offset == 0) {
        ++passes;
        const char* times = getenv("ORV_READ_FAULT_TIMES");
        inPass = !times || passes <= std::atol(times);
    }
    return inPass;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t count) {
    static ReadFn next = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
    const off_t offset = lseek(fd, 0, SEEK_CUR);
    const char* fault = getenv("ORV_READ_FAULT");
    if (offset < 0 || !fault || !goesWrong(fd, offset)) return next(fd, buf, count);
    if (std::strcmp(fault, "eio") == 0) {
        errno = EIO;
        return -1;
    }
    long cut = -1;
    if (std::sscanf(fault, "cut:%ld", &cut) != 1 || cut < 0) return next(fd, buf, count);
    if (offset >= cut) return 0;
    const size_t left = static_cast<size_t>(cut - offset);
    return next(fd, buf, count < left ? count : left);
}
