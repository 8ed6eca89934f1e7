#include "platform/FilePlace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FilePlace {

namespace {

// As many links as the system itself follows before it gives up on a loop.
constexpr int kMaxLinks = 40;

// What the link `path` holds, made absolute against the link's own folder; empty when `path`
// is no link.
QString linkText(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(name.constData(), buffer.data(), size_t(buffer.size()));
    if (n <= 0) return QString();
    const QString text = QFile::decodeName(buffer.left(n));
    return QDir::isAbsolutePath(text)
               ? QDir::cleanPath(text)
               : QDir::cleanPath(QFileInfo(path).absolutePath() + QLatin1Char('/') + text);
}

}  // namespace

QString target(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // A chain whose end is missing: its last name, never a link on the way.
    QString at = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        const QString next = linkText(at);
        if (next.isEmpty()) return at;
        at = next;
    }
    return at;
}

bool mayWrite(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
}

bool isReadOnly(const QString& path) { return QFileInfo::exists(path) && !mayWrite(path); }

QString whyNotWritable(const QString& path) {
    if (kindOf(path) == Kind::NotRegular)
        return QStringLiteral("「%1」 は 通常の ファイル では ありません。").arg(path);
    if (isReadOnly(path)) return QStringLiteral("「%1」 が 読み取り専用 です。").arg(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (isReadOnly(folder))
        return QStringLiteral("「%1」 フォルダ が 読み取り専用 です。").arg(folder);
    return QString();
}

Kind kindOf(const QString& path, struct stat* st) {
    struct stat seen {};
    if (::stat(QFile::encodeName(path).constData(), &seen) != 0) return Kind::NoAccess;
    if (st) *st = seen;
    return S_ISREG(seen.st_mode) ? Kind::Regular : Kind::NotRegular;
}

bool isFolder(const QString& path) {
    struct stat st {};
    return kindOf(path, &st) == Kind::NotRegular && S_ISDIR(st.st_mode);
}

int openRegular(const QString& path, Kind* kind) {
    Kind seen = kindOf(path);
    int fd = -1;
    if (seen == Kind::Regular) {
        fd = ::open(QFile::encodeName(path).constData(),
                    O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0) {
            seen = Kind::NoAccess;
        } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fd = -1;
            seen = Kind::NotRegular;
        } else {
            // Reads of a regular file wait as ever.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
    }
    if (kind) *kind = seen;
    return fd;
}

std::optional<QByteArray> readRegular(const QString& path, Kind* kind, qint64 maxBytes) {
    const int fd = openRegular(path, kind);
    if (fd < 0) return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(maxBytes);
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace FilePlace
