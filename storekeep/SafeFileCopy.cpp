#include "storekeep/SafeFileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/FilePlace.h"
#include "platform/HeldFolder.h"
#include "platform/KeptFileReplace.h"
#include "platform/NewFile.h"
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
// A read that ends before the size the file had when the copy began: the rest was never read.
Failure::Step endOfCopy(int in, off_t size) {
    if (::lseek(in, 0, SEEK_CUR) >= size) return Failure::None;
    errno = 0;
    return Failure::Short;
}

Failure::Step copyBytes(int in, int out) {
    struct stat st {};
    const off_t size = ::fstat(in, &st) == 0 ? st.st_size : 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 26, 0);
        if (n == 0) return endOfCopy(in, size);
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
        if (n == 0) return endOfCopy(in, size);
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
                                        "cannot replace",
                                        "",
                                        "could not read to its end"};
    if (step == Short)
        return QStringLiteral("Input past end of file: '%1' %2.")
            .arg(path, QString::fromLatin1(verbs[step]));
    return QStringLiteral("Path/File access error: %1 '%2': %3")
        .arg(QString::fromLatin1(verbs[step]), path, QString::fromLocal8Bit(strerror(sysErrno)));
}

namespace {

// The copy's owner, group and mode: those of the file it replaces (`old`), else those of a file
// made new in its folder.
struct Shape {
    const struct stat* old = nullptr;
    QString aclOf = {};  // the old file, whose ACL entries the copy takes
};

// The regular file `from`, opened for reading without waiting on a FIFO; -1 with `fail` set.
int openSource(const QString& from, Failure* fail) {
    FilePlace::Kind kind = FilePlace::Kind::Regular;
    const int fd = FilePlace::openRegular(from, &kind);
    if (kind == FilePlace::Kind::NotRegular) {
        errno = ENOENT;
        failWith(fail, Failure::NotAFile, from);
        return -1;
    }
    if (fd < 0) failWith(fail, Failure::OpenSource, from);
    return fd;
}

// Fills the new file `out` (named `to`) from `in`; the copy gets its owner before a byte is in.
bool fill(int in, const QString& from, int out, const QString& to, Shape shape, bool wait,
          Failure* fail) {
    // A file left in place of another user's would take it from its owner: that user's next
    // start could no longer write it.
    if (shape.old) {
        if (!KeptFileReplace::keepOwner(out, *shape.old, shape.aclOf))
            return failWith(fail, Failure::Owner, to);
    } else {
        // Made new in another user's folder by root, it is still that user's to replace.
        KeptFileReplace::takeFolderOwner(out, QFileInfo(to).absolutePath());
    }
    const Failure::Step step = copyBytes(in, out);
    if (step != Failure::None)
        return failWith(fail, step, step == Failure::Read || step == Failure::Short ? from : to);
    if (!wait) {
        ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
        return true;
    }
    if (::fsync(out) != 0) return failWith(fail, Failure::Sync, to);
    return true;
}

// The private folder beside `target` a copy is made in, and what killed copies left there.
QString copyStem(const QString& target) { return besideName(target, QStringLiteral("copy-")); }

bool makeCopyFolder(HeldFolder& folder, const QString& target, Failure* fail) {
    HeldFolder::clearUnheld(copyStem(target));
    return folder.create(copyStem(target)) ||
           failWith(fail, Failure::Create, QFileInfo(target).absolutePath());
}

// Puts a copy of what `in` holds in place of `target`, through a file made new in a private
// folder beside it.
bool placeFrom(int in, const QString& from, const QString& target, Failure* fail) {
    struct stat old {};
    const QByteArray targetName = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    // A link at the target is replaced, never what it names: nothing of its owner to keep.
    const bool replacing = ::lstat(targetName.constData(), &old) == 0 && !S_ISLNK(old.st_mode);
    HeldFolder folder;
    if (!makeCopyFolder(folder, target, fail)) return false;
    const QString beside = folder.path() + QLatin1Char('/') + QFileInfo(target).fileName();
    const Fd out(NewFile::createExact(beside, O_WRONLY));
    if (out.get() < 0) return failWith(fail, Failure::Create, beside);
    const Shape shape = replacing ? Shape{&old, QFileInfo(target).absoluteFilePath()} : Shape{};
    if (fill(in, from, out.get(), beside, shape, true, fail) && renameSynced(beside, target, fail))
        return true;
    ::unlink(QFile::encodeName(beside).constData());
    return false;
}

}  // namespace

bool copyStartSync(const QString& from, const QString& to, const struct stat* old, Failure* fail,
                   const QString& aclOf) {
    const Fd in(openSource(from, fail));
    if (in.get() < 0) return false;
    const Fd out(NewFile::createExact(to, O_WRONLY));
    if (out.get() < 0) return failWith(fail, Failure::Create, to);
    return fill(in.get(), from, out.get(), to, Shape{old, old ? aclOf : QString()}, false, fail);
}

bool canKeepOwner(const QString& target, Failure* fail) {
    struct stat old {};
    const QByteArray targetName = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    if (::stat(targetName.constData(), &old) != 0) return true;
    HeldFolder folder;
    Failure none;
    if (!makeCopyFolder(folder, target, &none)) return true;  // the copy itself says why
    const QString probe = folder.path() + QLatin1Char('/') + QFileInfo(target).fileName();
    const int fd = NewFile::createExact(probe, O_WRONLY);
    if (fd < 0) return true;
    const bool kept = KeptFileReplace::keepOwner(fd, old);
    if (!kept) failWith(fail, Failure::Owner, probe);
    ::close(fd);
    ::unlink(QFile::encodeName(probe).constData());
    return kept;
}

bool syncFile(const QString& path, Failure* fail) {
    const QByteArray name = QFile::encodeName(path);
    // Read-only is enough to sync, and a copy that keeps a read-only mode still opens. Never
    // through a link, and never waiting on a FIFO put at the name.
    const Fd fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return failWith(fail, Failure::OpenSource, path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = ENOENT;
        return failWith(fail, Failure::NotAFile, path);
    }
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
    const Fd in(openSource(from, fail));
    if (in.get() < 0) return false;
    return placeFrom(in.get(), from, target, fail);
}

bool placeCopy(int fd, const QString& from, const QString& target, Failure* fail) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return failWith(fail, Failure::Read, from);
    return placeFrom(fd, from, target, fail);
}

}  // namespace SafeFileCopy
