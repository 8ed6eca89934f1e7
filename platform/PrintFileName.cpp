/*
 * Turns a job name into a safe file-name base, then moves a finished printout into the target
 * folder under the first free "<base>-NNNN.pdf", never replacing anything already there.
 */
#include "platform/PrintFileName.h"

#include <QFile>
#include <cerrno>

#include "platform/NoReplaceRename.h"

QString PrintFileName::safeJob(const QString& job) {
    QString safe;
    for (const QChar c : job) {
        const bool bad = c == u'/' || c == u'\\' || c.unicode() < 0x20 || c == u':';
        safe += bad ? QChar(u'_') : c;
    }
    while (safe.startsWith(u'.')) safe.remove(0, 1);
    // A name of only dots, such as "..", ends up empty here and becomes "print".
    return safe.isEmpty() ? QStringLiteral("print") : safe;
}

QString PrintFileName::publish(int fromDir, const char* name, int toDir, const QString& job,
                               int* error) {
    const QString base = safeJob(job);
    int err = EEXIST;
    // Only EEXIST tries the next number (n=3 gives "job-0003.pdf"); any other error stops at once.
    for (int n = 1; n <= 9999 && err == EEXIST; ++n) {
        const QString final = QStringLiteral("%1-%2.pdf").arg(base).arg(n, 4, 10, QChar(u'0'));
        err = NoReplaceRename::move(fromDir, name, toDir, QFile::encodeName(final).constData());
        if (err == 0) return final;
    }
    // When all 9999 names are taken, this reports EEXIST.
    if (error) *error = err;
    return QString();
}
