/*
 * Builds a message, naming the owner, group and mode, for a right the running user lacks on a
 * path. missing() asks the kernel with faccessat, one right at a time, using the effective ids, so
 * ACLs and supplementary groups count; the owner, group and mode only shape the wording. toReach,
 * toCreateIn and toRead go through alongTheWay, which checks each folder from the root down.
 * toWrite checks the file and then its folder. toRemove adds the sticky-bit rule after the folder
 * checks. A failed stat gives an empty answer, which leaves the error to the operation itself.
 */
#include "platform/AccessRight.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/AccessControlList.h"

namespace AccessRight {

namespace {

// The effective gid is checked first because POSIX leaves it open whether getgroups lists it.
// getgroups(0, nullptr) only returns the count.
bool inGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == gid) return true;
    return false;
}

// The permission bits a class of users needs for `rights`: a folder is written through its
// search right as well.
mode_t needed(int rights, bool folder) {
    // Examples: Write on a folder gives 3 (write and search), Read|Write on a file gives 6.
    mode_t bits = 0;
    if (rights & Read) bits |= 4;
    if (rights & Write) bits |= folder ? 3 : 2;
    if (rights & Enter) bits |= 1;
    return bits;
}

// Whether the kernel refuses the running user the bits `bits` on `path`, ACLs included. Only a
// refused right counts: any other failure is left to the operation that follows, to say.
bool refused(const QString& path, mode_t bits) {
    // Only EACCES counts. A path that is gone (ENOENT) gives false here.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), int(bits), AT_EACCESS) != 0 &&
           errno == EACCES;
}

// Enter wins over Read and Write. Otherwise both, or just one, pick the phrase.
QString verb(int rights) {
    if (rights & Enter) return QStringLiteral("開く");
    if ((rights & Read) && (rights & Write)) return QStringLiteral("読み書きする");
    return (rights & Read) ? QStringLiteral("読む") : QStringLiteral("書き込む");
}

// The rights among `rights` that the bits `have` (of one class of users) do not give.
int lacking(int rights, mode_t have, bool folder) {
    // Example: Write on a folder with have = 2 needs 3; 2 & 3 = 2 ≠ 3, so Write is lacking.
    int out = 0;
    if ((rights & Read) && (have & needed(Read, folder)) != needed(Read, folder)) out |= Read;
    if ((rights & Write) && (have & needed(Write, folder)) != needed(Write, folder)) out |= Write;
    if ((rights & Enter) && (have & needed(Enter, folder)) != needed(Enter, folder)) out |= Enter;
    return out;
}

// The rights among `rights` the kernel refuses the running user on `path`.
int refusedRights(const QString& path, int rights, bool folder) {
    // Each right is asked on its own so the message names only those refused. Read|Write with only
    // write refused gives Write.
    int out = 0;
    if ((rights & Read) && refused(path, needed(Read, folder))) out |= Read;
    if ((rights & Write) && refused(path, needed(Write, folder))) out |= Write;
    if ((rights & Enter) && refused(path, needed(Enter, folder))) out |= Enter;
    return out;
}

}  // namespace

// Any failed lookup gives the number, ERANGE from the fixed buffer included.
QString userName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString groupName(gid_t gid) {
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

// getgrouplist returns -1 and sets count to the size it needs when 64 is too few, so one resize
// and retry follows. A lookup that still fails counts as a member.
bool isMember(uid_t uid, gid_t gid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || !found) return true;
    if (found->pw_gid == gid) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) return true;
    }
    groups.resize(size_t(count));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

