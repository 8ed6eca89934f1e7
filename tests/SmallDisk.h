#pragma once

// A small disk for the tests of a full one: a tmpfs mounted on a folder, holding the files the
// folder held. Only root may mount: ok() is false elsewhere, and why() says why.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes) : m_folder(folder) {
        const QDir from(folder);
        const QStringList names = from.entryList(QDir::Files | QDir::Hidden);
        for (const QString& n : names) QFile::copy(from.filePath(n), m_kept.filePath(n));
        const QByteArray options = "size=" + QByteArray::number(bytes);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            m_why = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
        for (const QString& n : names) {
            QFile::copy(m_kept.filePath(n), from.filePath(n));
            QFile::setPermissions(from.filePath(n), QFile(m_kept.filePath(n)).permissions());
        }
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_mounted; }
    QString why() const { return m_why; }

    // Takes every free byte of the disk but `leave`.
    void fill(off_t leave = 0) {
        const int fd = ::open(QFile::encodeName(filler()).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        static const char zeros[65536] = {};
        for (size_t size : {sizeof zeros, size_t(4096), size_t(512), size_t(1)})
            while (::write(fd, zeros, size) == ssize_t(size)) {
            }
        const off_t size = ::lseek(fd, 0, SEEK_END);
        if (leave > 0 && ::ftruncate(fd, size > leave ? size - leave : 0) != 0)
            m_why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
    }
    // The bytes free on the disk now.
    qint64 freeBytes() const {
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(m_folder).constData(), &st) != 0) return -1;
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    }
    // Gives the room back.
    void empty() { QFile::remove(filler()); }

private:
    QString filler() const { return m_folder + QStringLiteral("/filler"); }

    QString m_folder;
    QTemporaryDir m_kept;
    bool m_mounted = false;
    QString m_why;
};
