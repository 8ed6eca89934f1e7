#include "platform/KeptFileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/AccessControlList.h"
#include "platform/AccessRight.h"
#include "platform/FilePlace.h"
#include "platform/FileSizeLimit.h"
#include "platform/ReplaceTemp.h"
#include "platform/SystemErrorText.h"

namespace {

bool writeAll(int fd, const QByteArray& content) {
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The process's mask as the kernel tells it, without setting it: another thread may be making a
// file meanwhile. -1 where the kernel does not tell.
int maskOfProcess() {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return -1;
    char line[256];
    unsigned mask = 0;
    int found = -1;
    while (found < 0 && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Umask: %o", &mask) == 1) found = int(mask & 0777);
    std::fclose(status);
    return found;
}

std::function<void(const QString&)>& beforeRenameHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// Whether this user may write the file at the place: its owner's write bit (the read-only
// attribute, for root as well) and the user's own rights. errno says why not.
bool mayReplace(const FilePlace::Place& place) {
    if (!(place.st.st_mode & S_IWUSR)) {
        errno = EACCES;
        return false;
    }
    if (::faccessat(place.dirFd, place.name.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) ==
        0)
        return true;
    if (errno == EACCES) errno = EPERM;
    return false;
}

// The read, write and execute bits (0-7) of each class of a mode.
mode_t ownerBits(mode_t mode) { return (mode >> 6) & 7; }
mode_t groupBits(mode_t mode) { return (mode >> 3) & 7; }
mode_t otherBits(mode_t mode) { return mode & 7; }

// The mode of a new file this process owns, of the group `group`, in place of the file `old`
// describes, whose owner it cannot keep; `groupHad` is what the old owning group had (under an
// ACL the mode's group bits are its mask, not the group's right). No other user gets a right the
// old file did not give them: the group's members and the others keep theirs (where the group
// changes, both only the rights common to the old group and the others, as its old members now
// count among the others), and the old owner, now only a member of the group or one of the
// others, gets no more than its own. The writer, who owns the new file and may change its mode
// anyway, gets the old owner's bits, so a file stays read-only or writable to its owner. `same`
// tells whether every other user keeps all the old rights as well.
mode_t takenOverMode(const struct stat& old, gid_t group, mode_t groupHad, bool* same) {
    const mode_t mode = old.st_mode & 0777;
    const bool groupKept = group == old.st_gid;
    const mode_t common = groupHad & otherBits(mode);
    mode_t groups = groupKept ? groupHad : common;
    mode_t others = groupKept ? otherBits(mode) : common;
    *same = groupKept || groupHad == otherBits(mode);
    // Root may read and write whatever it is given.
    if (old.st_uid != ::geteuid() && old.st_uid != 0) {
        const mode_t ownerHad = ownerBits(mode);
        mode_t& ownerGets = AccessRight::isMember(old.st_uid, group) ? groups : others;
        if ((ownerGets & ~ownerHad) != 0) *same = false;
        ownerGets &= ownerHad;
        if (ownerGets != ownerHad) *same = false;
    }
    return ownerBits(mode) << 6 | groups << 3 | others;
}

// The new file `fd` in place of `old`, by a user who cannot give it the old owner: the old group
// where the user is in it, and rights that widen nobody's. Where the old file at `aclOf` has an
// ACL, the new file gets one that gives every user exactly the old rights (see
// AccessControlList::takenOver); else, or where no ACL can be set there, a mode (see
// takenOverMode), which names no user or group. False when the rights could not be set; `same`
// tells whether every other user keeps exactly the old rights.
bool takeOver(int fd, const struct stat& old, bool* same, const QString& aclOf = QString()) {
    gid_t group = old.st_gid;
    if (::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        struct stat made {};
        if (::fstat(fd, &made) != 0) return false;
        group = made.st_gid;
    }
    const auto acl = aclOf.isEmpty() ? std::nullopt : AccessControlList::of(aclOf);
    if (acl) {
        if (acl->takenOver(old, ::geteuid(), group, same).setOn(fd)) return true;
        if (errno != EOPNOTSUPP) return false;
    }
    // No ACL where the old file has none, not even one the folder's default ACL gave.
    if (!acl && !aclOf.isEmpty() && !AccessControlList::keepOn(fd, aclOf)) return false;
    const mode_t groupHad =
        aclOf.isEmpty() ? groupBits(old.st_mode) : AccessControlList::owningGroupBits(aclOf, old);
    const mode_t mode = takenOverMode(old, group, groupHad, same);
    // Named entries a mode cannot carry.
    if (acl && acl->hasNamedEntries()) *same = false;
    return ::fchmod(fd, mode) == 0;
}

// In a folder with the sticky bit only the file's owner, the folder's owner or root may rename
// over a file.
bool stickyStops(const struct stat& folder, const struct stat& file) {
    const uid_t me = ::geteuid();
    return (folder.st_mode & S_ISVTX) && me != 0 && me != file.st_uid && me != folder.st_uid;
}

// Only root may give a file away; a user in the group still gives it that group. The mode after
// the owner: a change of owner drops the set-id bits.
bool giveAsFarAsMay(int fd, uid_t uid, gid_t gid, mode_t mode) {
    if (::fchown(fd, uid, gid) != 0) ::fchown(fd, uid_t(-1), gid);
    return ::fchmod(fd, mode) == 0;
}

}  // namespace

bool KeptFileReplace::keepOwner(int fd, const struct stat& old, const QString& aclOf) {
    // The ACL before the mode, which sets its mask; the mode after the owner, as a change of
    // owner drops the set-id bits.
    return ::fchown(fd, old.st_uid, old.st_gid) == 0 &&
           (aclOf.isEmpty() || AccessControlList::keepOn(fd, aclOf)) &&
           ::fchmod(fd, old.st_mode & 07777) == 0;
}

bool KeptFileReplace::keepOwnerWherePossible(int fd, const struct stat& old, const QString& aclOf) {
    bool same = false;
    if (keepOwner(fd, old, aclOf)) return true;
    if (!takeOver(fd, old, &same, aclOf)) return false;
    if (same || (!aclOf.isEmpty() && AccessControlList::of(aclOf))) return true;
    // The mode cannot keep the old owner's rights (nor the old group's): entries that name
    // them do, where the file system takes them, as they would for an old file's own ACL.
    using Acl = AccessControlList;
    struct stat made {};
    if (::fstat(fd, &made) != 0) return true;
    constexpr std::uint32_t kNoId = 0xffffffffu;
    const Acl asMode =
        Acl::withEntries({{Acl::UserObj, std::uint16_t(ownerBits(old.st_mode)), kNoId},
                          {Acl::GroupObj, std::uint16_t(groupBits(old.st_mode)), kNoId},
                          {Acl::Other, std::uint16_t(otherBits(old.st_mode)), kNoId}});
    bool exact = false;
    const Acl kept = asMode.takenOver(old, made.st_uid, made.st_gid, &exact);
    return kept.setOn(fd) || errno == EOPNOTSUPP;
}

bool KeptFileReplace::takeFolderOwner(int fd, const QString& folder) {
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0) return false;
    return giveAsFarAsMay(fd, dir.st_uid, dir.st_gid, newFileMode(dir, folder));
}

mode_t KeptFileReplace::newFileMode(const struct stat& folder, const QString& folderPath) {
    // A folder's default ACL decides for what is made in it, as it would for any program.
    if (!folderPath.isEmpty())
        if (const auto acl = AccessControlList::defaultOf(folderPath))
            return withinFolder(acl->createdMode(0666), folder);
    mode_t mode = usualMode();
    // A folder its group shares: the group reads and writes what is made there whatever the
    // maker's umask, or the next member could not replace it; nor could the maker a file its
    // own mask left read-only.
    const bool groupFolder = (folder.st_mode & S_IWGRP) && !(folder.st_mode & S_IWOTH);
    if (groupFolder) mode |= S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP;
    return withinFolder(mode, folder);
}

mode_t KeptFileReplace::withinFolder(mode_t mode, const struct stat& folder) {
    return (folder.st_mode & S_IXOTH) ? mode : mode & ~mode_t(S_IRWXO);
}

mode_t KeptFileReplace::withinFolder(mode_t mode, const QString& folder) {
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0) return mode;
    return withinFolder(mode, dir);
}