QString missing(const QString& path, const struct stat& st, int rights) {
    // Root gets an empty answer without asking the kernel.
    const uid_t me = ::geteuid();
    if (me == 0) return QString();
    const bool folder = S_ISDIR(st.st_mode);
    const bool owner = st.st_uid == me;
    const bool member = !owner && inGroup(st.st_gid);
    const int lack = refusedRights(path, rights, folder);
    if (!lack) return QString();
    // The mode is shown as four octal digits, e.g. 0644.
    const QString shape = QStringLiteral("（持ち主 「%1」、 グループ 「%2」、 モード %3）")
                              .arg(userName(st.st_uid), groupName(st.st_gid))
                              .arg(uint(st.st_mode & 07777), 4, 8, QLatin1Char('0'));
    const QString name = (folder ? QStringLiteral("フォルダ 「") : QStringLiteral("「")) + path +
                         QStringLiteral("」");
    // The owner's own write bit off is the read-only attribute, which no other right lifts.
    if (owner && lack == Write)
        return name + QStringLiteral(" は 読み取り専用 です") + shape + QStringLiteral("。");
    QString line = name + QStringLiteral(" を ") + verb(lack) +
                   QStringLiteral(" 権利 が ユーザー 「") + userName(me) +
                   QStringLiteral("」 に ありません") + shape + QStringLiteral("。");
    // The group hint is added only when the owning group's bits would cover everything lacking.
    // Example: a folder 0770, a user outside the group, Write lacking: the group bits 7 lack
    // nothing, so the group is named.
    if (!owner && !member && !lacking(lack, AccessControlList::owningGroupBits(path, st), folder))
        line += QStringLiteral(" ユーザー 「%1」 は グループ 「%2」 に 入っていません。")
                    .arg(userName(me), groupName(st.st_gid));
    return line;
}

QString toWrite(const QString& path) {
    struct stat st {};
    // stat follows links. A missing file falls through to the folder, where Write means bits 3.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        const QString line = missing(path, st, Write);
        if (!line.isEmpty()) return line;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return QString();
    return missing(folder, st, Write);
}

namespace {

// From the root down to `folder`: the first folder the user may not enter keeps the rest out of
// reach; `folder` itself needs `last`.
QString alongTheWay(const QString& folder, int last) {
    // The chain is built root first, stopping where path() returns itself. /a/b gives "/", "/a",
    // "/a/b".
    const QString clean = QFileInfo(folder).absoluteFilePath();
    QStringList chain;
    for (QString p = clean; !p.isEmpty(); p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (QFileInfo(p).path() == p) break;
    }
    struct stat st {};
    for (const QString& step : chain) {
        // A step that cannot be stat'd or is not a folder ends the search with an empty answer.
        if (::stat(QFile::encodeName(step).constData(), &st) != 0) return QString();
        if (!S_ISDIR(st.st_mode)) return QString();
        const QString line = missing(step, st, step == clean ? last : Enter);
        if (!line.isEmpty()) return line;
    }
    return QString();
}

}  // namespace

QString toCreateIn(const QString& folder) { return alongTheWay(folder, Write); }

// The file's own folder is the last step, and it only needs Enter.
QString toReach(const QString& path) { return alongTheWay(QFileInfo(path).absolutePath(), Enter); }

// Reaching the file comes first. Read is then asked of the file itself.
QString toRead(const QString& path) {
    if (const QString line = toReach(path); !line.isEmpty()) return line;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QString();
    return missing(path, st, Read);
}

// The folder must allow write and search first. lstat gives the owner of a link itself, not of its
// target.
QString toRemove(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (const QString line = toCreateIn(folder); !line.isEmpty()) return line;
    struct stat dir {
    }, file{};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0 ||
        ::lstat(QFile::encodeName(path).constData(), &file) != 0)
        return QString();
    const uid_t me = ::geteuid();
    // Without the sticky bit, write on the folder is enough. Root, the file's owner and the
    // folder's owner are let through.
    if (!(dir.st_mode & S_ISVTX) || me == 0 || me == file.st_uid || me == dir.st_uid)
        return QString();
    const QString owner = userName(file.st_uid);
    const QString folderOwner = userName(dir.st_uid);
    QString who = QStringLiteral("「%1」").arg(owner);
    // When both owners have the same name, it is given once.
    if (folderOwner != owner)
        who += QStringLiteral(" か フォルダ の 持ち主 「%1」").arg(folderOwner);
    return QStringLiteral(
               "フォルダ 「%1」 には スティッキー ビット が 付いているため、 ユーザー 「%2」 の "
               "ファイル 「%3」 を ユーザー 「%4」 は 削除 できません（削除 できるのは %5 か "
               "管理者（root） だけです）。")
        .arg(folder, owner, path, userName(me), who);
}

}  // namespace AccessRight
