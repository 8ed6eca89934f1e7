#include "platform/LockHolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/AccessRight.h"

namespace LockHolder {

namespace {

QByteArray readSmall(const QString& path) {
    QFile f(path);
    // /proc files report no size: read what comes.
    return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
}

// The system gives its lock table no size, and a busy system's is long: read to its end.
QByteArray readWhole(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString processEntry(const QString& procRoot, qint64 pid) {
    return procRoot + u'/' + QString::number(pid);
}

// Whether a descriptor of process `pid` holds an flock on the file `file` (its device and
// inode); nullopt where its descriptors cannot be seen (another user's process, or none by that
// number). Only the descriptors open on the file have their lock lines read.
std::optional<bool> holdsFlock(const QString& procRoot, qint64 pid, const struct stat& file) {
    const QString entry = processEntry(procRoot, pid);
    const QString fds = entry + QStringLiteral("/fd/");
    DIR* dir = ::opendir(QFile::encodeName(fds).constData());
    if (!dir) return std::nullopt;
    bool holds = false;
    while (const dirent* fd = ::readdir(dir)) {
        if (fd->d_name[0] == '.') continue;
        const QString name = QFile::decodeName(fd->d_name);
        struct stat st {};
        if (::stat(QFile::encodeName(fds + name).constData(), &st) != 0 ||
            st.st_dev != file.st_dev || st.st_ino != file.st_ino)
            continue;
        // "lock:\t1: FLOCK  ADVISORY  WRITE <taker> <major>:<minor>:<inode> 0 EOF"
        QByteArray table;
        for (const QByteArray& line :
             readSmall(entry + QStringLiteral("/fdinfo/") + name).split('\n'))
            if (line.startsWith("lock:")) table += line.mid(5) + '\n';
        if (!flockHolders(table, ::major(file.st_dev), ::minor(file.st_dev), file.st_ino)
                 .isEmpty()) {
            holds = true;
            break;
        }
    }
    ::closedir(dir);
    return holds;
}

// The processes listed in `procRoot`, in ascending order.
QList<qint64> processes(const QString& procRoot) {
    QList<qint64> pids;
    for (const QString& name : QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (ok && pid > 0) pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

}  // namespace

QList<qint64> flockHolders(const QByteArray& table, quint32 major, quint32 minor, quint64 inode) {
    QList<qint64> pids;
    for (const QByteArray& line : table.split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter has "->" after the number.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f[1] != "FLOCK") continue;
        const QList<QByteArray> id = f[5].split(':');
        if (id.size() != 3) continue;
        bool okMajor = false, okMinor = false, okInode = false, okPid = false;
        const quint32 ma = id[0].toUInt(&okMajor, 16), mi = id[1].toUInt(&okMinor, 16);
        const quint64 in = id[2].toULongLong(&okInode, 10);
        const qint64 pid = f[4].toLongLong(&okPid, 10);
        if (okMajor && okMinor && okInode && okPid && ma == major && mi == minor && in == inode)
            pids.append(pid);
    }
    return pids;
}

std::optional<Holder> ofPath(const QString& path, const QString& procRoot) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    const QList<qint64> pids = flockHolders(readSmall(procRoot + QStringLiteral("/locks")),
                                            ::major(st.st_dev), ::minor(st.st_dev), st.st_ino);
    if (pids.isEmpty()) return std::nullopt;
    Holder h;
    h.pid = pids.first() > 0 ? pids.first() : 0;
    if (h.pid > 0)
        h.program = QString::fromUtf8(
            readSmall(procRoot + QStringLiteral("/%1/comm").arg(h.pid)).trimmed());
    return h;
}

std::optional<Hold> holdOf(const QString& path, const QString& procRoot) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    const QList<qint64> takers = flockHolders(readWhole(procRoot + QStringLiteral("/locks")),
                                              ::major(st.st_dev), ::minor(st.st_dev), st.st_ino);
    if (takers.isEmpty()) return std::nullopt;
    Hold hold;
    hold.taker = std::max<qint64>(takers.first(), 0);
    // The taker holds it still where its descriptors say so, or where they cannot be seen and
    // it runs. Else a process it passed the hold to does (a program it started, the taker ended).
    if (hold.taker > 0 && holdsFlock(procRoot, hold.taker, st)
                              .value_or(QFileInfo::exists(processEntry(procRoot, hold.taker))))
        hold.holder.pid = hold.taker;
    else
        for (qint64 pid : processes(procRoot))
            if (pid != hold.taker && holdsFlock(procRoot, pid, st).value_or(false)) {
                hold.holder.pid = pid;
                break;
            }
    if (hold.holder.pid > 0)
        hold.holder.program = QString::fromUtf8(
            readSmall(processEntry(procRoot, hold.holder.pid) + QStringLiteral("/comm")).trimmed());
    return hold;
}

QString named(qint64 pid, const QString& program) {
    return program.isEmpty() ? QStringLiteral("（プロセス番号 %1）").arg(pid)
                             : QStringLiteral("「%1」（プロセス番号 %2）").arg(program).arg(pid);
}

QString namedWithUser(const Holder& holder, const QString& procRoot) {
    struct stat st {};
    if (holder.pid <= 0 ||
        ::stat(QFile::encodeName(procRoot + QStringLiteral("/%1").arg(holder.pid)).constData(),
               &st) != 0)
        return named(holder.pid, holder.program);
    const QString who = QStringLiteral("ユーザー「%1」、プロセス番号 %2")
                            .arg(AccessRight::userName(st.st_uid))
                            .arg(holder.pid);
    return holder.program.isEmpty() ? u'（' + who + u'）'
                                    : u'「' + holder.program + QStringLiteral("」（") + who + u'）';
}

}  // namespace LockHolder
