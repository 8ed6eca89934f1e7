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

using Cause = SerialPortCause::Cause;

Cause setting(const QString& line) { return {line, false}; }
Cause busy(const QString& line) { return {line, true}; }

// "…が使用中です（detail）。" for the process really holding the flock of `hold`; where it cannot
// be told (a program of another user that the ended taker started), the taker is named as what
// it is. `detail` is said within the brackets ("" for none).
QString heldBy(const LockHolder::Hold& hold, const QString& detail) {
    if (hold.holder.pid > 0)
        return QStringLiteral("は他のプログラム") +
               LockHolder::named(hold.holder.pid, hold.holder.program) +
               QStringLiteral("が使用中です") +
               (detail.isEmpty() ? QString() : u'（' + detail + u'）') + u'。';
    QString unknown = QStringLiteral("使用中のプログラムは分かりません");
    using Taker = LockHolder::Hold::Taker;
    if (hold.taker > 0 && hold.takerIs == Taker::Ended)
        unknown = QStringLiteral(
                      "ロックを取ったプロセス番号 %1 は終了しており、ロックを引き継いだ"
                      "プログラムは分かりません")
                      .arg(hold.taker);
    // The number's new process is not named: it is no holder.
    if (hold.taker > 0 && hold.takerIs == Taker::NumberNew)
        unknown = QStringLiteral(
                      "ロックを取ったプロセスは終了しており（プロセス番号 %1 は今は別の"
                      "プログラムのものです）、ロックを引き継いだプログラムは分かりません")
                      .arg(hold.taker);
    if (hold.taker > 0 && hold.takerIs == Taker::PassedOn)
        unknown =
            QStringLiteral("ロックを取ったプロセス番号 %1 から引き継いだプログラムは分かりません")
                .arg(hold.taker);
    return QStringLiteral("は他のプログラムが使用中です（") +
           (detail.isEmpty() ? QString() : detail + u'、') + unknown + QStringLiteral("）。");
}

// The device kept by a lock file that stands (or, after a failed open, one left behind).
Cause held(const QString& device, const QString& lock) {
    const PortLock::Holder holder = PortLock::read(lock);
    const QString file = ownedLock(lock);
    if (PortLock::lives(holder))
        return busy(port(device) + QStringLiteral("は他のプログラム") + holderName(holder.pid) +
                    QStringLiteral("が使用中です（") + file + QStringLiteral("）。"));
    // Held open by its writer, as QLockFile does; a writer that has ended may have passed it to
    // a program it started.
    if (const auto hold = LockHolder::holdOf(lock)) return busy(port(device) + heldBy(*hold, file));
    if (PortLock::unreadable(lock))
        return busy(port(device) + QStringLiteral("には") + file +
                    QStringLiteral("があり、このユーザーには読めないため、使用中のプログラムが"
                                   "分かりません。"));
    if (holder.pid <= 0)
        return busy(port(device) + QStringLiteral("は他のプログラムが使用中です（") + file +
                    QStringLiteral("）。"));
    // A holder that has ended (or whose number now runs another program) left its lock where
    // this user may not remove it.
    return busy(port(device) + u'に' + file + QStringLiteral("が残っています（") + ended(holder) +
                QStringLiteral("）。"));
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

SerialPortCause::Cause SerialPortCause::beforeOpen(const QString& device) {
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0) {
        if (errno == EACCES) return setting(noPermission(device));
        return setting(port(device) + QStringLiteral("がありません。"));
    }
    if (!S_ISCHR(st.st_mode))
        return setting(quoted(device) + QStringLiteral("は通信ポートではありません（") +
                       FilePlace::kindName(st.st_mode) + QStringLiteral("）。"));
    const QString lock = lockFilePath(device);
    // QSerialPort takes a lock of the classic forms as stale, even one whose holder runs. The
    // program holding the device is named before whatever number the file gives, which anyone
    // who may write the file can have put there.
    if (!lock.isEmpty() && PortLock::stands(lock)) {
        const Cause another = heldByAnother(device);
        return another.isEmpty() ? held(device, lock) : another;
    }
    return {};
}

