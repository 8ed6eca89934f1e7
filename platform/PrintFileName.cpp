#include "platform/PrintFileName.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

QString PrintFileName::safeJob(const QString& job) {
    QString safe;
    for (const QChar c : job) {
        const bool bad = c == u'/' || c == u'\\' || c.unicode() < 0x20 || c == u':';
        safe += bad ? QChar(u'_') : c;
    }
    while (safe.startsWith(u'.')) safe.remove(0, 1);
    return safe.isEmpty() ? QStringLiteral("print") : safe;
}

namespace {

// Moves `from` to `to` only when nothing stands at `to`; a file system without that kind of rename
// gets a hard link, which never replaces either, and the old name removed.
bool moveWithoutReplacing(int fromDir, const char* from, int toDir, const char* to) {
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::linkat(fromDir, from, toDir, to, 0) != 0) return false;
    ::unlinkat(fromDir, from, 0);
    return true;
}

}  // namespace

QString PrintFileName::publish(int fromDir, const char* name, int toDir, const QString& job) {
    const QString base = safeJob(job);
    for (int n = 1; n <= 9999; ++n) {
        const QString final = QStringLiteral("%1-%2.pdf").arg(base).arg(n, 4, 10, QChar(u'0'));
        if (moveWithoutReplacing(fromDir, name, toDir, QFile::encodeName(final).constData()))
            return final;
        if (errno != EEXIST) return QString();
    }
    return QString();
}
