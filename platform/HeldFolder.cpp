#include "platform/HeldFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cerrno>

namespace {

constexpr int kRandomLetters = 6;

bool isLetterOrDigit(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool madeFrom(const QString& name, const QString& prefix, int letters = kRandomLetters,
              const QString& suffix = QString()) {
    if (name.size() != prefix.size() + letters + suffix.size() || !name.startsWith(prefix) ||
        !name.endsWith(suffix))
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + letters; ++i)
        if (!isLetterOrDigit(name[i])) return false;
    return true;
}

// Removes the files and links (a link goes, never what it leads to) in the folder open as `fd`;
// a folder that holds a folder is none this class made, and keeps everything.
void removeFiles(int fd) {
    const int listFd = ::dup(fd);
    if (listFd < 0) return;
    DIR* list = ::fdopendir(listFd);
    if (!list) {
        ::close(listFd);
        return;
    }
    ::rewinddir(list);
    QList<QByteArray> files;
    bool onlyFiles = true;
    while (const dirent* entry = ::readdir(list)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) onlyFiles = false;
        files.append(name);
    }
    ::closedir(list);
    if (!onlyFiles) return;
    for (const QByteArray& name : files) ::unlinkat(fd, name.constData(), 0);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Clears the entry `name` of the folder `parentFd` when it is a folder of `owner` or of this user
// and no program holds it: held while it is emptied, so that no maker takes it meanwhile.
void clearIfUnheld(int parentFd, const char* name, uid_t owner) {
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;  // a link, no folder, or none this user may look into
    struct stat st {};
    struct stat named {};
    if (::fstat(fd, &st) == 0 && (st.st_uid == ::geteuid() || st.st_uid == owner) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(parentFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, named)) {
        removeFiles(fd);
        ::unlinkat(parentFd, name, AT_REMOVEDIR);
    }
    ::close(fd);
}

}  // namespace

HeldFolder::~HeldFolder() {
    if (m_fd < 0) return;
    removeFiles(m_fd);
    // Only the folder made here: whatever another user put at its name meanwhile stays.
    const QByteArray name = QFile::encodeName(m_path);
    struct stat mine {};
    struct stat named {};
    if (::fstat(m_fd, &mine) == 0 && ::lstat(name.constData(), &named) == 0 &&
        sameFile(mine, named))
        ::rmdir(name.constData());
    ::close(m_fd);
}

bool HeldFolder::create(const QString& stem) {
    for (int tries = 0; tries < 8; ++tries) {
        QByteArray name = QFile::encodeName(stem + QString(kRandomLetters, u'X'));
        if (!::mkdtemp(name.data())) return false;
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int why = errno;
            ::rmdir(name.constData());
            errno = why;
            return false;
        }
        // A start clearing leftovers may have taken the folder before it was held: it is then
        // gone, and another one is made.
        struct stat st {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            m_fd = fd;
            m_path = QFile::decodeName(name);
            return true;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return false;
}

void HeldFolder::giveTo(uid_t uid, gid_t gid) {
    if (m_fd >= 0 && ::geteuid() == 0) (void)::fchown(m_fd, uid, gid);
}

void HeldFolder::clearUnheld(const QString& stem, uid_t alsoOwner) {
    const QFileInfo info(stem);
    const int parentFd = ::open(QFile::encodeName(info.absolutePath()).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return;
    clearUnheldIn(parentFd, info.fileName(), kRandomLetters, QString(), alsoOwner);
    ::close(parentFd);
}

void HeldFolder::clearUnheldIn(int folderFd, const QString& prefix, int letters,
                               const QString& suffix, uid_t alsoOwner) {
    // Only root may clear another user's folder: an employee never removes the owner's.
    const uid_t owner = ::geteuid() == 0 ? alsoOwner : ::geteuid();
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* list = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!list) {
        if (listFd >= 0) ::close(listFd);
        return;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(list))
        if (madeFrom(QFile::decodeName(entry->d_name), prefix, letters, suffix))
            names.append(entry->d_name);
    ::closedir(list);
    for (const QByteArray& name : names) clearIfUnheld(folderFd, name.constData(), owner);
}

int HeldFolder::holdNew(int folderFd, const QByteArray& name) {
    if (::mkdirat(folderFd, name.constData(), 0700) != 0) return -1;
    const int fd =
        ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    // A print clearing leftovers may have taken the folder before it was held: it is gone then.
    struct stat st {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
    errno = EEXIST;
    return -1;
}
