/*
 * Reads, builds and writes POSIX access ACLs kept in extended attributes, in a little-endian
 * layout: a 4-byte version header followed by 8-byte entries of tag, permission and id. parse and
 * bytes convert between that layout and the entry list. read, of and defaultOf fetch the list by
 * path without following symlinks, or by descriptor; setOn and keepOn write it to a descriptor.
 * takenOver derives the list a file needs when its owner or group changes, and withEntries adds a
 * computed mask and sorts every list it builds. The bitsOf, owningGroupBits and writers helpers
 * say what rights a user, a group or any writer has, with the mode's group bits acting as the
 * mask.
 */
#include "platform/AccessControlList.h"

#include <sys/xattr.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

namespace {

constexpr char kAccessAttribute[] = "system.posix_acl_access";
constexpr char kDefaultAttribute[] = "system.posix_acl_default";
// The only version parse accepts and the one bytes writes.
constexpr std::uint32_t kVersion = 2;
constexpr int kHeaderSize = 4;
constexpr int kEntrySize = 8;

// The attribute is little-endian whatever the machine.
std::uint32_t readLe(const QByteArray& bytes, int at, int size) {
    // Bytes are folded in from the highest address down, so the bytes 02 00 00 00 with size 4 give
    // 2.
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The group triad of a mode; for example, 0754 gives 5.
mode_t groupBits(mode_t mode) { return (mode >> 3) & 7; }

}  // namespace

std::optional<AccessControlList> AccessControlList::parse(const QByteArray& bytes) {
    // Only a header followed by whole entries passes: 4 bytes is an empty list, 12 bytes one
    // entry, and 10 bytes fails.
    if (bytes.size() < kHeaderSize || (bytes.size() - kHeaderSize) % kEntrySize != 0)
        return std::nullopt;
    if (readLe(bytes, 0, 4) != kVersion) return std::nullopt;
    AccessControlList acl;
    // Entries are kept in file order, and their tags and duplicates are not checked.
    for (int at = kHeaderSize; at < bytes.size(); at += kEntrySize) {
        Entry e;
        e.tag = static_cast<std::uint16_t>(readLe(bytes, at, 2));
        e.perm = static_cast<std::uint16_t>(readLe(bytes, at + 2, 2));
        e.id = readLe(bytes, at + 4, 4);
        acl.m_entries.push_back(e);
    }
    return acl;
}

namespace {

// The attribute's bytes; empty where there is none or it cannot be read (errno says which).
QByteArray attributeOf(const QString& path, const char* attribute) {
    const QByteArray name = QFile::encodeName(path);
    QByteArray bytes;
    // The size is asked first and the value read second; when the value outgrows the buffer
    // between the two calls, at most three tries are made before the result is empty.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::lgetxattr(name.constData(), attribute, nullptr, 0);
        if (size <= 0) return QByteArray();  // none, or a file system without ACLs
        bytes.resize(size);
        const ssize_t got = ::lgetxattr(name.constData(), attribute, bytes.data(),
                                        static_cast<size_t>(bytes.size()));
        if (got >= 0) {
            // The attribute may have shrunk between the two calls, so only the bytes actually read
            // are kept.
            bytes.truncate(got);
            return bytes;
        }
        if (errno != ERANGE) return QByteArray();  // grown meanwhile: asked again
    }
    return QByteArray();
}

}  // namespace

std::optional<AccessControlList> AccessControlList::read(const QString& path,
                                                         const char* attribute) {
    const QByteArray bytes = attributeOf(path, attribute);
    // An empty attribute counts as none, so the result is no list rather than an empty one.
    if (bytes.isEmpty()) return std::nullopt;
    return parse(bytes);
}

std::optional<AccessControlList> AccessControlList::of(const QString& path) {
    return read(path, kAccessAttribute);
}

std::optional<AccessControlList> AccessControlList::defaultOf(const QString& folder) {
    return read(folder, kDefaultAttribute);
}

