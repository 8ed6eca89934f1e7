/*
 * Walks a path from the root one name at a time, without following links by itself, and stops at
 * the first place where someone outside the trusted list could change what the path leads to.
 * check splices each link's target into the names still to walk. It asks otherWriters who besides
 * trusted users may write the current folder or entry. otherWriters in turn draws on the access
 * list and on the group members that the Members function yields. describe turns a Finding into a
 * two-paragraph message that ends by naming the trusted users.
 */
#include "platform/SteeringTrust.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

#include "platform/AccessControlList.h"
#include "platform/AccessRight.h"
#include "platform/FilePlace.h"
#include "platform/SystemErrorText.h"

namespace {

// As many links as the system follows on one path.
constexpr int kMaxLinks = 40;

// Avoids a doubled slash at the root: joined("/", "etc") is "/etc", and joined("/etc", "ssl") is
// "/etc/ssl".
QString joined(const QString& folder, const QString& name) {
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

// Gives the parent by text alone: "/usr/lib" gives "/usr", while "/usr" and "/" both give "/", so
// ".." at the root stays there.
QString parentOf(const QString& folder) {
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

// Uses lstat, so a link is judged as the link itself; check walks its target separately.
bool lstatOf(const QString& path, struct stat* st) {
    return ::lstat(QFile::encodeName(path).constData(), st) == 0;
}

QString ownerWords(uid_t uid) {
    return QStringLiteral("ユーザー 「%1」").arg(AccessRight::userName(uid));
}

}  // namespace

// Root is always trusted and put first, so trustedNames names it first; duplicate ids in the list
// do no harm, since lookups only search for a match.
SteeringTrust::SteeringTrust(std::vector<uid_t> trusted, Members members)
    : m_trusted(std::move(trusted)), m_members(std::move(members)) {
    if (std::find(m_trusted.begin(), m_trusted.end(), uid_t(0)) == m_trusted.end())
        m_trusted.insert(m_trusted.begin(), 0);
}

// Trusts root, the real and effective user, and, when stat succeeds, the owner of the installation
// path after its links are followed.
SteeringTrust SteeringTrust::forInstallation(const QString& installation) {
    std::vector<uid_t> trusted{0, ::getuid(), ::geteuid()};
    struct stat st {};
    if (::stat(QFile::encodeName(installation).constData(), &st) == 0) trusted.push_back(st.st_uid);
    return SteeringTrust(trusted);
}

// Members of group gid are those the group entry names, plus every account whose primary group it
// is; a name the system cannot resolve is kept as uid_t(-1). An id may appear twice, which
// membersWords absorbs by comparing names.
std::vector<uid_t> SteeringTrust::systemMembers(gid_t gid) {
    std::vector<uid_t> out;
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        for (char** name = found->gr_mem; name && *name; ++name) {
            struct passwd user {};
            struct passwd* known = nullptr;
            char userBuffer[1024];
            if (::getpwnam_r(*name, &user, userBuffer, sizeof userBuffer, &known) == 0 && known)
                out.push_back(known->pw_uid);
            else
                out.push_back(uid_t(-1));  // a member the system cannot name is no trusted one
        }
    }
    // Those whose primary group it is are members whether the entry lists them or not.
    ::setpwent();
    while (const struct passwd* user = ::getpwent())
        if (user->pw_gid == gid) out.push_back(user->pw_uid);
    ::endpwent();
    return out;
}

bool SteeringTrust::isTrusted(uid_t uid) const {
    return std::find(m_trusted.begin(), m_trusted.end(), uid) != m_trusted.end();
}

// Phrase for the members of gid who are neither trusted nor in `apart`, each name given once; it
// is empty when no such member exists, so that group then adds nothing to a finding.
QString SteeringTrust::membersWords(gid_t gid, const std::vector<uid_t>& apart) const {
    QStringList others;
    for (uid_t member : m_members(gid))
        if (!isTrusted(member) && std::find(apart.begin(), apart.end(), member) == apart.end() &&
            !others.contains(AccessRight::userName(member)))
            others << AccessRight::userName(member);
    if (others.isEmpty()) return QString();
    return QStringLiteral("グループ 「%1」 の %2")
        .arg(AccessRight::groupName(gid), others.join(QStringLiteral("、")));
}

// Collects an untrusted owner first. If the access list lets everyone write, that ends the list
// and named users and groups are left out. Otherwise it adds each untrusted named user and the
// untrusted members of each writing group, the owning group first. Named users are passed as
// `apart`, so a group does not repeat them.
QStringList SteeringTrust::otherWriters(const QString& path, const struct stat& st) const {
    QStringList out;
    if (!isTrusted(st.st_uid)) out << ownerWords(st.st_uid);
    const AccessControlList::Writers writers = AccessControlList::writers(path, st);
    if (writers.everyone) return out << QStringLiteral("すべてのユーザー");
    for (uid_t user : writers.users)
        if (!isTrusted(user) && !out.contains(ownerWords(user))) out << ownerWords(user);
    std::vector<gid_t> groups = writers.groups;
    if (writers.owningGroup) groups.insert(groups.begin(), st.st_gid);
    for (gid_t group : groups)
        if (const QString words = membersWords(group, writers.named);
            !words.isEmpty() && !out.contains(words))
            out << words;
    return out;
}

QStringList SteeringTrust::writersOfUntrusted(const QString& entry, const struct stat& st,
                                              const QStringList& pending) const {
    // A link's owner may put another in its place. In a sticky folder on the way, those the mode
    // lets write it may add names but replace none they do not own: its owner alone may.
    const bool stickyOnTheWay = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && !pending.isEmpty();
    // A non-empty `pending` means the folder lies on the way rather than at the path's end, where
    // all of its own writers count.
    if (S_ISLNK(st.st_mode) || stickyOnTheWay) return {ownerWords(st.st_uid)};
    return otherWriters(entry, st);
}

// Returns the first problem met, or nothing when every name on the way and the end itself pass.
std::optional<SteeringTrust::Finding> SteeringTrust::check(const QString& path) const {
    QStringList pending = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString walked = QStringLiteral("/");  // a folder reached without links, so never swapped
    struct stat folder {};
    // The root comes first: a root that cannot be examined, or whose owner is untrusted, ends the
    // check before any name is walked.
    if (!lstatOf(walked, &folder)) return Finding{walked, {}, {}, systemErrorText(errno)};
    if (!isTrusted(folder.st_uid)) return Finding{walked, folder, {ownerWords(folder.st_uid)}, {}};
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String(".")) continue;
        if (name == QLatin1String("..")) {
            // walked never holds a link, so going up by text reaches the real parent. The folder
            // is looked up again so that the next entry is checked against it.
            walked = parentOf(walked);
            lstatOf(walked, &folder);
            continue;
        }
        const QString entry = joined(walked, name);
        struct stat st {};
        // An entry that cannot be examined, a missing one included, is a finding with the system's
        // reason as its cause and no writers.
        if (!lstatOf(entry, &st)) return Finding{entry, {}, {}, systemErrorText(errno)};
        // Its owner may rename what a folder holds or let anyone in; a link's owner may put
        // another in its place.
        if (!isTrusted(st.st_uid))
            return Finding{entry, st, writersOfUntrusted(entry, st, pending), {}};
        // Whoever may write the folder may put another file or folder in the entry's place;
        // in a sticky folder only the entry's owner (or the folder's) may.
        if (const QStringList writers = otherWriters(walked, folder);
            !writers.isEmpty() && !(folder.st_mode & S_ISVTX))
            return Finding{walked, folder, writers, {}};
        if (S_ISLNK(st.st_mode)) {
            // Links are counted across the whole walk; more than kMaxLinks in all ends the check
            // with the loop error.
            if (++links > kMaxLinks) return Finding{entry, st, {}, systemErrorText(ELOOP)};
            QByteArray raw(4096, '\0');
            const ssize_t n =
                ::readlink(QFile::encodeName(entry).constData(), raw.data(), size_t(raw.size()));
            if (n < 0) return Finding{entry, st, {}, systemErrorText(errno)};
            raw.truncate(n);
            const QString to = QFile::decodeName(raw);
            // The target's names go before those still pending, so they resolve from walked, the
            // folder holding the link. For example, at "/opt" with link "app" -> "../srv/app" and
            // "bin" still pending, the names become "..", "srv", "app", "bin", which lead to
            // "/srv/app/bin".
            pending = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
            // An absolute target restarts from the root, whose owner was checked at the start.
            if (to.startsWith(QLatin1Char('/'))) {
                walked = QStringLiteral("/");
                lstatOf(walked, &folder);
            }
            continue;
        }
        // What the path names may itself be written; the folders on the way count through
        // the names they hold.
        if (pending.isEmpty())
            if (const QStringList writers = otherWriters(entry, st); !writers.isEmpty())
                return Finding{entry, st, writers, {}};
        // The entry passed, so it becomes the folder whose writers are checked when the next name
        // is walked.
        walked = entry;
        folder = st;
    }
    return std::nullopt;
}

