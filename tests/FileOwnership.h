#pragma once

// Owners, groups and modes of files for the tests that act as root for another user.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <vector>

namespace FileOwnership {

// A file's owner, group and permission bits.
struct Shape {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool operator==(const Shape&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Shape& s) {
    return out << s.uid << ':' << s.gid << " 0" << std::oct << s.mode << std::dec;
}

inline std::optional<Shape> shapeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return Shape{st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

inline bool give(const QString& path, uid_t uid, gid_t gid, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), uid, gid) == 0 && ::chmod(name.constData(), mode) == 0;
}

// One entry of a POSIX ACL as setfacl writes it: tag (1 owner, 2 named user, 4 owning group,
// 8 named group, 0x10 mask, 0x20 others), rwx bits, and the uid or gid of a named entry.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id = 0xffffffffu;
};

// Sets the access ACL of `path` (`attribute`: or its default ACL) as `setfacl --set` would: the
// kernel takes the mode's bits from the owner, mask (or owning group) and others entries.
// No entries: the ACL is removed (none is no failure).
inline bool giveAcl(const QString& path, const std::vector<AclEntry>& entries,
                    const char* attribute = "system.posix_acl_access") {
    if (entries.empty())
        return ::removexattr(QFile::encodeName(path).constData(), attribute) == 0 ||
               errno == ENODATA;
    QByteArray bytes;
    const auto le = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.append(char((value >> (8 * i)) & 0xff));
    };
    le(2, 4);
    for (const AclEntry& e : entries) {
        le(e.tag, 2);
        le(e.perm, 2);
        le(e.id, 4);
    }
    return ::setxattr(QFile::encodeName(path).constData(), attribute, bytes.constData(),
                      size_t(bytes.size()), 0) == 0;
}

// Runs with other effective ids for as long as it lives (effective ids only, so root can come
// back), and where `groups` are given, those supplementary groups instead of root's.
class AsUser {
public:
    AsUser(uid_t uid, gid_t gid) { m_ok = ::setegid(gid) == 0 && ::seteuid(uid) == 0; }
    AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups) : m_groups(rootGroups()) {
        m_ok = m_groups && ::setgroups(groups.size(), groups.data()) == 0 && ::setegid(gid) == 0 &&
               ::seteuid(uid) == 0;
    }
    ~AsUser() {
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
        if (m_groups && ::setgroups(m_groups->size(), m_groups->data()) != 0) std::abort();
    }
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;
    bool ok() const { return m_ok; }

private:
    static std::optional<std::vector<gid_t>> rootGroups() {
        std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
        if (::getgroups(int(groups.size()), groups.data()) < 0) return std::nullopt;
        return groups;
    }

    bool m_ok = false;
    std::optional<std::vector<gid_t>> m_groups;
};

}  // namespace FileOwnership