// Repeats attributeOf's retry loop with fgetxattr on the open file, and only for the access
// attribute.
std::optional<AccessControlList> AccessControlList::of(int fd) {
    QByteArray bytes;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::fgetxattr(fd, kAccessAttribute, nullptr, 0);
        if (size <= 0) return std::nullopt;
        bytes.resize(size);
        const ssize_t got =
            ::fgetxattr(fd, kAccessAttribute, bytes.data(), static_cast<size_t>(bytes.size()));
        if (got >= 0) return parse(bytes.left(got));
        if (errno != ERANGE) return std::nullopt;
    }
    return std::nullopt;
}

// Copies oldPath's access ACL onto the open file, or removes the file's own ACL where oldPath has
// none. errno is cleared first so that an empty read can be told apart: 0, ENODATA or ENOTSUP mean
// there is nothing to copy, and any other value is a read failure that returns false.
bool AccessControlList::keepOn(int fd, const QString& oldPath) {
    errno = 0;
    const QByteArray bytes = attributeOf(oldPath, kAccessAttribute);
    if (bytes.isEmpty() && errno != 0 && errno != ENODATA && errno != ENOTSUP) return false;
    if (!bytes.isEmpty())
        return ::fsetxattr(fd, kAccessAttribute, bytes.constData(), size_t(bytes.size()), 0) == 0;
    // A missing attribute, or a file system without ACLs, counts as already removed.
    if (::fremovexattr(fd, kAccessAttribute) == 0 || errno == ENODATA || errno == ENOTSUP)
        return true;
    return false;
}

// Only named user and group entries count; the owner, owning-group, mask and other entries do not.
bool AccessControlList::hasNamedEntries() const {
    for (const Entry& e : m_entries)
        if (e.tag == User || e.tag == Group) return true;
    return false;
}

namespace {

// Adds `perm` to the entry of `tag` and `id`, made where there is none: a user or group that
// matches several entries has the rights of them all.
void grant(std::vector<AccessControlList::Entry>& entries, std::uint16_t tag, std::uint32_t id,
           std::uint16_t perm) {
    // Merges duplicates: two grants to group 100, of 4 and then 2, leave one entry with 6.
    for (AccessControlList::Entry& e : entries)
        if (e.tag == tag && e.id == id) {
            e.perm |= perm;
            return;
        }
    entries.push_back({tag, perm, id});
}

}  // namespace

