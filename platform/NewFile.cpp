/*
 * Creates files only at names where nothing stood before. createExact adds
 * O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC to every open. createBeside builds hidden random names in
 * the target's folder and retries on collisions. stillNamed lets a caller check, before renaming,
 * that a name still leads to the file it opened.
 */
#include "platform/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace NewFile {

QString randomPart(int letters) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    part.reserve(letters);
    for (int i = 0; i < letters; ++i)
        part +=
            QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return part;
}

int createExact(const QString& path, int flags, mode_t mode) {
    return ::open(QFile::encodeName(path).constData(),
                  flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool stillNamed(int fd, int dirFd, const QByteArray& name) {
    struct stat made {};
    struct stat named {};
    // Device and inode of the open file must match those of the name as it stands now, never
    // followed. A link, a non-regular file or a swapped-in file fails, and so does a negative fd.
    return fd >= 0 && ::fstat(fd, &made) == 0 &&
           ::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(named.st_mode) && made.st_dev == named.st_dev && made.st_ino == named.st_ino;
}

int createBeside(const QString& target, const QString& suffix, QString* made) {
    const QFileInfo info(target);
    // A name taken by chance (or planted) is passed over for another.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QLatin1Char('.') + randomPart() + QLatin1Char('.') + suffix;
        const int fd = createExact(name, O_WRONLY);
        if (fd >= 0) {
            if (made) *made = name;
            return fd;
        }
        // Any error other than EEXIST, such as a missing folder or no permission, would recur with
        // every name, so the loop stops at once.
        if (errno != EEXIST) return -1;
    }
    // All 16 names were taken, which is reported as EEXIST.
    errno = EEXIST;
    return -1;
}

}  // namespace NewFile
