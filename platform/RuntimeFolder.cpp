#include "platform/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A folder of ours that nobody else may enter: a real folder (no link), owned by this user,
// mode 0700.
bool makePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) return false;
    return true;
}

}  // namespace

QString RuntimeFolder::path() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QFileInfo(xdg).isDir()) return xdg;
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("orvane-%1").arg(::getuid()));
    return makePrivateFolder(folder) ? folder : QString();
}

void RuntimeFolder::exportPath() {
    const QString folder = path();
    if (!folder.isEmpty() && folder != qEnvironmentVariable("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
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
