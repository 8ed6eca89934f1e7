#include "platform/LockHolder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QFile>

#include "platform/AccessRight.h"

namespace LockHolder {

namespace {

QByteArray readSmall(const QString& path) {
    QFile f(path);
    // /proc files report no size: read what comes.
    return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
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
