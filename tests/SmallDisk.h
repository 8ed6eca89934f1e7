#pragma once

// A small disk for the tests of a full one: a tmpfs mounted on a folder, holding the files the
// folder held. Only root may mount: ok() is false elsewhere, and why() says why.
#include <fcntl.h>
#include <sys/mount.h>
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

    // Takes every free byte of the disk.
    void fill() {
        const int fd = ::open(QFile::encodeName(filler()).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        static const char zeros[65536] = {};
        for (size_t size : {sizeof zeros, size_t(4096), size_t(512), size_t(1)})
            while (::write(fd, zeros, size) == ssize_t(size)) {
            }
        ::close(fd);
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