namespace {

// The system's exclusive mode where a lock naming no running holder lies: a holder that ended
// (killed) left the device in that mode, or a program that leaves no lock file of its own holds
// it. Which, cannot be told.
QString exclusiveLeft(const QString& device, const QString& lock) {
    const PortLock::Holder holder = PortLock::read(lock);
    const QString left = holder.pid > 0
                             ? ownedLock(lock) + QStringLiteral("を残した") + ended(holder)
                             : ownedLock(lock) + QStringLiteral("はどのプログラムも示していません");
    return port(device) + QStringLiteral("は排他モードのままで開けません（") + left +
           QStringLiteral(
               "。使用中のプログラムは分かりません）。排他モードにしたプログラムが"
               "もう動いていなければ、リーダーを接続し直すと使えます。");
}

// The cause the system's error number tells.
Cause byError(const QString& device, int error, const QString& qtError) {
    // The system's exclusive mode: who holds the device cannot be told.
    if (error == EBUSY) {
        struct stat st {};
        const QString lock = SerialPortCause::lockFilePath(device);
        if (!lock.isEmpty() && exists(lock, &st)) return busy(exclusiveLeft(device, lock));
        return busy(port(device) +
                    QStringLiteral("は他のプログラムが使用中です（ロックファイルがなく、使用中の"
                                   "プログラムは分かりません）。"));
    }
    if (error == ENOTTY)
        return setting(quoted(device) + QStringLiteral("は通信ポートではありません（") +
                       systemErrorText(error) + QStringLiteral("）。"));
    return setting(port(device) + QStringLiteral("を開けませんでした（") +
                   (error ? systemErrorText(error) : qtError) + QStringLiteral("）。"));
}

bool mayNotUse(const QString& device) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(device).constData(), R_OK | W_OK, AT_EACCESS) !=
               0 &&
           errno == EACCES;
}

}  // namespace

SerialPortCause::Cause SerialPortCause::heldByAnother(const QString& device) {
    const auto hold = PortLock::deviceHolder(realDevice(device));
    if (!hold) return {};
    return busy(port(device) + heldBy(*hold, QString()));
}

SerialPortCause::Cause SerialPortCause::afterFailure(const QString& device,
                                                     const QString& qtError) {
    return afterFailure(device, errorNumberOf(qtError), qtError);
}

SerialPortCause::Cause SerialPortCause::afterFailure(const QString& device, int error) {
    return afterFailure(device, error, QString());
}

SerialPortCause::Cause SerialPortCause::afterFailure(const QString& device, int error,
                                                     const QString& qtError) {
    const Cause before = beforeOpen(device);
    if (!before.isEmpty()) return before;
    const Cause another = heldByAnother(device);
    if (!another.isEmpty()) return another;
    struct stat st {};
    const QString lock = lockFilePath(device);
    if (lock.isEmpty())
        return setting(
            port(device) +
            QStringLiteral("のロックファイルを置けるフォルダがありません（/var/lock）。"));
    // A lock that keeps nobody (one its ended holder left, not yet taken over as the device
    // was not had) is no cause; the exclusive mode names it where it is one.
    if (exists(lock, &st) && !PortLock::keepsNobody(lock)) return held(device, lock);
    if (mayNotUse(device)) return setting(noPermission(device));
    return byError(device, error, qtError);
}

SerialPortCause::Cause SerialPortCause::afterDirectFailure(const QString& device, int error) {
    const Cause another = heldByAnother(device);
    if (!another.isEmpty()) return another;
    if (error == EWOULDBLOCK)  // its holder ended meanwhile
        return busy(port(device) + QStringLiteral("は他のプログラムが使用中です。"));
    if (error == EACCES || (error == EPERM && mayNotUse(device)))
        return setting(noPermission(device));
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
