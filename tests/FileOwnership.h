#pragma once

// Owners, groups and modes of files for the tests that act as root for another user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cstdlib>
#include <optional>
#include <ostream>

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

// Runs with other effective ids for as long as it lives (effective ids only, so root can come
// back).
class AsUser {
public:
    AsUser(uid_t uid, gid_t gid) { m_ok = ::setegid(gid) == 0 && ::seteuid(uid) == 0; }
    ~AsUser() {
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    }
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

}  // namespace FileOwnership
