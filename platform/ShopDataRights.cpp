/*
 * Caps the permissions of files the programs write at those of the installation's data file.
 * setInstallation stores that file's path in a function-local static, which dataFile reads. give
 * stats the open file and the data file. It tries the ACL from boundAcl first, and falls back to a
 * chmod with bound's mode when neither file names a user or group, the file system lacks ACL
 * support, or the data file cannot be stat'd. apply keeps the file's own mode; applyMode
 * substitutes a requested mode before bounding.
 */
#include "platform/ShopDataRights.h"

#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/AccessControlList.h"
#include "platform/AccessRight.h"
#include "platform/WinPaths.h"

namespace ShopDataRights {

namespace {

QString& installedDataFile() {
    // Empty until setInstallation is called, so give then has no data file unless a path is
    // passed.
    static QString file;
    return file;
}

}  // namespace

void setInstallation(const QString& orvPath) {
    // An empty installation path clears the data file rather than pointing at "\DB\orvsys.mdb".
    installedDataFile() = orvPath.isEmpty()
                              ? QString()
                              : WinPaths::nativePath(orvPath + QStringLiteral("\\DB\\orvsys.mdb"));
}

QString dataFile() { return installedDataFile(); }

mode_t bound(mode_t mode, gid_t group, const QString& dataPath, const struct stat* data) {
    // No data file: only the owner keeps rights, e.g. 0664 becomes 0600.
    if (!data) return mode & ~mode_t(S_IRWXG | S_IRWXO);
    const mode_t groupMay = AccessControlList::bitsOfGroup(dataPath, *data, group);
    const mode_t othersMay = data->st_mode & 7;
    // Example: mode 0666, data file granting the group r (4) and others nothing gives 0600 | (0666
    // & 040) | 0 = 0640.
    return (mode & ~mode_t(S_IRWXG | S_IRWXO)) | (mode & (groupMay << 3)) | (mode & othersMay);
}

std::optional<AccessControlList> boundAcl(const std::optional<AccessControlList>& madeAcl,
                                          const struct stat& made,
                                          const std::optional<AccessControlList>& dataAcl,
                                          const struct stat& data,
                                          const AccessControlList::Membership& member) {
    using Acl = AccessControlList;
    const bool named =
        (madeAcl && madeAcl->hasNamedEntries()) || (dataAcl && dataAcl->hasNamedEntries());
    // Neither file names a user or group, so the plain mode from bound is enough.
    if (!named) return std::nullopt;
    const auto forUser = [&](uid_t uid) {
        return std::uint16_t(Acl::bitsOfUser(madeAcl, made, uid, member) &
                             Acl::bitsOfUser(dataAcl, data, uid, member));
    };
    const auto forGroup = [&](gid_t gid) {
        return std::uint16_t(Acl::bitsOfGroup(madeAcl, made, gid) &
                             Acl::bitsOfGroup(dataAcl, data, gid));
    };
    constexpr std::uint32_t kNoId = 0xffffffffu;
    std::vector<Acl::Entry> entries = {
        {Acl::UserObj, std::uint16_t((made.st_mode >> 6) & 7), kNoId},
        {Acl::GroupObj, forGroup(made.st_gid), kNoId},
        {Acl::Other, std::uint16_t(made.st_mode & data.st_mode & 7), kNoId},
    };
    // Every named entry of either file, once: an entry that gives nothing still keeps its user
    // from what a group of theirs would give.
    const auto add = [&](const std::optional<Acl>& acl) {
        if (!acl) return;
        for (const Acl::Entry& e : acl->entries()) {
            // The made file's own owner and owning group are already covered by the base entries,
            // so named entries for them are skipped.
            const bool user = e.tag == Acl::User && uid_t(e.id) != made.st_uid;
            const bool group = e.tag == Acl::Group && gid_t(e.id) != made.st_gid;
            if (!user && !group) continue;
            const bool known =
                std::any_of(entries.begin(), entries.end(),
                            [&](const Acl::Entry& k) { return k.tag == e.tag && k.id == e.id; });
            if (!known)
                entries.push_back(
                    {e.tag, user ? forUser(uid_t(e.id)) : forGroup(gid_t(e.id)), e.id});
        }
    };
    add(madeAcl);
    add(dataAcl);
    return Acl::withEntries(std::move(entries));
}

namespace {

bool give(int fd, const mode_t* wanted, const QString& dataPath) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    const QString path = dataPath.isEmpty() ? dataFile() : dataPath;
    struct stat data {};
    const bool known = !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &data) == 0;
    // The requested mode replaces the file's permission bits before bounding, so applyMode caps
    // what was asked rather than what the file has now.
    if (wanted) made.st_mode = (made.st_mode & ~mode_t(07777)) | (*wanted & 07777);
    if (known) {
        const auto acl = boundAcl(AccessControlList::of(fd), made, AccessControlList::of(path),
                                  data, AccessRight::isMember);
        if (acl && acl->setOn(fd)) return true;
        // Only a missing ACL support falls through to chmod; any other failure returns false with
        // errno set.
        if (acl && errno != EOPNOTSUPP) return false;
    }
    const mode_t mode = bound(made.st_mode & 07777, made.st_gid, path, known ? &data : nullptr);
    struct stat now {};
    // The fchmod is skipped when the file already has the bounded mode.
    if (::fstat(fd, &now) == 0 && mode == (now.st_mode & 07777)) return true;
    return ::fchmod(fd, mode) == 0;
}

}  // namespace

bool apply(int fd, const QString& dataPath) { return give(fd, nullptr, dataPath); }

bool applyMode(int fd, mode_t mode) { return give(fd, &mode, QString()); }

}  // namespace ShopDataRights
