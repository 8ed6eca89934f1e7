#include "platform/KeptFileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "platform/FilePlace.h"
#include "platform/NewFile.h"

namespace {

bool writeAll(int fd, const QByteArray& content) {
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The process's mask as the kernel tells it, without setting it: another thread may be making a
// file meanwhile. -1 where the kernel does not tell.
int maskOfProcess() {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return -1;
    char line[256];
    unsigned mask = 0;
    int found = -1;
    while (found < 0 && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Umask: %o", &mask) == 1) found = int(mask & 0777);
    std::fclose(status);
    return found;
}

// A new file beside `info`, private until it is given its owner and mode.
int createBeside(const QFileInfo& info, QByteArray* temp) {
    QString made;
    const int fd = NewFile::createBeside(info.absoluteFilePath(), QStringLiteral("tmp"), &made);
    if (fd >= 0) *temp = QFile::encodeName(made);
    return fd;
}

// Writes over the file itself: what is left when a new file cannot be given the old one's
// owner (only root may give a file away), so that the owner stays, or cannot be made beside it
// at all (a folder this user may not write to).
// The old length is cut only once the new text is written, so a failed write never leaves it
// empty.
bool writeInPlace(const QByteArray& name, const QByteArray& content) {
    // Opened without waiting and looked at again: a FIFO put in the file's place meanwhile would
    // wait for a reader, and a device would take the text.
    const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool ok =
        writeAll(fd, content) && ::ftruncate(fd, content.size()) == 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Only root may give a file away; a user in the group still gives it that group. The mode after
// the owner: a change of owner drops the set-id bits.
bool giveAsFarAsMay(int fd, uid_t uid, gid_t gid, mode_t mode) {
    if (::fchown(fd, uid, gid) != 0) ::fchown(fd, uid_t(-1), gid);
    return ::fchmod(fd, mode) == 0;
}

}  // namespace

bool KeptFileReplace::keepOwner(int fd, const struct stat& old) {
    // The mode after the owner: a change of owner drops the set-id bits.
    return ::fchown(fd, old.st_uid, old.st_gid) == 0 && ::fchmod(fd, old.st_mode & 07777) == 0;
}

bool KeptFileReplace::keepOwnerWherePossible(int fd, const struct stat& old) {
    return giveAsFarAsMay(fd, old.st_uid, old.st_gid, old.st_mode & 07777);
}

bool KeptFileReplace::takeFolderOwner(int fd, const QString& folder) {
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0) return false;
    return giveAsFarAsMay(fd, dir.st_uid, dir.st_gid, newFileMode(dir));
}

mode_t KeptFileReplace::newFileMode(const struct stat& folder) {
    mode_t mode = usualMode();
    const bool groupFolder = (folder.st_mode & S_IWGRP) && !(folder.st_mode & S_IWOTH);
    if (groupFolder && (mode & S_IRGRP)) mode |= S_IWGRP;
    return mode;
}

mode_t KeptFileReplace::usualMode() {
    int mask = maskOfProcess();
    if (mask < 0) {
        mask = int(::umask(022));
        ::umask(mode_t(mask));
    }
    return 0666 & ~mode_t(mask);
}

bool KeptFileReplace::write(const QString& path, const QByteArray& content) {
    // A link is followed to the file at the end of its chain, so the link itself stays.
    const QString target = FilePlace::target(path);
    const QFileInfo info(target);
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    struct stat old {};
    const bool existed = ::stat(name.constData(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return false;

    QByteArray temp;
    const int fd = createBeside(info, &temp);
    if (fd < 0) {
        // A folder this user may not add to: a file the user may write is written over.
        const int cause = errno;
        return existed && (cause == EACCES || cause == EPERM) && writeInPlace(name, content);
    }
    if (existed ? !keepOwner(fd, old) : !takeFolderOwner(fd, info.absolutePath())) {
        ::close(fd);
        ::unlink(temp.constData());
        return existed && writeInPlace(name, content);
    }
    const bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(temp.constData(), name.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    FilePlace::syncFolder(info.absolutePath());
    return true;
}
