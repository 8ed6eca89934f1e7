#include "main/HandoffPair.h"

#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/KeptFileReplace.h"
#include "platform/SystemErrorText.h"

namespace {

std::optional<QByteArray> bytesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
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

HandoffPair HandoffPair::read(const QString& linesPath, const QString& iniPath) {
    return {bytesOf(linesPath), bytesOf(iniPath)};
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