mode_t KeptFileReplace::usualMode() {
    int mask = maskOfProcess();
    if (mask < 0) {
        mask = int(::umask(022));
        ::umask(mode_t(mask));
    }
    return 0666 & ~mode_t(mask);
}

bool KeptFileReplace::write(const QString& path, const QByteArray& content, Failure* failure) {
    KeptFileReplace replace;
    return replace.stage(path, content, failure) && replace.commit(failure);
}

KeptFileReplace::~KeptFileReplace() { drop(); }

void KeptFileReplace::drop() {
    if (m_fd < 0) return;
    ::close(m_fd);
    ::unlinkat(m_place.dirFd, m_temp.constData(), 0);
    m_fd = -1;
    m_temp.clear();
    m_place = FilePlace::Place();
}

void KeptFileReplace::setBeforeRename(std::function<void(const QString&)> hook) {
    beforeRenameHook() = std::move(hook);
}

namespace {

bool stopped(KeptFileReplace::Failure& why, KeptFileReplace::Failure::Step step, int error,
             const QString& at) {
    why.step = step;
    why.error = error;
    why.path = at;
    why.sizeLimit = FileSizeLimit::bytes();
    return false;
}

}  // namespace

bool KeptFileReplace::stage(const QString& path, const QByteArray& content, Failure* failure) {
    drop();
    Failure local;
    Failure& why = failure ? *failure : local;
    why = Failure();
    const auto stop = [&why](Failure::Step step, int error, const QString& at) {
        return stopped(why, step, error, at);
    };
    // Links are followed to the file at the end of their chain where they may be, so the link
    // stays and leads to the new file.
    FilePlace::Place place = FilePlace::resolve(path);
    if (!place.ok()) {
        why.link = place.refusal;
        return stop(Failure::Step::Walk, place.error,
                    place.failedAt.isEmpty() ? path : place.failedAt);
    }
    const QString folder = QFileInfo(place.path).absolutePath();
    struct stat dir {};
    if (::fstat(place.dirFd, &dir) != 0) return stop(Failure::Step::Walk, errno, folder);
    const auto stopSticky = [&] {
        why.owner = AccessRight::userName(place.st.st_uid);
        why.folderOwner = AccessRight::userName(dir.st_uid);
        return stop(Failure::Step::Sticky, EPERM, place.path);
    };
    // The owner's write bit is the read-only attribute, whoever runs.
    if (!(dir.st_mode & S_IWUSR)) return stop(Failure::Step::FolderReadOnly, EACCES, folder);
    if (place.exists && !S_ISREG(place.st.st_mode))
        return stop(Failure::Step::NotRegular, EINVAL, place.path);
    if (place.exists && !mayReplace(place)) {
        const int cause = errno;
        // Not read-only but another user's: named with its owner and mode.
        if (cause == EPERM)
            why.rights = AccessRight::missing(place.path, place.st, AccessRight::Write);
        return stop(Failure::Step::ReadOnly, cause, place.path);
    }
    if (place.exists && stickyStops(dir, place.st)) return stopSticky();

    // Root's killed rewrites left their files to the user this one gives its file to.
    ReplaceTemp::clearUnheld(place.dirFd, place.name, place.exists ? place.st.st_uid : dir.st_uid);
    QByteArray temp;
    const int fd = ReplaceTemp::create(place.dirFd, place.name, &temp);
    if (fd < 0) return stop(Failure::Step::Create, errno, folder);
    const auto discard = [&](Failure::Step step, int error, const QString& at) {
        ::close(fd);
        ::unlinkat(place.dirFd, temp.constData(), 0);
        return stop(step, error, at);
    };
    bool same = true;
    const bool shaped =
        place.exists
            ? keepOwner(fd, place.st, place.path) || takeOver(fd, place.st, &same, place.path)
            : giveAsFarAsMay(fd, dir.st_uid, dir.st_gid, newFileMode(dir, folder));
    if (!shaped) return discard(Failure::Step::Write, errno, place.path);
    if (!same) {
        // Only the owner, who keeps owner and group, or root may make this one: the owner keeps
        // the group as a member of it, or where the folder gives its new files that group.
        const bool folderGivesGroup = (dir.st_mode & S_ISGID) && dir.st_gid == place.st.st_gid;
        if ((folderGivesGroup || AccessRight::isMember(place.st.st_uid, place.st.st_gid)) &&
            place.st.st_uid != ::geteuid())
            why.owner = AccessRight::userName(place.st.st_uid);
        return discard(Failure::Step::Owner, EPERM, place.path);
    }
    // Flushed here, so that what stands in place after the rename is whole; the file stays open
    // until then, held.
    if (!writeAll(fd, content) || ::fsync(fd) != 0)
        return discard(Failure::Step::Write, errno, place.path);
    m_place = std::move(place);
    m_temp = temp;
    m_fd = fd;
    return true;
}

