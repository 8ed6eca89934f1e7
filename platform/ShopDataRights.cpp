#include "platform/ShopDataRights.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>

#include "platform/AccessControlList.h"
#include "platform/WinPaths.h"

namespace ShopDataRights {

namespace {

QString& installedDataFile() {
    static QString file;
    return file;
}

}  // namespace

void setInstallation(const QString& orvPath) {
    installedDataFile() = orvPath.isEmpty()
                              ? QString()
                              : WinPaths::nativePath(orvPath + QStringLiteral("\\DB\\orvsys.mdb"));
}

QString dataFile() { return installedDataFile(); }

mode_t bound(mode_t mode, gid_t group, const QString& dataPath, const struct stat* data) {
    if (!data) return mode & ~mode_t(S_IRWXG | S_IRWXO);
    const mode_t groupMay = AccessControlList::bitsOfGroup(dataPath, *data, group);
    const mode_t othersMay = data->st_mode & 7;
    return (mode & ~mode_t(S_IRWXG | S_IRWXO)) | (mode & (groupMay << 3)) | (mode & othersMay);
}

namespace {

bool give(int fd, const mode_t* wanted, const QString& dataPath) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    const QString path = dataPath.isEmpty() ? dataFile() : dataPath;
    struct stat data {};
    const bool known = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &data) == 0;
    const mode_t from = wanted ? *wanted : made.st_mode & 07777;
    const mode_t mode = bound(from, made.st_gid, path, known ? &data : nullptr);
    if (mode == (made.st_mode & 07777)) return true;
    return ::fchmod(fd, mode) == 0;
}

}  // namespace

bool apply(int fd, const QString& dataPath) { return give(fd, nullptr, dataPath); }

bool applyMode(int fd, mode_t mode) { return give(fd, &mode, QString()); }

}  // namespace ShopDataRights
