#include "storekeep/HistorySaveMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>

#include "platform/FilePlace.h"
#include "platform/KeptFileReplace.h"
#include "platform/NewFile.h"
#include "platform/ShopDataRights.h"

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

const QString kSuffix = QStringLiteral(".history");

// Whether `name` is one of the marks `stem` starts (the name of older versions' one mark too).
bool isMark(const QString& name, const QString& stem) {
    if (name == stem.chopped(1) + kSuffix) return true;
    if (!name.startsWith(stem) || !name.endsWith(kSuffix)) return false;
    const QString middle = name.mid(stem.size(), name.size() - stem.size() - kSuffix.size());
    if (middle.isEmpty()) return false;
    for (const QChar c : middle)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

// The lock of the mark `name` in the folder `dirFd` when it is one to believe and no running save
// holds it: a regular file of this user's or root's, with no other name. -1 else; a FIFO, a link
// or a folder at its name is never waited on or followed.
int takeLeft(int dirFd, const QByteArray& name) {
    const int fd =
        ::openat(dirFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat mine {};
    struct stat now {};
    if (::fstat(fd, &mine) == 0 && S_ISREG(mine.st_mode) && mine.st_nlink == 1 &&
        (mine.st_uid == ::geteuid() || mine.st_uid == 0) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        mine.st_ino == now.st_ino && mine.st_dev == now.st_dev)
        return fd;
    ::close(fd);
    return -1;
}

// Clears what the save the mark open as `fd` records left.
void clearRecorded(int fd, const HistorySaveMark::Registered& registered) {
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
}

}  // namespace

HistorySaveMark::HistorySaveMark(const QString& liveDb) : m_liveDb(liveDb) {}

HistorySaveMark::~HistorySaveMark() {
    if (m_fd < 0) return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

QString HistorySaveMark::stem(const QString& liveDb) {
    const QFileInfo file(FilePlace::target(liveDb));
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QLatin1Char('.');
}

QStringList HistorySaveMark::marks(const QString& liveDb) {
    const QFileInfo at(stem(liveDb));
    QStringList found;
    const QDir dir(at.absolutePath());
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (isMark(name, at.fileName())) found << dir.filePath(name);
    return found;
}

int HistorySaveMark::begin(const QString& final, const QString& temp) {
    if (m_fd < 0) {
        const QFileInfo file(FilePlace::target(m_liveDb));
        m_fd = NewFile::createBeside(file.absoluteFilePath(), kSuffix.mid(1), &m_path);
        if (m_fd < 0) return errno;
        // Readable, so that the installation owner's next save clears what root's left, yet by
        // no one the data file keeps out; it stays its maker's, so that it is believed.
        ::fchmod(m_fd, KeptFileReplace::withinFolder(0644, QFileInfo(m_path).absolutePath()));
        ShopDataRights::apply(m_fd, m_liveDb);
        ::flock(m_fd, LOCK_EX | LOCK_NB);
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
    const QFileInfo at(stem(liveDb));
    const int dirFd = ::open(QFile::encodeName(at.absolutePath()).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    for (const QString& path : marks(liveDb)) {
        const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
        const int fd = takeLeft(dirFd, name);
        if (fd < 0) continue;
        clearRecorded(fd, registered);
        ::unlinkat(dirFd, name.constData(), 0);
        ::close(fd);
    }
    ::close(dirFd);
}
