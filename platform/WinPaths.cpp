/*
 * Maps the suite's Windows-style paths onto this platform. windowsFolder takes the first set of
 * $ORV_WINDIR, $XDG_CONFIG_HOME/orvane and ~/.config/orvane. nativePath turns '\' into '/', then
 * walks the path part by part. It passes the path built so far to matchCase as the folder, so a
 * folder matched by case is searched for the parts below it.
 */
#include "platform/WinPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString WinPaths::windowsFolder() {
    const QString winDir = qEnvironmentVariable("ORV_WINDIR");
    if (!winDir.isEmpty()) return winDir;
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.isEmpty()) return config + QStringLiteral("/orvane");
    return QDir::homePath() + QStringLiteral("/.config/orvane");
}

namespace {

// The entry of `folder` named `name` regardless of case, or `name` when there is none.
QString matchCase(const QString& folder, const QString& name) {
    // Dots and empty names are never looked up.
    if (name.isEmpty() || name == u"." || name == u"..") return name;
    const QString exact = folder.isEmpty() ? name : folder + u'/' + name;
    if (QFileInfo::exists(exact)) return name;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Hidden and system entries count too; among names differing only in case, the first listed
    // wins.
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    return name;
}

}  // namespace

QString WinPaths::nativePath(const QString& path) {
    QString unix = path;
    unix.replace(u'\\', u'/');
    const bool absolute = unix.startsWith(u'/');
    const QStringList parts = unix.split(u'/');
    QString built = absolute ? QStringLiteral("/") : QString();
    bool first = true;
    for (const QString& part : parts) {
        // Doubled separators are dropped: "a//b\" becomes "a/b/".
        if (part.isEmpty()) continue;
        const QString folder = built.isEmpty() ? QString() : built;
        const QString name = matchCase(folder == u"/" ? QStringLiteral("/") : folder, part);
        if (first) {
            built = absolute ? u'/' + name : name;
            first = false;
        } else {
            built += u'/' + name;
        }
    }
    if (unix.endsWith(u'/') && !built.endsWith(u'/')) built += u'/';
    return built.isEmpty() ? unix : built;
}

QString WinPaths::join(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    // A folder already ending in either separator gets none added: "C:\X\" with "a" gives
    // "C:\X\a".
    if (folder.endsWith(u'/') || folder.endsWith(u'\\')) return folder + name;
    return folder + u'/' + name;
}
