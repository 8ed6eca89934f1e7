#pragma once

// Writes of one file that fail with EIO, as a failing disk's do: the engine's own write call
// replaced in this process while the object lives. Reads and every other file stay as they are.
#include <sqlite3.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <cstdio>

class FailingWrites {
public:
    explicit FailingWrites(const QString& path)
        : FailingWrites(QFileInfo(path).canonicalFilePath().toLocal8Bit(), QByteArray()) {}
    // With a `part`: the writes of every file whose path holds it (one made under a temporary
    // name) fail from the start.
    FailingWrites(const QByteArray& path, const QByteArray& part) {
        s_path = path;
        s_part = part;
        s_allowed = part.isEmpty() ? -1 : 0;
        s_failed = 0;
        sqlite3_initialize();
        m_unix = sqlite3_vfs_find("unix");
        s_real = reinterpret_cast<Pwrite>(m_unix->xGetSystemCall(m_unix, "pwrite64"));
        m_unix->xSetSystemCall(m_unix, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(write));
    }
    ~FailingWrites() {
        m_unix->xSetSystemCall(m_unix, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(s_real));
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    // The file's writes fail from now on, once `passing` more of them went through.
    void fail(int passing = 0) { s_allowed = passing; }
    // The file takes writes again.
    void heal() { s_allowed = -1; }
    // How many writes failed so far.
    int failed() const { return s_failed; }

private:
    using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);

    static bool isTheFile(int fd) {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n <= 0) return false;
        const QByteArray name(target, int(n));
        return s_part.isEmpty() ? name == s_path : name.contains(s_part);
    }
    static ssize_t write(int fd, const void* buf, size_t count, off_t offset) {
        if (s_allowed >= 0 && isTheFile(fd)) {
            if (s_allowed == 0) {
                ++s_failed;
                errno = EIO;
                return -1;
            }
            --s_allowed;
        }
        return s_real(fd, buf, count, offset);
    }

    sqlite3_vfs* m_unix = nullptr;
    static inline Pwrite s_real = nullptr;
    static inline QByteArray s_path;
    static inline QByteArray s_part;
    static inline int s_allowed = -1;
    static inline int s_failed = 0;
};
