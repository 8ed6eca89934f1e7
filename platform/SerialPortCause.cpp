#include "platform/SerialPortCause.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <cstring>

#include "platform/AccessRight.h"
#include "platform/FilePlace.h"
#include "platform/LockHolder.h"
#include "platform/PortLock.h"
#include "platform/SystemErrorText.h"

namespace {

QString quoted(const QString& path) { return u'「' + path + u'」'; }
QString port(const QString& device) { return QStringLiteral("通信ポート") + quoted(device); }

QString noPermission(const QString& device) {
    return port(device) + QStringLiteral("を使う権限がありません。");
}

QString holderName(qint64 pid) { return LockHolder::named(pid, PortLock::programOf(pid)); }

// What a holder that has ended is called: by its program where the file names it.
QString ended(const PortLock::Holder& holder) {
    if (holder.program.isEmpty())
        return QStringLiteral("プロセス番号 %1 は終了しています").arg(holder.pid);
    return QStringLiteral("「%1」（プロセス番号 %2）は終了しています")
        .arg(QString::fromUtf8(holder.program).section(u'/', -1))
        .arg(holder.pid);
}

// The lock file with its owner: any user may write one naming a program of their own, so the
// box says whose it is.
QString ownedLock(const QString& lock) {
    struct stat st {};
    const QString file = QStringLiteral("ロックファイル") + quoted(lock);
    if (::lstat(QFile::encodeName(lock).constData(), &st) != 0) return file;
    return QStringLiteral("ユーザー") + quoted(AccessRight::userName(st.st_uid)) + u'の' + file;
}

QString held(const QString& device, const QString& lock) {
    const PortLock::Holder holder = PortLock::read(lock);
    if (holder.pid <= 0)
        return port(device) + QStringLiteral("は他のプログラムが使用中です（") + ownedLock(lock) +
               QStringLiteral("）。");
    // A holder that has ended (or whose number now runs another program) left its lock where
    // this user may not remove it.
    if (!PortLock::stands(lock))
        return port(device) + u'に' + ownedLock(lock) + QStringLiteral("が残っています（") +
               ended(holder) + QStringLiteral("）。");
    return port(device) + QStringLiteral("は他のプログラム") + holderName(holder.pid) +
           QStringLiteral("が使用中です（") + ownedLock(lock) + QStringLiteral("）。");
}

// The system error behind QSerialPort's text, which is the system's own; 0 when none is.
int errorNumberOf(const QString& qtError) {
    for (int error = 1; error < 256; ++error)
        if (qtError == QString::fromLocal8Bit(std::strerror(error))) return error;
    return 0;
}

bool exists(const QString& path, struct stat* st) {
    return ::lstat(QFile::encodeName(path).constData(), st) == 0;
}

}  // namespace

QString SerialPortCause::realDevice(const QString& device) {
    const QString real = QFileInfo(device).canonicalFilePath();
    return real.isEmpty() ? device : real;
}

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
    const QString real = realDevice(device);
    QString name = real.startsWith(QLatin1String("/dev/")) ? real.mid(5) : real;
    name.replace(u'/', u'_');
    for (const QString& folder : folders) {
        const QString file = folder + QStringLiteral("/LCK..") + name;
        const QByteArray dir = QFile::encodeName(folder);
        if (::access(dir.constData(), R_OK) != 0) continue;
        if (QFile::exists(file) || ::access(dir.constData(), W_OK) == 0) return file;
    }
    return QString();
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
    const QString lock = lockFilePath(device);
    // QSerialPort takes a lock of the classic forms as stale, even one whose holder runs.
    if (!lock.isEmpty() && PortLock::stands(lock)) return held(device, lock);
    return QString();
}

namespace {

// The cause the system's error number tells.
QString byError(const QString& device, int error, const QString& qtError) {
    // The system's exclusive mode, taken by a program that leaves no lock file: who holds the
    // device cannot be told.
    if (error == EBUSY)
        return port(device) + QStringLiteral(
                                  "は他のプログラムが使用中です（ロックファイルがなく、使用中の"
                                  "プログラムは分かりません）。");
    if (error == ENOTTY)
        return quoted(device) + QStringLiteral("は通信ポートではありません（") +
               systemErrorText(error) + QStringLiteral("）。");
    return port(device) + QStringLiteral("を開けませんでした（") +
           (error ? systemErrorText(error) : qtError) + QStringLiteral("）。");
}

bool mayNotUse(const QString& device) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(device).constData(), R_OK | W_OK, AT_EACCESS) !=
               0 &&
           errno == EACCES;
}

}  // namespace

QString SerialPortCause::heldByAnother(const QString& device) {
    const qint64 pid = PortLock::deviceHolder(realDevice(device));
    if (pid <= 0) return QString();
    return port(device) + QStringLiteral("は他のプログラム") + holderName(pid) +
           QStringLiteral("が使用中です。");
}

QString SerialPortCause::afterFailure(const QString& device, const QString& qtError) {
    return afterFailure(device, errorNumberOf(qtError), qtError);
}

QString SerialPortCause::afterFailure(const QString& device, int error) {
    return afterFailure(device, error, QString());
}

QString SerialPortCause::afterFailure(const QString& device, int error, const QString& qtError) {
    const QString before = beforeOpen(device);
    if (!before.isEmpty()) return before;
    const QString another = heldByAnother(device);
    if (!another.isEmpty()) return another;
    struct stat st {};
    const QString lock = lockFilePath(device);
    if (lock.isEmpty())
        return port(device) +
               QStringLiteral("のロックファイルを置けるフォルダがありません（/var/lock）。");
    if (exists(lock, &st)) return held(device, lock);
    if (mayNotUse(device)) return noPermission(device);
    return byError(device, error, qtError);
}

QString SerialPortCause::afterDirectFailure(const QString& device, int error) {
    const QString another = heldByAnother(device);
    if (!another.isEmpty()) return another;
    if (error == EWOULDBLOCK)  // its holder ended meanwhile
        return port(device) + QStringLiteral("は他のプログラムが使用中です。");
    if (error == EACCES || (error == EPERM && mayNotUse(device))) return noPermission(device);
    return byError(device, error, QString());
}

QString SerialPortCause::remedy(const QString& device, int portNo, const QString& systemIni) {
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISCHR(st.st_mode) ||
        !mayNotUse(device))
        return QString();
    const QString user = AccessRight::userName(::geteuid());
    const QString group = AccessRight::groupName(st.st_gid);
    QString text = QStringLiteral(
        "通信ポートの番号ではなく、デバイスを使う権限の問題です（【基本情報 登録】 "
        "バーコード設定画面では直せません）。\r\n");
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP))
        text += QStringLiteral(
                    "ユーザー「%1」をデバイスのグループ「%2」に加えて下さい（管理者が usermod "
                    "-aG %2 %1 を実行し、ログインし直すと使えます）。\r\n")
                    .arg(user, group);
    else
        text += QStringLiteral(
                    "デバイスのグループ「%1」にも読み書きの権限がありません。管理者（root）に"
                    "ユーザー「%2」が使えるようにしてもらって下さい。\r\n")
                    .arg(group, user);
    return text + QStringLiteral(
                      "または、このユーザーが使えるデバイスを システム設定ファイル「%1」の "
                      "[Comm] CommDevice%2 に書いて下さい。")
                      .arg(systemIni)
                      .arg(portNo);
}
