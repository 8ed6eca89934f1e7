#include "storekeep/SafeFileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/FilePlace.h"
#include "platform/KeptFileReplace.h"
#include "platform/WinPaths.h"

namespace SafeFileCopy {

namespace {

bool failWith(Failure* fail, Failure::Step step, const QString& path) {
    fail->step = step;
    fail->sysErrno = errno;
    fail->path = path;
    return false;
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Writes all of `len` bytes; false with errno set on failure.
bool writeAll(int fd, const char* data, size_t len) {
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

// Copies the rest of `in` into `out`: in the kernel where it can, else through a buffer.
// Returns 0, or the step that failed with errno set.
Failure::Step copyBytes(int in, int out) {
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 26, 0);
        if (n == 0) return Failure::None;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
        // Which side failed is not told; a full or read-only disk is the writer's fault.
        return errno == EIO ? Failure::Read : Failure::Write;
    }
    static thread_local char buffer[1 << 20];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failure::Read;
        if (n == 0) return Failure::None;
        if (!writeAll(out, buffer, static_cast<size_t>(n))) return Failure::Write;
    }
}

}  // namespace

QString Failure::text() const {
    if (step == NotAFile)
        return QStringLiteral(
                   "Path/File access error: '%1' is not a regular file (a pipe, a "
                   "device or a folder).")
            .arg(path);
    static const char* const verbs[] = {"",
                                        "cannot read",
                                        "cannot create",
                                        "cannot give the owner of the file it replaces to",
                                        "cannot read",
                                        "cannot write",
                                        "cannot sync",
                                        "cannot replace"};
    return QStringLiteral("Path/File access error: %1 '%2': %3")
        .arg(QString::fromLatin1(verbs[step]), path, QString::fromLocal8Bit(strerror(sysErrno)));
}

namespace {

// The copy's owner, group and mode: those of the file it replaces (`old`), else those of a file
// made new in its folder, else `mode`.
struct Shape {
    mode_t mode = 0644;
    const struct stat* old = nullptr;
    bool asNew = false;
};

bool copyFile(const QString& from, const QString& to, Shape shape, bool wait, Failure* fail) {
    FilePlace::Kind kind = FilePlace::Kind::Regular;
    const Fd in(FilePlace::openRegular(from, &kind));
    if (kind == FilePlace::Kind::NotRegular) {
        errno = ENOENT;
        return failWith(fail, Failure::NotAFile, from);
    }
    if (in.get() < 0) return failWith(fail, Failure::OpenSource, from);
    const QByteArray outName = QFile::encodeName(to);
    const Fd out(::open(outName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.get() < 0) return failWith(fail, Failure::Create, to);
    // A file left in place of another user's would take it from its owner: that user's next
    // start could no longer write it.
    if (shape.old) {
        if (!KeptFileReplace::keepOwner(out.get(), *shape.old))
            return failWith(fail, Failure::Owner, to);
    } else if (shape.asNew) {
        // Made new in another user's folder by root, it is still that user's to replace.
        KeptFileReplace::takeFolderOwner(out.get(), QFileInfo(to).absolutePath());
    } else {
        ::fchmod(out.get(), shape.mode);
    }
    const Failure::Step step = copyBytes(in.get(), out.get());
    if (step != Failure::None) return failWith(fail, step, step == Failure::Read ? from : to);
    if (!wait) {
        ::sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        return true;
    }
    if (::fsync(out.get()) != 0) return failWith(fail, Failure::Sync, to);
    return true;
}

}  // namespace

bool copySynced(const QString& from, const QString& to, mode_t mode, Failure* fail) {
    return copyFile(from, to, Shape{mode, nullptr}, true, fail);
}

bool copyStartSync(const QString& from, const QString& to, const struct stat* old, Failure* fail) {
    return copyFile(from, to, Shape{0600, old, true}, false, fail);
}

bool canKeepOwner(const QString& target, Failure* fail) {
    struct stat old {};
    const QByteArray targetName = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    if (::stat(targetName.constData(), &old) != 0) return true;
    const QString probe = besideName(target, QStringLiteral("new"));
    const QByteArray probeName = QFile::encodeName(probe);
    const int fd = ::open(probeName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // the copy itself says why it cannot be made
    const bool kept = KeptFileReplace::keepOwner(fd, old);
    if (!kept) failWith(fail, Failure::Owner, probe);
    ::close(fd);
    ::unlink(probeName.constData());
    return kept;
}

bool syncFile(const QString& path, Failure* fail) {
    const QByteArray name = QFile::encodeName(path);
    // Read-only is enough to sync, and a copy that keeps a read-only mode still opens.
    const Fd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return failWith(fail, Failure::OpenSource, path);
    if (::fsync(fd.get()) != 0) return failWith(fail, Failure::Sync, path);
    return true;
}

bool renameSynced(const QString& from, const QString& to, Failure* fail) {
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::rename(a.constData(), b.constData()) != 0) return failWith(fail, Failure::Rename, to);
    FilePlace::syncFolder(QFileInfo(to).absolutePath());
    return true;
}

QString besideName(const QString& target, const QString& suffix) {
    const QFileInfo info(target);
    return WinPaths::join(info.absolutePath(),
                          QLatin1Char('.') + info.fileName() + QLatin1Char('.') + suffix);
}

bool placeCopy(const QString& from, const QString& target, Failure* fail) {
    const QString beside = besideName(target, QStringLiteral("new"));
    struct stat old {};
    const QByteArray targetName = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    const bool replacing = ::stat(targetName.constData(), &old) == 0;
    if (!copyFile(from, beside, Shape{0644, replacing ? &old : nullptr, true}, true, fail) ||
        !renameSynced(beside, target, fail)) {
        if (fail->step != Failure::OpenSource && fail->step != Failure::Create)
            QFile::remove(beside);
        return false;
    }
    return true;
}

}  // namespace SafeFileCopy
