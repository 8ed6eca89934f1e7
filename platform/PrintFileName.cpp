#include "platform/PrintFileName.h"

#include <unistd.h>

#include <QDir>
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

QString PrintFileName::publish(const QString& tempPath, const QString& dir, const QString& job) {
    const QString base = safeJob(job);
    const QByteArray from = QFile::encodeName(tempPath);
    for (int n = 1; n <= 9999; ++n) {
        const QString name = QStringLiteral("%1-%2.pdf").arg(base).arg(n, 4, 10, QChar(u'0'));
        const QString path = QDir(dir).filePath(name);
        if (::link(from.constData(), QFile::encodeName(path).constData()) == 0) {
            QFile::remove(tempPath);
            return path;
        }
        if (errno != EEXIST) return QString();
    }
    return QString();
}
