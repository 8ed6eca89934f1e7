#include "storekeep/HistorySaveMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>

#include "platform/FilePlace.h"
#include "platform/KeptFileReplace.h"

namespace {

QByteArray encoded(const QString& path) { return QFile::encodeName(path).toPercentEncoding(); }

QByteArray identity(const struct stat& st) {
    return QByteArray::number(qulonglong(st.st_dev)) + ' ' +
           QByteArray::number(qulonglong(st.st_ino));
}

QByteArray contentOf(const struct stat& st) {
    return QByteArray::number(qlonglong(st.st_size)) + ' ' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + ' ' +
           QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
}

// The whole lines of the mark, by their first word.
QHash<QByteArray, QByteArray> readLines(int fd) {
    QByteArray all;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, n);
    QHash<QByteArray, QByteArray> lines;
    const qsizetype end = all.lastIndexOf('\n');
    for (const QByteArray& line : all.left(end < 0 ? 0 : end).split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0) lines.insert(line.left(space), line.mid(space + 1));
    }
    return lines;
}

// The regular file at `name` (never followed through a link), when it is still the one the
// mark recorded.
bool stillOurs(const QByteArray& name, const QByteArray& id, const QByteArray& content) {
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return identity(st) == id && (content.isNull() || contentOf(st) == content);
}

// Opens the mark `name`, made new when it is missing: owned as a file made new in its folder, so
// that a mark root's save left behind is still the folder owner's to take over.
int openMark(const QByteArray& name) {
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    // A mark removed between the two opens is made again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int made = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0600);
        if (made >= 0) {
            KeptFileReplace::takeFolderOwner(made,
                                             QFileInfo(QFile::decodeName(name)).absolutePath());
            return made;
        }
        if (errno != EEXIST) return -1;
        const int fd = ::open(name.constData(), flags);
        if (fd >= 0 || errno != ENOENT) return fd;
    }
    return -1;
}

// The lock of a mark that no running save holds, on the mark the path still names; -1 else.
int takeLeft(const QByteArray& mark) {
    // Without waiting: a FIFO in the mark's place is no mark.
    const int fd = ::open(mark.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat mine {};
    struct stat now {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 && S_ISREG(mine.st_mode) &&
        ::lstat(mark.constData(), &now) == 0 && mine.st_ino == now.st_ino &&
        mine.st_dev == now.st_dev)
        return fd;
    ::close(fd);
    return -1;
}

}  // namespace

HistorySaveMark::HistorySaveMark(const QString& liveDb) : m_path(path(liveDb)) {}

HistorySaveMark::~HistorySaveMark() {
    if (m_fd < 0) return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

QString HistorySaveMark::path(const QString& liveDb) {
    const QFileInfo file(FilePlace::target(liveDb));
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() +
           QStringLiteral(".history");
}

int HistorySaveMark::begin(const QString& final, const QString& temp) {
    const QByteArray name = QFile::encodeName(m_path);
    if (m_fd < 0) {
        m_fd = openMark(name);
        if (m_fd < 0) return errno;
        // Another save of the same data (from another machine) is running.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return EBUSY;
        }
    }
    if (::ftruncate(m_fd, 0) != 0) return errno;
    append("final " + encoded(final) + "\ntemp " + encoded(temp) + '\n');
    FilePlace::syncFolder(QFileInfo(m_path).absolutePath());
    return 0;
}

void HistorySaveMark::created(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) append("temp-id " + identity(st) + '\n');
}

void HistorySaveMark::written(const QString& temp) {
    struct stat st {};
    if (::lstat(QFile::encodeName(temp).constData(), &st) == 0)
        append("content " + contentOf(st) + '\n');
}

void HistorySaveMark::append(const QByteArray& line) {
    if (m_fd < 0) return;
    const off_t at = ::lseek(m_fd, 0, SEEK_END);
    if (at >= 0 && ::pwrite(m_fd, line.constData(), size_t(line.size()), at) == line.size())
        ::fdatasync(m_fd);
}

void HistorySaveMark::clearLeft(const QString& liveDb, const Registered& registered) {
    const QByteArray mark = QFile::encodeName(path(liveDb));
    const int fd = takeLeft(mark);
    if (fd < 0) return;
    const QHash<QByteArray, QByteArray> lines = readLines(fd);
    const QByteArray temp = QByteArray::fromPercentEncoding(lines.value("temp"));
    const QByteArray final = QByteArray::fromPercentEncoding(lines.value("final"));
    const QByteArray id = lines.value("temp-id");
    if (!temp.isEmpty()) {
        struct stat st {};
        // Killed between creating the work file and recording it: nothing was written yet.
        const bool emptyUnrecorded = id.isNull() && ::lstat(temp.constData(), &st) == 0 &&
                                     S_ISREG(st.st_mode) && st.st_size == 0;
        if (emptyUnrecorded || (!id.isNull() && stillOurs(temp, id, QByteArray())))
            ::unlink(temp.constData());
        // The engine's journal of the work file, left by a kill while it was written.
        const QByteArray journal = temp + "-journal";
        if (::lstat(journal.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(journal.constData());
    }
    // The history file is this save's only while it is the work file renamed, unchanged.
    const QByteArray content = lines.value("content");
    if (!final.isEmpty() && !id.isNull() && !content.isNull() && stillOurs(final, id, content)) {
        const QFileInfo file(QFile::decodeName(final));
        if (!registered(file.fileName(), file.size())) ::unlink(final.constData());
    }
    if (!final.isEmpty()) FilePlace::syncFolder(QFileInfo(QFile::decodeName(final)).absolutePath());
    ::unlink(mark.constData());
    ::close(fd);
}
