#include "platform/SerialPortCause.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <csignal>

#include "platform/FilePlace.h"

namespace {

QString quoted(const QString& path) { return u'「' + path + u'」'; }
QString port(const QString& device) { return QStringLiteral("通信ポート") + quoted(device); }

QString noPermission(const QString& device) {
    return port(device) + QStringLiteral("を使う権限がありません。");
}

QString held(const QString& device, const QString& lock) {
    const qint64 pid = SerialPortCause::lockHolder(lock);
    if (pid <= 0)
        return port(device) + QStringLiteral("は他のプログラムが使用中です（ロックファイル") +
               quoted(lock) + QStringLiteral("）。");
    // A holder that has ended left its lock where this user may not remove it.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return port(device) + QStringLiteral("のロックファイル") + quoted(lock) +
               QStringLiteral("が残っています（プロセス番号 %1 は終了しています）。").arg(pid);
    return port(device) + QStringLiteral("は他のプログラムが使用中です（ロックファイル") +
           quoted(lock) + QStringLiteral("、プロセス番号 %1）。").arg(pid);
}

bool exists(const QString& path, struct stat* st) {
    return ::lstat(QFile::encodeName(path).constData(), st) == 0;
}

}  // namespace

QString SerialPortCause::lockFilePath(const QString& device) {
    // The folders and their order are QSerialPort's own.
    const QStringList folders = {QStringLiteral("/var/lock"),
                                 QStringLiteral("/etc/locks"),
                                 QStringLiteral("/var/spool/locks"),
                                 QStringLiteral("/var/spool/uucp"),
                                 QStringLiteral("/tmp"),
                                 QStringLiteral("/var/tmp"),
                                 QStringLiteral("/var/lock/lockdev"),
                                 QStringLiteral("/run/lock"),
                                 QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(u'/', u'_');
    for (const QString& folder : folders) {
        const QString file = folder + QStringLiteral("/LCK..") + name;
        const QByteArray dir = QFile::encodeName(folder);
        if (::access(dir.constData(), R_OK) != 0) continue;
        if (QFile::exists(file) || ::access(dir.constData(), W_OK) == 0) return file;
    }
    return QString();
}

qint64 SerialPortCause::lockHolder(const QString& lockFile) {
    const int fd = ::open(QFile::encodeName(lockFile).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    char text[64] = {};
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    bool ok = false;
    const qint64 pid = QByteArray(text, n).split('\n').value(0).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

QString SerialPortCause::beforeOpen(const QString& device) {
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0) {
        if (errno == EACCES) return noPermission(device);
        return port(device) + QStringLiteral("がありません。");
    }
    if (!S_ISCHR(st.st_mode))
        return quoted(device) + QStringLiteral("は通信ポートではありません（") +
               FilePlace::kindName(st.st_mode) + QStringLiteral("）。");
    // QSerialPort reads a lock file it finds: a named pipe there would hold it for good.
    const QString lock = lockFilePath(device);
    if (!lock.isEmpty() && exists(lock, &st) && !S_ISREG(st.st_mode))
        return port(device) + QStringLiteral("のロックファイル") + quoted(lock) +
               QStringLiteral("が通常のファイルではありません（") +
               FilePlace::kindName(st.st_mode) + QStringLiteral("）。");
    return QString();
}

QString SerialPortCause::afterFailure(const QString& device, const QString& qtError) {
    const QString before = beforeOpen(device);
    if (!before.isEmpty()) return before;
    struct stat st {};
    const QString lock = lockFilePath(device);
    if (lock.isEmpty())
        return port(device) +
               QStringLiteral("のロックファイルを置けるフォルダがありません（/var/lock）。");
    if (exists(lock, &st)) return held(device, lock);
    if (::faccessat(AT_FDCWD, QFile::encodeName(device).constData(), R_OK | W_OK, AT_EACCESS) !=
            0 &&
        errno == EACCES)
        return noPermission(device);
    return port(device) + QStringLiteral("を開けませんでした（") + qtError + QStringLiteral("）。");
}
