#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A file's or folder's POSIX access ACL, as the kernel keeps it in the extended attribute
// system.posix_acl_access, read next to the mode: who besides the owner and the others may
// read, write or search it. Where an ACL has a mask, the mode's group bits are the mask, not the
// owning group's right; every named entry and the owning group's entry are limited by it. A
// folder's default ACL only shapes what is made in it later, so it grants nothing here.
class AccessControlList {
public:
    // The kernel's tags and permission bits (the ACL xattr's layout).
    enum Tag : std::uint16_t {
        UserObj = 0x01,
        User = 0x02,
        GroupObj = 0x04,
        Group = 0x08,
        Mask = 0x10,
        Other = 0x20,
    };
    struct Entry {
        std::uint16_t tag = 0;
        std::uint16_t perm = 0;  // 4 read, 2 write, 1 execute or search
        std::uint32_t id = 0;    // a uid or gid for User and Group entries
    };

    // The entries of the attribute's bytes; nothing when they are not an ACL of the kernel's
    // layout.
    static std::optional<AccessControlList> parse(const QByteArray& bytes);

    // The access ACL of `path` (a link is not followed): nothing where it has none, or where
    // it cannot be read, in which case the mode alone tells.
    static std::optional<AccessControlList> of(const QString& path);
    // The default ACL of the folder `folder`, which the kernel gives what is made in it.
    static std::optional<AccessControlList> defaultOf(const QString& folder);
    // The access ACL of the open file `fd`, as of(path).
    static std::optional<AccessControlList> of(int fd);
    // An ACL of `entries` (owner, owning group, others, named entries; no mask), with the mask
    // they need and in the kernel's order.
    static AccessControlList withEntries(std::vector<Entry> entries);

    // Gives the new file `fd` exactly the access ACL of the file `oldPath` it is to replace:
    // its entries, or none where that file has none (one the folder's default ACL gave the new
    // file would be a right the old one did not give). The mode is the caller's to set after,
    // as a chmod sets the mask. False, with errno set, when it could not be done.
    static bool keepOn(int fd, const QString& oldPath);

    // Whether any user or group besides the owner, the owning group and the others has an entry.
    bool hasNamedEntries() const;

    // This ACL, of the file `old` describes, redrawn for a new file in its place that `newOwner`
    // owns with the group `newGroup`: every user keeps exactly the rights this one gives. The
    // new owner gets the old owner's bits (it may change its own file's mode anyway); the old
    // owner, and the old owning group where the group changes, become named entries with their
    // own bits; named entries keep what the mask let them have; the others keep theirs; the new
    // owning group keeps its named entry's bits, or gets no more than the others and every group
    // entry (a member of it and of a named group had only that group's). The mask is what the
    // entries need, no more. `exact` false where a member of the new group would lose a right.
    AccessControlList takenOver(const struct stat& old, uid_t newOwner, gid_t newGroup,
                                bool* exact) const;
    // Sets this ACL as the access ACL of the open file `fd` (which sets its mode's bits too).
    // False, with errno set, where it cannot (EOPNOTSUPP: a file system without ACLs).
    bool setOn(int fd) const;
    // The attribute's bytes, entries in the kernel's order.
    QByteArray bytes() const;

    // Who may write what `st` describes at `path`, besides its owner: the owning group where
    // its entry (or, with no ACL, the mode's group bits) grants write, the users and groups
    // named with write, and whether everyone may.
    struct Writers {
        bool owningGroup = false;
        std::vector<uid_t> users;
        std::vector<uid_t> named;  // every user with an entry of their own, which alone decides
                                   // for them: write or not, their groups are never asked
        std::vector<gid_t> groups;
        bool everyone = false;
    };
    static Writers writers(const QString& path, const struct stat& st);

    // The read, write and search bits (0-7) the owning group gets: its entry under the mask
    // where an ACL has one, else the mode's group bits.
    static mode_t owningGroupBits(const QString& path, const struct stat& st);
    // The bits (0-7) what `st` describes at `path` gives the members of the group `gid`: the
    // owning group's, a named group's entry under the mask, else the others'.
    static mode_t bitsOfGroup(const QString& path, const struct stat& st, gid_t gid);
    // The same for a file `st` describes whose ACL is `acl` (none: the mode alone tells).
    static mode_t bitsOfGroup(const std::optional<AccessControlList>& acl, const struct stat& st,
                              gid_t gid);
    // The bits (0-7) such a file gives the user `uid`, as the kernel decides: the owner's bits,
    // else the user's own entry, else every group entry of a group the user is in (`member`
    // tells), else the others'.
    using Membership = std::function<bool(uid_t uid, gid_t gid)>;
    static mode_t bitsOfUser(const std::optional<AccessControlList>& acl, const struct stat& st,
                             uid_t uid, const Membership& member);
    // The mode bits (0-0777) a file made with `mode` in a folder with this default ACL gets, as
    // the kernel gives them: the umask is not asked.
    mode_t createdMode(mode_t mode) const;

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    static std::optional<AccessControlList> read(const QString& path, const char* attribute);
    static mode_t owningGroupBits(const std::optional<AccessControlList>& acl, mode_t mode);
    std::optional<std::uint16_t> permOf(Tag tag) const;
    // The bits an entry grants once the mask (the mode's group bits where there is one) limits
    // them.
    mode_t effective(std::uint16_t perm, mode_t mode) const;

    std::vector<Entry> m_entries;
};
