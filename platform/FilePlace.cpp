#include "platform/FilePlace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/AccessRight.h"

namespace FilePlace {

namespace {

// As many links as the system itself follows before it gives up on a loop.
constexpr int kMaxLinks = 40;

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

QString joined(const QString& folder, const QByteArray& name) {
    if (name == ".") return folder;
    if (name == "..") return QDir::cleanPath(folder + QStringLiteral("/.."));
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return base + QFile::decodeName(name);
}

// Walks a path one name at a time from open folders, following links under the rule.
class Walk {
public:
    // `text` from the folder `from` (a descriptor this walk does not own) shown as `shown`.
    bool run(int from, const QString& shown, const QByteArray& text, Place* out);

private:
    bool fail(Place* out, int error, const QString& at);
    bool follow(int dir, const QString& shown, const QByteArray& name, bool last, Place* out,
                int* nextDir, QString* nextShown);

    const uid_t m_me = ::geteuid();
    int m_links = 0;
};

bool Walk::fail(Place* out, int error, const QString& at) {
    if (out->error == 0) {
        out->error = error;
        out->failedAt = at;
    }
    return false;
}

// The link `name` in `dir`: what it names is walked to first, so that its owner is known, then
// the link is followed or refused. When it is not the last name, `nextDir` gets the folder it
// leads to.
bool Walk::follow(int dir, const QString& shown, const QByteArray& name, bool last, Place* out,
                  int* nextDir, QString* nextShown) {
    const QString linkPath = joined(shown, name);
    if (++m_links > kMaxLinks) return fail(out, ELOOP, linkPath);
    // The link itself, held open: its owner and its text come from the same link.
    const int link = ::openat(dir, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (link < 0) return fail(out, errno, linkPath);
    struct stat st {};
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    ssize_t n = -1;
    if (::fstat(link, &st) == 0 && S_ISLNK(st.st_mode))
        n = ::readlinkat(link, "", text.data(), size_t(text.size()));
    const int cause = errno;
    ::close(link);
    if (n < 0 && S_ISLNK(st.st_mode)) return fail(out, cause, linkPath);
    // Something put in the link's place meanwhile: the walk is not to guess.
    if (!S_ISLNK(st.st_mode)) return fail(out, EAGAIN, linkPath);
    text.truncate(n);
    Place named;
    if (!run(dir, shown, text, &named)) {
        *out = std::move(named);
        return false;
    }
    uid_t namedOwner = named.st.st_uid;
    if (!named.exists) {
        struct stat folder {};
        if (::fstat(named.dirFd, &folder) != 0) return fail(out, errno, named.path);
        namedOwner = folder.st_uid;
    }
    if (st.st_uid != 0 && st.st_uid != m_me && st.st_uid != namedOwner) {
        out->refusal =
            (named.exists
                 ? QStringLiteral("「%1」 は ユーザー 「%2」 の リンク で、 ユーザー 「%3」 "
                                  "の 「%4」 を 指しています。")
                 : QStringLiteral("「%1」 は ユーザー 「%2」 の リンク で、 ユーザー 「%3」 "
                                  "の フォルダ に ない 「%4」 を 指しています。"))
                .arg(linkPath, AccessRight::userName(st.st_uid), AccessRight::userName(namedOwner),
                     named.path) +
            QStringLiteral(" 持ち主 の 違う リンク は たどりません。");
        return fail(out, EPERM, linkPath);
    }
    if (last) {
        *out = std::move(named);
        return true;
    }
    if (!named.exists) return fail(out, ENOENT, named.path);
    *nextDir = ::openat(named.dirFd, named.name.constData(), kFolderFlags);
    if (*nextDir < 0) return fail(out, errno, named.path);
    *nextShown = named.path;
    return true;
}

bool Walk::run(int from, const QString& shown, const QByteArray& text, Place* out) {
    const bool absolute = text.startsWith('/');
    int dir = absolute ? ::open("/", kFolderFlags) : ::fcntl(from, F_DUPFD_CLOEXEC, 0);
    if (dir < 0) return fail(out, errno, shown);
    QString at = absolute ? QStringLiteral("/") : shown;
    QList<QByteArray> names = text.split('/');
    names.removeAll(QByteArray());
    names.removeAll(QByteArray("."));
    if (names.isEmpty()) names << QByteArray(".");
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray& name = names[i];
        const bool last = i + 1 == names.size();
        struct stat st {};
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int cause = errno;
            if (cause == ENOENT && last) {
                out->dirFd = dir;
                out->name = name;
                out->path = joined(at, name);
                return true;
            }
            ::close(dir);
            return fail(out, cause, joined(at, name));
        }
        if (last && !S_ISLNK(st.st_mode)) {
            out->dirFd = dir;
            out->name = name;
            out->path = joined(at, name);
            out->exists = true;
            out->st = st;
            return true;
        }
        int next = -1;
        QString nextShown;
        if (S_ISLNK(st.st_mode)) {
            const bool followed = follow(dir, at, name, last, out, &next, &nextShown);
            ::close(dir);
            if (!followed || last) return followed;
        } else {
            next = ::openat(dir, name.constData(), kFolderFlags);
            const int cause = errno;
            ::close(dir);
            if (next < 0) return fail(out, cause, joined(at, name));
            nextShown = joined(at, name);
        }
        dir = next;
        at = nextShown;
    }
    return false;  // not reached: the last name returns
}

}  // namespace

