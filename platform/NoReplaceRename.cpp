#include "platform/NoReplaceRename.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QByteArray>
#include <atomic>
#include <cerrno>

#include "platform/NewFile.h"

namespace {

std::atomic<bool> g_neither{false};

int renameRefusing(int fromDir, const char* from, int toDir, const char* to) {
    if (g_neither) return errno = EINVAL, -1;
    return ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE);
}

int hardLink(int fromDir, const char* from, int toDir, const char* to) {
    if (g_neither) return errno = EPERM, -1;
    return ::linkat(fromDir, from, toDir, to, 0);
}

// The name is ours before the rename: a placeholder made new there, so whatever stood at it was
// refused by the create, and only the empty file just made is replaced.
int overPlaceholder(int fromDir, const char* from, int toDir, const char* to) {
    const int held =
        ::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (held < 0) return errno;
    const QByteArray name(to);
    int err = 0;
    if (!NewFile::stillNamed(held, toDir, name))
        err = EEXIST;  // put aside and replaced meanwhile: not ours to replace
    else if (::renameat(fromDir, from, toDir, to) != 0) {
        err = errno;
        if (NewFile::stillNamed(held, toDir, name)) ::unlinkat(toDir, to, 0);
    }
    ::close(held);
    return err;
}

}  // namespace

int NoReplaceRename::move(int fromDir, const char* from, int toDir, const char* to) {
    if (renameRefusing(fromDir, from, toDir, to) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (hardLink(fromDir, from, toDir, to) == 0) {
        ::unlinkat(fromDir, from, 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    return overPlaceholder(fromDir, from, toDir, to);
}

void NoReplaceRename::pretendNeitherForTest(bool on) { g_neither = on; }
