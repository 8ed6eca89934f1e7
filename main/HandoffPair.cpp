#include "main/HandoffPair.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/AccessRight.h"
#include "platform/KeptFileReplace.h"
#include "platform/SystemErrorText.h"

namespace {

// Absent only where there is no file: any other failure is told in `why`, never taken as absence.
std::optional<QByteArray> bytesOf(const QString& path, QString* why) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    QByteArray bytes;
    if (fd >= 0) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = errno;
            break;
        }
        ::close(fd);
        if (!error) return bytes;
    }
    if (error != ENOENT && why && why->isEmpty()) {
        // A right this user lacks is named with the file's owner, group and mode.
        if (error == EACCES) *why = AccessRight::toRead(path);
        if (why->isEmpty())
            *why = QStringLiteral("「%1」 を 読めません（%2）。").arg(path, systemErrorText(error));
    }
    return std::nullopt;
}

// The file as `content` says: written whole, or removed where it was absent.
bool restore(const QString& path, const std::optional<QByteArray>& content, QString* why) {
    if (content) {
        KeptFileReplace::Failure failure;
        if (KeptFileReplace::write(path, *content, &failure)) return true;
        if (why) *why = failure.text();
        return false;
    }
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) return true;
    if (why)
        *why =
            QStringLiteral("「%1」 を 削除 できません（%2）。").arg(path, systemErrorText(errno));
    return false;
}

}  // namespace

HandoffPair HandoffPair::read(const QString& linesPath, const QString& iniPath, QString* why) {
    auto lines = bytesOf(linesPath, why);
    return {std::move(lines), bytesOf(iniPath, why)};
}

bool HandoffPair::putBack(const QString& linesPath, const QString& iniPath,
                          const HandoffPair& earlier, const HandoffPair* written, QString* why) {
    const HandoffPair now = read(linesPath, iniPath);
    if (written && now != *written) return false;
    if (now == earlier) return true;
    // A kill at any step leaves the earlier pair, no lines, or this hand-off's pair.
    if (now.lines != earlier.lines && !restore(linesPath, QByteArray(), why)) return false;
    if (now.customer != earlier.customer && !restore(iniPath, earlier.customer, why)) return false;
    return restore(linesPath, earlier.lines, why);
}
