#include "platform/ReplaceTemp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <cerrno>

#include "platform/NewFile.h"

namespace {

constexpr int kRandomLetters = 12;
constexpr char kSuffix[] = ".tmp";

// A regular file this user's rewrites may have left: its own, or for root also one given to
// `givenTo`.
bool isMine(const struct stat& st, uid_t givenTo) {
    const uid_t me = ::geteuid();
    const bool leftByMe =
        st.st_uid == me || (me == 0 && givenTo != uid_t(-1) && st.st_uid == givenTo);
    return S_ISREG(st.st_mode) && leftByMe;
}

// Holds the new file open as `fd`. False when a clearing took it before it was held: it is gone
// then. A file system that takes no locks lets no clearing take it either.
bool hold(int fd) {
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return true;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Removes the entry `name` when it is a regular file of this user that nobody holds; held while
// it is removed, so that no rewrite takes it meanwhile. Looked at before it is opened: opening
// a FIFO or a device may wait or act.
void removeIfUnheld(int dirFd, const QByteArray& name, uid_t givenTo) {
    struct stat named {};
    if (::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !isMine(named, givenTo))
        return;
    const int fd = ::openat(dirFd, name.constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && isMine(st, givenTo) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        NewFile::stillNamed(fd, dirFd, name))
        ::unlinkat(dirFd, name.constData(), 0);
    ::close(fd);
}

}  // namespace

int ReplaceTemp::create(int dirFd, const QByteArray& name, QByteArray* temp) {
    // A name taken by chance (or planted) is passed over for another.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray made =
            "." + name + "." + NewFile::randomPart(kRandomLetters).toLatin1() + kSuffix;
        const int fd = ::openat(dirFd, made.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return -1;
        if (fd < 0) continue;
        if (hold(fd)) {
            *temp = made;
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

void ReplaceTemp::clearUnheld(int dirFd, const QByteArray& name, uid_t givenTo) {
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;  // a folder this user may not list keeps what it holds
    DIR* list = ::fdopendir(listFd);
    if (!list) {
        ::close(listFd);
        return;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(list))
        if (isTempOf(QByteArray(entry->d_name), name)) names.append(QByteArray(entry->d_name));
    ::closedir(list);
    for (const QByteArray& entry : names) removeIfUnheld(dirFd, entry, givenTo);
}

bool ReplaceTemp::isTempOf(const QByteArray& entry, const QByteArray& name) {
    const QByteArray head = "." + name + ".";
    const qsizetype suffix = qsizetype(sizeof kSuffix) - 1;
    if (entry.size() != head.size() + kRandomLetters + suffix || !entry.startsWith(head) ||
        !entry.endsWith(kSuffix))
        return false;
    for (qsizetype i = head.size(); i < head.size() + kRandomLetters; ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}