bool KeptFileReplace::commit(Failure* failure, const std::function<bool()>& unchanged) {
    Failure local;
    Failure& why = failure ? *failure : local;
    why = Failure();
    if (m_fd < 0) return stopped(why, Failure::Step::Write, EBADF, QString());
    if (beforeRenameHook()) beforeRenameHook()(m_place.path);
    if (unchanged && !unchanged()) {
        const QString at = m_place.path;
        drop();
        return stopped(why, Failure::Step::Changed, EAGAIN, at);
    }
    if (::renameat(m_place.dirFd, m_temp.constData(), m_place.dirFd, m_place.name.constData()) !=
        0) {
        const int cause = errno;
        const QString at = m_place.path;
        struct stat dir {};
        const bool sticky = cause == EPERM && m_place.exists && ::fstat(m_place.dirFd, &dir) == 0 &&
                            stickyStops(dir, m_place.st);
        if (sticky) {
            why.owner = AccessRight::userName(m_place.st.st_uid);
            why.folderOwner = AccessRight::userName(dir.st_uid);
        }
        drop();
        return stopped(why, sticky ? Failure::Step::Sticky : Failure::Step::Rename, cause, at);
    }
    ::close(m_fd);
    m_fd = -1;
    const int dirFd = ::openat(m_place.dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    m_temp.clear();
    m_place = FilePlace::Place();
    return true;
}

namespace {

QString systemCause(const QString& path, int error) {
    return QStringLiteral("「%1」 に 書き込めませんでした（%2）。")
        .arg(path, systemErrorText(error ? error : EIO));
}

// Who may make a write this user may not: the file's owner, the folder's owner, root.
QString whoMay(const QString& owner, const QString& folderOwner) {
    const QString root = QStringLiteral("root");
    QStringList who;
    if (!owner.isEmpty() && owner == folderOwner)
        who << QStringLiteral("ファイル と フォルダ の 持ち主 %1").arg(owner);
    else if (!owner.isEmpty())
        who << QStringLiteral("ファイル の 持ち主 %1").arg(owner);
    if (!folderOwner.isEmpty() && folderOwner != owner)
        who << QStringLiteral("フォルダ の 持ち主 %1").arg(folderOwner);
    if (owner != root && folderOwner != root) who << root;
    return who.join(QStringLiteral(" か "));
}

// A cause that reads the same whatever the step: the disk, the size limit, a file in use.
QString commonCause(const QString& path, int error, qint64 sizeLimit) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral(
                       "ディスク の 空き容量 が 不足しているため、 「%1」 を "
                       "書き込めませんでした。")
                .arg(path);
        case EFBIG:
            if (sizeLimit < 0) return QString();  // the file system's own limit
            return QStringLiteral(
                       "このプログラムが書けるファイルの大きさが %1 までに "
                       "制限されているため（ulimit -f）、 「%2」 を "
                       "書き込めませんでした。")
                .arg(FileSizeLimit::kilobytes(sizeLimit, false), path);
        case EROFS:
            return QStringLiteral("「%1」 の ある ドライブ が 読み取り専用 です。").arg(path);
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("「%1」 は 他のプログラムが 使用中です。").arg(path);
        default:
            return QString();
    }
}

}  // namespace