// Builds the list for a file with the stat `old` whose owner becomes newOwner and whose group
// becomes newGroup, so that the old owner and old group keep, as named entries, the rights their
// mode bits gave them. *exact must point somewhere; it is set false when the new owning group's
// bits differ from what its members had before.
AccessControlList AccessControlList::takenOver(const struct stat& old, uid_t newOwner,
                                               gid_t newGroup, bool* exact) const {
    constexpr std::uint32_t kNoId = 0xffffffffu;
    const mode_t mode = old.st_mode;
    // For example, mode 0750 gives ownerHad 7 and othersHad 0, and groupHad 5 where there is no
    // mask.
    const std::uint16_t ownerHad = std::uint16_t((mode >> 6) & 7);
    const std::uint16_t othersHad = std::uint16_t(mode & 7);
    const std::uint16_t groupHad = std::uint16_t(owningGroupBits(*this, mode));
    std::vector<Entry> named;
    bool newGroupNamed = false;
    // Starts as the others' bits, and becomes the new group's own effective bits if the loop finds
    // a named entry for it.
    std::uint16_t newGroupHad = othersHad;
    for (const Entry& e : m_entries) {
        if (e.tag != User && e.tag != Group) continue;
        // Each entry is carried over with the mask already applied, because withEntries computes a
        // new mask from the entries.
        const auto perm = std::uint16_t(effective(e.perm, mode));
        // An owner's own entry never applies to it: the owner's bits do.
        if (e.tag == User && (e.id == old.st_uid || e.id == newOwner)) continue;
        if (e.tag == Group && e.id == newGroup) {
            newGroupNamed = true;
            newGroupHad = perm;
        }
        grant(named, e.tag, e.id, perm);
    }
    // Root reads and writes whatever it is given.
    if (old.st_uid != newOwner && old.st_uid != 0) grant(named, User, old.st_uid, ownerHad);
    // While the group stays the same, the owning-group entry keeps the old group's effective bits.
    std::uint16_t newGroupGets = groupHad;
    if (newGroup != old.st_gid) {
        // The old group becomes a named entry with the bits it had as the owning group.
        grant(named, Group, old.st_gid, groupHad);
        // Its members had their own entry, or the others' bits where no group entry matched
        // them; one also in a named group had only that group's, and must gain nothing.
        newGroupGets = newGroupHad;
        // For example, with others at 5 and the old group's 4 as the only named group, the new
        // group gets 5 & 4 = 4, and *exact comes out false because 4 differs from 5.
        if (!newGroupNamed)
            for (const Entry& e : named)
                if (e.tag == Group) newGroupGets &= e.perm;
    }
    *exact = newGroup == old.st_gid || newGroupGets == newGroupHad;
    // A group entry that grants nothing where the others get nothing changes nothing: dropped, so
    // that each member's rewrite adds no more than needed.
    if (othersHad == 0)
        std::erase_if(named, [](const Entry& e) { return e.tag == Group && e.perm == 0; });
    // The three base entries carry kNoId; withEntries adds the mask and sorts them among the named
    // entries.
    named.push_back({UserObj, ownerHad, kNoId});
    named.push_back({GroupObj, newGroupGets, kNoId});
    named.push_back({Other, othersHad, kNoId});
    return withEntries(std::move(named));
}

// The mask is the union of all named entries and the owning group's bits, so it cuts none of them:
// a named user with 6 and a group object with 4 give a mask of 6.
AccessControlList AccessControlList::withEntries(std::vector<Entry> entries) {
    std::uint16_t mask = 0;
    for (const Entry& e : entries)
        if (e.tag == User || e.tag == Group || e.tag == GroupObj) mask |= e.perm;
    entries.push_back({Mask, mask, 0xffffffffu});
    // The kernel takes entries by tag, then by id.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });
    AccessControlList out;
    out.m_entries = std::move(entries);
    return out;
}

// The inverse of parse: the same version header, then each entry as 2 + 2 + 4 little-endian bytes,
// in list order.
QByteArray AccessControlList::bytes() const {
    QByteArray out;
    const auto put = [&out](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) out.append(char((value >> (8 * i)) & 0xff));
    };
    put(kVersion, 4);
    for (const Entry& e : m_entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return out;
}

bool AccessControlList::setOn(int fd) const {
    const QByteArray attribute = bytes();
    return ::fsetxattr(fd, kAccessAttribute, attribute.constData(), size_t(attribute.size()), 0) ==
           0;
}

// Narrows `mode` to what the list allows: owner bits from UserObj, group bits from Mask where
// there is one and from GroupObj otherwise, and other bits from Other, with a missing entry giving
// 0. Mode 0666 with UserObj 7, Mask 5 and Other 0 gives 0666 & 0750 = 0640.
mode_t AccessControlList::createdMode(mode_t mode) const {
    const auto bits = [this](Tag tag) { return mode_t(permOf(tag).value_or(0) & 7); };
    const mode_t group = permOf(Mask) ? bits(Mask) : bits(GroupObj);
    return (mode & 0777) & (bits(UserObj) << 6 | group << 3 | bits(Other));
}

// Returns the first entry with the tag; for a tag that can repeat, later entries are ignored.
std::optional<std::uint16_t> AccessControlList::permOf(Tag tag) const {
    for (const Entry& e : m_entries)
        if (e.tag == tag) return e.perm;
    return std::nullopt;
}