// Several trusted ids may share one name, for example when root runs the program, so each name is
// listed once.
QStringList SteeringTrust::trustedNames() const {
    QStringList names;
    for (uid_t uid : m_trusted)
        if (const QString name = AccessRight::userName(uid); !names.contains(name)) names << name;
    return names;
}

// With a cause, the message only says the path could not be examined. Otherwise it gives the path,
// kind, owner, group and mode, then the writers. For example, mode 040755 prints as 0755, since &
// 07777 drops the type bits.
QString SteeringTrust::describe(const Finding& f) const {
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (!f.cause.isEmpty()) {
        text = QStringLiteral("「%1」 を 調べられません（%2）。").arg(f.path, f.cause);
    } else {
        text = QStringLiteral(
                   "「%1」（%2、 所有者 「%3」、 グループ 「%4」、 モード %5）は %6 も "
                   "書き換えられます。")
                   .arg(f.path, FilePlace::kindName(f.st.st_mode),
                        AccessRight::userName(f.st.st_uid), AccessRight::groupName(f.st.st_gid),
                        QStringLiteral("%1").arg(f.st.st_mode & 07777, 4, 8, QLatin1Char('0')),
                        f.writers.join(QStringLiteral("、 ")));
    }
    // Both cases end with a blank line and a paragraph listing the trusted users from
    // trustedNames.
    return text + crlf + crlf +
           QStringLiteral(
               "プログラム と その フォルダ、 qt.conf、 プラグイン の フォルダ、 fonts.conf を "
               "書き換えられる のは root、 インストール先 の 所有者 と 実行する ユーザー（%1）"
               "だけ で なければ なりません。 ほかの ユーザー が 書き換えられる と、 その ユーザー "
               "の "
               "プログラム や 設定 が、 起動 した 人（root も）の 権限 で 使われます。")
               .arg(trustedNames().join(QStringLiteral("、 ")));
}