QString KeptFileReplace::Failure::text() const {
    if (step == Step::None) return QString();
    if (!link.isEmpty()) return link;
    if (const QString common = commonCause(path, error, sizeLimit); !common.isEmpty())
        return common;
    switch (step) {
        case Step::Walk:
            if (error == ENOENT || error == ENOTDIR)
                return QStringLiteral("「%1」 フォルダ が ありません。").arg(path);
            break;
        case Step::NotRegular:
            return QStringLiteral("「%1」 は 通常の ファイル では ありません。").arg(path);
        case Step::ReadOnly:
            if (error == EACCES) return QStringLiteral("「%1」 が 読み取り専用 です。").arg(path);
            if (!rights.isEmpty()) return rights;
            return QStringLiteral("「%1」 に 書き込む 権限 が ありません。").arg(path);
        case Step::FolderReadOnly:
            return QStringLiteral("「%1」 フォルダ が 読み取り専用 です。").arg(path);
        case Step::Create:
            if (error == EACCES || error == EPERM)
                return QStringLiteral("「%1」 フォルダ に 書き込めません。").arg(path);
            break;
        case Step::Owner:
            return QStringLiteral(
                       "「%1」 を 書き換えると、 読み書きできる ユーザー が 元の ファイル と "
                       "変わってしまうため、 書き換えません。 %2 が 書き換えて下さい。")
                .arg(path, whoMay(owner, QString()));
        case Step::Sticky:
            return QStringLiteral(
                       "「%1」 フォルダ には 書き込めますが、 スティッキー ビット が "
                       "付いているため、"
                       " ほかの ユーザー の ファイル 「%2」 は 置き換えられません。 %3 が "
                       "書き換えて下さい。")
                .arg(QFileInfo(path).absolutePath(), path, whoMay(owner, folderOwner));
        case Step::Rename:
            if (error == EISDIR || error == ENOTDIR || error == ENOTEMPTY || error == EEXIST)
                return QStringLiteral("「%1」 は 通常の ファイル では ありません。").arg(path);
            if (error == EACCES || error == EPERM)
                return QStringLiteral("「%1」 フォルダ に 書き込めません。")
                    .arg(QFileInfo(path).absolutePath());
            break;
        case Step::Changed:
            return QStringLiteral("「%1」 は 他のプログラム が 書き換えている 途中 です。")
                .arg(path);
        case Step::None:
        case Step::Write:
            break;
    }
    return systemCause(path, error);
}
