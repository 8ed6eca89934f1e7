#include "platform/RuntimeFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>

#include "platform/AccessRight.h"
#include "platform/FilePlace.h"
#include "platform/HomeSteering.h"
#include "platform/MsgBox.h"
#include "platform/SystemErrorText.h"

namespace {

// Names tried after orvane-<uid> when another user (or anything but a private folder of ours)
// stands there: orvane-<uid>.1 and on. Every program of the user walks them in the same order,
// so all of them find the same folder.
constexpr int kOtherNames = 9;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// A folder nobody else may enter or plant in: a real folder, this user's, mode 0700.
bool isPrivate(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

struct Choice {
    QString path;
    QString refusal;
};

QString candidate(const QString& temp, int n) {
    const QString base = QStringLiteral("orvane-%1").arg(::geteuid());
    return QDir(temp).filePath(n == 0 ? base : base + QStringLiteral(".%1").arg(n));
}

// What stands at a taken name, for the box.
QString takenBy(const QString& path, const struct stat& st) {
    return QStringLiteral(
               "「%1」 は ユーザー 「%2」 の %3（モード %4）で、 このユーザー 専用 の "
               "フォルダ では ありません。")
        .arg(path, AccessRight::userName(st.st_uid), FilePlace::kindName(st.st_mode))
        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

QString noFolder(const QString& line) {
    return QStringLiteral("プログラム の ロック を 置く フォルダ が ありません。\r\n") + line;
}

Choice unmade(const QString& path, int error) {
    return {
        QString(),
        noFolder(QStringLiteral("「%1」 を 作れません（%2）。").arg(path, systemErrorText(error)))};
}

// Qt gives "" for a $TMPDIR that is missing: the folder is sought there all the same, so that
// the box names it, and never in the current folder.
QString tempFolder() {
    const QString temp = QDir::tempPath();
    if (!temp.isEmpty()) return temp;
    const QString given = qEnvironmentVariable("TMPDIR");
    return QDir::isAbsolutePath(given) ? given : QStringLiteral("/tmp");
}

// Gives a real folder of this user's mode 0700 (mkdir honours the umask, which may leave it
// unusable to its maker). Through a descriptor, so a link put in its place meanwhile is not
// followed.
void keepPrivate(const QString& path) {
    const int fd =
        ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) ::fchmod(fd, 0700);
    ::close(fd);
}

bool makeFolder(const QString& path) {
    if (::mkdir(native(path).constData(), 0700) != 0) return false;
    keepPrivate(path);
    return true;
}

// The user's own folder under the temp folder: the first private one of the names, else the
// first missing name made anew. A name taken by anything else is never used.
Choice inTemp() {
    const QString temp = tempFolder();
    for (int n = 0; n <= kOtherNames; ++n) {
        struct stat st {};
        const QString path = candidate(temp, n);
        if (::lstat(native(path).constData(), &st) == 0 && isPrivate(st)) return {path, {}};
    }
    QString firstTaken;
    for (int n = 0; n <= kOtherNames; ++n) {
        const QString path = candidate(temp, n);
        struct stat st {};
        if (!makeFolder(path) && errno != EEXIST) return unmade(path, errno);
        if (::lstat(native(path).constData(), &st) != 0) return unmade(path, errno);
        if (isPrivate(st)) return {path, {}};  // ours, made now or by another of our programs
        if (firstTaken.isEmpty()) firstTaken = takenBy(path, st);
    }
    return {{},
            noFolder(firstTaken +
                     QStringLiteral("\r\n「%1」 から 「%2」 まで も 使えません。 取り除いてから "
                                    "もう一度 起動して 下さい。")
                         .arg(candidate(temp, 1), candidate(temp, kOtherNames)))};
}

// This machine's name as a file name: a home shared by several machines keeps each machine's
// locks apart, as a runtime folder is one machine's.
QString machineName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    QString host = QString::fromLatin1(name);
    host.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")));
    return host.isEmpty() || host.startsWith(u'.') ? QStringLiteral("localhost") : host;
}

// The user's own folder in their home, where no other user can make anything first:
// ~/.cache/orvane-<machine>. "" where the home has none and none can be made there.
QString inHome() {
    const QString home = HomeSteering::ownHome();
    if (home.isEmpty()) return QString();
    const QString cache = QDir(home).filePath(QStringLiteral(".cache"));
    struct stat st {};
    if (::stat(native(cache).constData(), &st) != 0) makeFolder(cache);
    if (::stat(native(cache).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid())
        return QString();
    const QString folder = QDir(cache).filePath(QStringLiteral("orvane-") + machineName());
    if (::lstat(native(folder).constData(), &st) != 0) makeFolder(folder);
    keepPrivate(folder);
    if (::lstat(native(folder).constData(), &st) == 0 && isPrivate(st)) return folder;
    return QString();
}

Choice choose() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!xdg.isEmpty() && ::lstat(native(xdg).constData(), &st) == 0 && isPrivate(st))
        return {xdg, {}};
    // The temp folder only for a user without a home of their own: there another user may
    // take the names first.
    const QString home = inHome();
    if (!home.isEmpty()) return {home, {}};
    return inTemp();
}

}  // namespace

QString RuntimeFolder::path() { return choose().path; }

QString RuntimeFolder::refusal() { return choose().refusal; }

void RuntimeFolder::exportPath() {
    const QString folder = path();
    if (!folder.isEmpty() && folder != qEnvironmentVariable("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", native(folder));
}

QString RuntimeFolder::lockFile(const QString& kind, const QString& name) {
    const QString folder = path();
    if (folder.isEmpty()) return QString();
    const QByteArray hash =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    QString safeKind = kind;
    safeKind.remove(QRegularExpression(QStringLiteral("[^a-z]")));
    return QDir(folder).filePath(
        QStringLiteral("orvane-%1-%2.lock").arg(safeKind, QString::fromLatin1(hash)));
}

bool RuntimeFolder::dropPlanted(const QString& lockFile) {
    const QByteArray name = native(lockFile);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || st.st_uid == ::geteuid()) return true;
    // The folder is this user's alone by now: nobody can put anything back meanwhile.
    const QString what =
        QStringLiteral(
            "ロック ファイル 「%1」 は ユーザー 「%2」 の %3 で、 この ユーザー の "
            "プログラム の ロック では ありません。")
            .arg(lockFile, AccessRight::userName(st.st_uid), FilePlace::kindName(st.st_mode));
    const int removed =
        S_ISDIR(st.st_mode) ? ::rmdir(name.constData()) : ::unlink(name.constData());
    if (removed == 0) {
        MsgBox(what + QStringLiteral("\r\n取り除いて から 起動 します。"), vbOKOnly | vbExclamation,
               QStringLiteral("起動"));
        return true;
    }
    MsgBox(what + QStringLiteral("\r\n取り除けません（%1）。 取り除いて から もう一度 起動して "
                                 "下さい。")
                      .arg(systemErrorText(errno)),
           vbOKOnly | vbCritical, QStringLiteral("起動エラー"));
    return false;
}
