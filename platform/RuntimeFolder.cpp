#include "platform/RuntimeFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>

#include "platform/AccessRight.h"
#include "platform/FilePlace.h"
#include "platform/MsgBox.h"
#include "platform/SteeringTrust.h"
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

// Opens the real folder (no link) of this user's at `path` and narrows it to 0700 where it was
// left open (mkdir honours the umask, which may leave it unusable to its maker; a user or a
// tool may have opened it): what another user put in it meanwhile is judged at each lock's
// name (dropPlanted). Through a descriptor, so a link put in its place is never followed.
bool ownFolder(const QString& path) {
    const int fd =
        ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
                      ((st.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ours;
}

// Root and this user alone may change the way to the locks: a folder another may rename (or
// replace a name in) would let them part this user's programs. What another may change, as the
// box's lines; "" when nothing.
QString changeableByOthers(const QString& folder) {
    const SteeringTrust trust({::getuid(), ::geteuid()});
    const auto finding = trust.check(folder);
    return finding ? trust.describe(*finding) : QString();
}

// The user's own folder under the temp folder: the first of the names that is a folder of ours,
// else the first missing name made anew. A name taken by anything else is never used.
Choice inTemp(const QString& temp) {
    QString found;
    for (int n = 0; n <= kOtherNames && found.isEmpty(); ++n)
        if (ownFolder(candidate(temp, n))) found = candidate(temp, n);
    QString firstTaken;
    for (int n = 0; n <= kOtherNames && found.isEmpty(); ++n) {
        const QString path = candidate(temp, n);
        if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST)
            return unmade(path, errno);
        // Ours, made now or by another of our programs meanwhile.
        if (ownFolder(path)) {
            found = path;
            break;
        }
        struct stat st {};
        if (::lstat(native(path).constData(), &st) != 0) return unmade(path, errno);
        if (firstTaken.isEmpty()) firstTaken = takenBy(path, st);
    }
    if (found.isEmpty())
        return {
            {},
            noFolder(firstTaken +
                     QStringLiteral("\r\n「%1」 から 「%2」 まで も 使えません。 取り除いてから "
                                    "もう一度 起動して 下さい。")
                         .arg(candidate(temp, 1), candidate(temp, kOtherNames)))};
    if (const QString why = changeableByOthers(found); !why.isEmpty()) return {{}, noFolder(why)};
    return {found, {}};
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

// The home the system records for this user: not $HOME, which a desktop, a console, su and
// sudo each set their own way.
QString recordedHome() {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return QString();
    return QFile::decodeName(found->pw_dir);
}

bool isOwnFolder(const QString& path) {
    struct stat st {};
    return QDir::isAbsolutePath(path) && ::stat(native(path).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The user's own folder in their home, where no other user can make anything first:
// ~/.cache/orvane-<machine>. "" where the home is none of theirs or another may change the way.
QString inHome(const QString& home) {
    if (!isOwnFolder(home)) return QString();
    const QString cache = QDir(home).filePath(QStringLiteral(".cache"));
    if (!isOwnFolder(cache) && ::mkdir(native(cache).constData(), 0700) == 0) ownFolder(cache);
    if (!isOwnFolder(cache)) return QString();
    const QString folder = QDir(cache).filePath(QStringLiteral("orvane-") + machineName());
    ::mkdir(native(folder).constData(), 0700);
    if (!ownFolder(folder) || !changeableByOthers(folder).isEmpty()) return QString();
    return folder;
}

// The folder $ORV_LOCK_DIR names: used as it is, only where it is private and its way is
// nobody else's to change.
Choice given(const QString& path) {
    struct stat st {};
    if (!QDir::isAbsolutePath(path) || ::lstat(native(path).constData(), &st) != 0)
        return unmade(path, QDir::isAbsolutePath(path) ? errno : ENOENT);
    if (!isPrivate(st)) return {{}, noFolder(takenBy(path, st))};
    if (const QString why = changeableByOthers(path); !why.isEmpty()) return {{}, noFolder(why)};
    return {path, {}};
}

Choice choose() {
    const QString lockDir = qEnvironmentVariable("ORV_LOCK_DIR");
    if (!lockDir.isEmpty()) return given(lockDir);
    // Without a folder the programs' marks alone keep one copy: nobody can stop a start by
    // taking the names first.
    return {RuntimeFolder::placeFor(recordedHome(), QStringLiteral("/tmp")).path, {}};
}

QByteArray hashOf(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
}

QString lowerLetters(QString kind) {
    kind.remove(QRegularExpression(QStringLiteral("[^a-z]")));
    return kind;
}

}  // namespace

RuntimeFolder::Place RuntimeFolder::placeFor(const QString& home, const QString& temp) {
    // The temp folder only for a user without a home of their own: there another user may
    // take the names first.
    const QString folder = inHome(home);
    if (!folder.isEmpty()) return {folder, {}};
    const Choice choice = inTemp(temp);
    return {choice.path, choice.refusal};
}

QString RuntimeFolder::path() { return choose().path; }

QString RuntimeFolder::refusal() { return choose().refusal; }

void RuntimeFolder::exportPath() {
    // A private one of the user's stays: the desktop's sockets are found there.
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!xdg.isEmpty() && ::lstat(native(xdg).constData(), &st) == 0 && isPrivate(st)) return;
    const QString folder = path();
    if (!folder.isEmpty()) qputenv("XDG_RUNTIME_DIR", native(folder));
}

QString RuntimeFolder::lockFile(const QString& kind, const QString& name) {
    const QString folder = path();
    if (folder.isEmpty()) return QString();
    return QDir(folder).filePath(QStringLiteral("orvane-%1-%2.lock")
                                     .arg(lowerLetters(kind), QString::fromLatin1(hashOf(name))));
}

QString RuntimeFolder::markName(const QString& kind, const QString& name) {
    // A given folder keeps its programs apart from the user's others.
    const QString lockDir = qEnvironmentVariable("ORV_LOCK_DIR");
    const QString scoped = lockDir.isEmpty() ? name : lockDir + QChar(u'\0') + name;
    return QStringLiteral("orvane-%1-%2")
        .arg(lowerLetters(kind), QString::fromLatin1(hashOf(scoped)));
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