Place::Place(Place&& other) noexcept { *this = std::move(other); }

Place& Place::operator=(Place&& other) noexcept {
    if (this == &other) return *this;
    if (dirFd >= 0) ::close(dirFd);
    dirFd = std::exchange(other.dirFd, -1);
    name = std::move(other.name);
    path = std::move(other.path);
    exists = other.exists;
    st = other.st;
    error = other.error;
    failedAt = std::move(other.failedAt);
    refusal = std::move(other.refusal);
    return *this;
}

Place::~Place() {
    if (dirFd >= 0) ::close(dirFd);
}

Place resolve(const QString& path) {
    Place place;
    const QByteArray text = QFile::encodeName(path);
    if (text.isEmpty()) {
        place.error = ENOENT;
        return place;
    }
    if (text.startsWith('/')) {
        Walk().run(-1, QString(), text, &place);
        return place;
    }
    const int cwd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (cwd < 0) {
        place.error = errno;
        return place;
    }
    Walk().run(cwd, QDir::currentPath(), text, &place);
    ::close(cwd);
    return place;
}

QString refusedLink(const QString& path) { return resolve(path).refusal; }

QString target(const QString& path) {
    if (!QFileInfo(path).isSymLink()) return path;
    const Place place = resolve(path);
    if (place.ok()) return place.path;
    // A link not to be followed stays the name written at; any other failure leaves the path.
    return place.error == EPERM && !place.refusal.isEmpty() ? place.failedAt : path;
}

bool mayWrite(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
}

bool isReadOnly(const QString& path) { return QFileInfo::exists(path) && !mayWrite(path); }

QString whyNotWritable(const QString& path) {
    if (const QString link = refusedLink(path); !link.isEmpty()) return link;
    if (kindOf(path) == Kind::NotRegular)
        return QStringLiteral("「%1」 は 通常の ファイル では ありません。").arg(path);
    if (isReadOnly(path)) {
        // Read-only is the owner's own write bit; a file another user keeps to themselves is
        // named with its owner and mode.
        struct stat st {};
        const bool ownerMay =
            ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IWUSR);
        if (const QString lack =
                ownerMay ? AccessRight::missing(path, st, AccessRight::Write) : QString();
            !lack.isEmpty())
            return lack;
        return QStringLiteral("「%1」 が 読み取り専用 です。").arg(path);
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (isReadOnly(folder))
        return QStringLiteral("「%1」 フォルダ が 読み取り専用 です。").arg(folder);
    return QString();
}

namespace {

// What a walk reached, as far as reading it goes; errno says why when it is nothing to read.
Kind kindOfPlace(const Place& place) {
    if (!place.ok()) {
        errno = place.error ? place.error : ENOENT;
        return place.error == EPERM && !place.refusal.isEmpty() ? Kind::Refused : Kind::NoAccess;
    }
    if (!place.exists) {
        errno = ENOENT;
        return Kind::NoAccess;
    }
    return S_ISREG(place.st.st_mode) ? Kind::Regular : Kind::NotRegular;
}

}  // namespace

Kind kindOf(const QString& path, struct stat* st) {
    const Place place = resolve(path);
    const Kind kind = kindOfPlace(place);
    if (st && place.exists) *st = place.st;
    return kind;
}

bool isFolder(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

int openPlace(const Place& place) {
    if (!place.ok()) {
        errno = place.error ? place.error : ENOENT;
        return -1;
    }
    // The very name the walk reached: never a link or a FIFO put there since.
    const int fd = ::openat(place.dirFd, place.name.constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Reads of a regular file wait as ever.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int openRegular(const QString& path, Kind* kind) {
    const Place place = resolve(path);
    Kind seen = kindOfPlace(place);
    int fd = -1;
    if (seen == Kind::Regular) {
        fd = openPlace(place);
        if (fd < 0) seen = errno == EINVAL ? Kind::NotRegular : Kind::NoAccess;
    }
    if (kind) *kind = seen;
    return fd;
}

namespace {

// The bytes of the regular file open as `fd` (taken over and closed).
std::optional<QByteArray> readOpen(int fd, qint64 maxBytes) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(maxBytes);
    if (file.error() != QFileDevice::NoError) {
        // The read's own error, for the caller's box: closing must not hide it.
        const int error = errno ? errno : EIO;
        file.close();
        errno = error;
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<QByteArray> readRegular(const QString& path, Kind* kind, qint64 maxBytes) {
    const int fd = openRegular(path, kind);
    if (fd < 0) return std::nullopt;
    return readOpen(fd, maxBytes);
}

std::optional<QByteArray> readPlace(const Place& place) {
    const int fd = openPlace(place);
    if (fd < 0) return std::nullopt;
    return readOpen(fd, -1);
}

QString kindName(mode_t mode) {
    if (S_ISREG(mode)) return QStringLiteral("通常のファイル");
    if (S_ISFIFO(mode)) return QStringLiteral("名前付きパイプ");
    if (S_ISDIR(mode)) return QStringLiteral("フォルダ");
    if (S_ISSOCK(mode)) return QStringLiteral("ソケット");
    if (S_ISBLK(mode)) return QStringLiteral("ブロックデバイス");
    if (S_ISLNK(mode)) return QStringLiteral("リンク");
    if (S_ISCHR(mode)) return QStringLiteral("デバイス");
    return QStringLiteral("特殊なファイル");
}

void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace FilePlace