mode_t AccessControlList::effective(std::uint16_t perm, mode_t mode) const {
    // The mode's group bits are the mask: a chmod since the ACL was set changed them both.
    const mode_t bits = perm & 7;
    // Perm 7 with a mask and mode 0750 gives 7 & 5 = 5; without a mask the entry's own bits stand.
    return permOf(Mask) ? bits & groupBits(mode) : bits;
}

mode_t AccessControlList::owningGroupBits(const std::optional<AccessControlList>& acl,
                                          mode_t mode) {
    // Without an ACL or a mask, the mode's group bits belong to the owning group; with a mask they
    // are the mask, so the GroupObj entry is read and cut by them.
    if (!acl || !acl->permOf(Mask)) return groupBits(mode);
    const std::optional<std::uint16_t> perm = acl->permOf(GroupObj);
    return perm ? acl->effective(*perm, mode) : groupBits(mode);
}

mode_t AccessControlList::owningGroupBits(const QString& path, const struct stat& st) {
    // A symlink's ACL is never read, so a symlink is judged by its mode bits alone.
    return owningGroupBits(S_ISLNK(st.st_mode) ? std::nullopt : of(path), st.st_mode);
}

mode_t AccessControlList::bitsOfGroup(const QString& path, const struct stat& st, gid_t gid) {
    return bitsOfGroup(S_ISLNK(st.st_mode) ? std::nullopt : of(path), st, gid);
}

mode_t AccessControlList::bitsOfGroup(const std::optional<AccessControlList>& acl,
                                      const struct stat& st, gid_t gid) {
    // The owning group is checked first, then a named entry for gid; otherwise the others' bits
    // apply.
    if (gid == st.st_gid) return owningGroupBits(acl, st.st_mode);
    if (acl)
        for (const Entry& e : acl->entries())
            if (e.tag == Group && gid_t(e.id) == gid) return acl->effective(e.perm, st.st_mode);
    return st.st_mode & 7;
}

// Checks in this order: the owner's bits, then a named user entry, then the union of every group
// entry whose group the user belongs to; the others' bits apply only where no group entry matched.
// `member` says whether a uid belongs to a gid.
mode_t AccessControlList::bitsOfUser(const std::optional<AccessControlList>& acl,
                                     const struct stat& st, uid_t uid, const Membership& member) {
    if (uid == st.st_uid) return (st.st_mode >> 6) & 7;
    // Without an ACL the plain mode applies: the group bits for a member of the owning group, and
    // the others' bits for anyone else.
    if (!acl) return member(uid, st.st_gid) ? groupBits(st.st_mode) : st.st_mode & 7;
    for (const Entry& e : acl->entries())
        if (e.tag == User && uid_t(e.id) == uid) return acl->effective(e.perm, st.st_mode);
    bool matched = false;
    mode_t bits = 0;
    for (const Entry& e : acl->entries()) {
        const bool group = (e.tag == GroupObj && member(uid, st.st_gid)) ||
                           (e.tag == Group && member(uid, gid_t(e.id)));
        if (!group) continue;
        matched = true;
        bits |= acl->effective(e.perm, st.st_mode);
    }
    return matched ? bits : st.st_mode & 7;
}

// Lists who can write: everyone, through the others' write bit; the owning group, through its
// effective bits; and each named user or group whose masked entry has the write bit. `named` gets
// every named user, whether or not that user can write.
AccessControlList::Writers AccessControlList::writers(const QString& path, const struct stat& st) {
    const std::optional<AccessControlList> acl = S_ISLNK(st.st_mode) ? std::nullopt : of(path);
    Writers out;
    out.everyone = st.st_mode & S_IWOTH;
    out.owningGroup = owningGroupBits(acl, st.st_mode) & 2;
    if (!acl) return out;
    for (const Entry& e : acl->entries()) {
        if (e.tag == User) out.named.push_back(uid_t(e.id));
        if (!(acl->effective(e.perm, st.st_mode) & 2)) continue;
        if (e.tag == User) out.users.push_back(uid_t(e.id));
        if (e.tag == Group) out.groups.push_back(gid_t(e.id));
    }
    return out;
}
