#include "platform/LockHolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/AccessControlList.h"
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

// Whether process `pid` may open the file `st` describes at `path` for reading or writing, as
// the system judges its credentials (/proc/<pid>/status, which any user may read): the file
// system's user and groups against the file's mode and ACL, or a capability that passes them.
// nullopt where its credentials cannot be read.
std::optional<bool> mayOpen(const QString& procRoot, qint64 pid, const QString& path,
                            const struct stat& st) {
    const QByteArray status = readSmall(processEntry(procRoot, pid) + QStringLiteral("/status"));
    QList<QByteArray> uids, gids, groups;
    QByteArray caps;
    for (const QByteArray& line : status.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.value(0) == "Uid:") uids = f;
        if (f.value(0) == "Gid:") gids = f;
        if (f.value(0) == "Groups:") groups = f.mid(1);
        if (f.value(0) == "CapEff:") caps = f.value(1);
    }
    bool okUid = false, okGid = false, okCaps = false;
    // The file system's user and group: the fourth of each line.
    const uid_t uid = uids.value(4).toUInt(&okUid);
    const gid_t gid = gids.value(4).toUInt(&okGid);
    const quint64 capabilities = caps.toULongLong(&okCaps, 16);
    if (!okUid || !okGid || !okCaps) return std::nullopt;
    constexpr quint64 kPassesModes = (1u << 1) | (1u << 2);  // DAC_OVERRIDE, DAC_READ_SEARCH
    if (capabilities & kPassesModes) return true;
    const auto member = [&](uid_t, gid_t group) {
        return group == gid || groups.contains(QByteArray::number(group));
    };
    const mode_t bits = AccessControlList::bitsOfUser(AccessControlList::of(path), st, uid, member);
    return (bits & 6) != 0;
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

// The first of the processes this user can see, other than `taker`, whose descriptors hold an
// flock on the file; 0 when none does.
qint64 seenHolder(const QString& procRoot, qint64 taker, const struct stat& file) {
    for (qint64 pid : processes(procRoot))
        if (pid != taker && holdsFlock(procRoot, pid, file).value_or(false)) return pid;
    return 0;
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
    const std::optional<bool> takerHolds =
        hold.taker > 0 ? holdsFlock(procRoot, hold.taker, st) : std::optional<bool>(false);
    const bool takerRuns = hold.taker > 0 && QFileInfo::exists(processEntry(procRoot, hold.taker));
    if (takerHolds.value_or(false)) {
        hold.holder.pid = hold.taker;
    } else {
        // A process seen holding it is its holder for sure (a program the taker started, the
        // taker ended or not).
        hold.holder.pid = seenHolder(procRoot, hold.taker, st);
        // A taker that cannot be seen holds it, as far as can be told, where it may open the
        // file: one that may not is a new process the taker's number was given to.
        const bool takerMayOpen =
            takerRuns && mayOpen(procRoot, hold.taker, path, st).value_or(true);
        const bool takerMay = !takerHolds.has_value() && takerMayOpen;
        if (hold.holder.pid == 0 && takerMay) hold.holder.pid = hold.taker;
        hold.takerIs = takerMay        ? Hold::Taker::Holds
                       : !takerRuns    ? Hold::Taker::Ended
                       : !takerMayOpen ? Hold::Taker::NumberNew
                                       : Hold::Taker::PassedOn;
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
