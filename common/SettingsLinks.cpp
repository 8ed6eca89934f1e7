/*
 * Builds native paths for an installation's settings files, asks FilePlace for the refusal line of
 * each one behind a link not to be followed, and shows every such line together in one exclamation
 * box; tellAtStart adds fonts.conf to the names first.
 */
#include "common/SettingsLinks.h"

#include "platform/FilePlace.h"
#include "platform/MsgBox.h"
#include "platform/WinPaths.h"

namespace SettingsLinks {

QStringList inInstallation(const QString& orvPath, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names)
        paths << WinPaths::nativePath(orvPath + QLatin1Char('\\') + name);
    return paths;
}

QStringList refusals(const QStringList& paths) {
    QStringList lines;
    for (const QString& path : paths)
        if (const QString line = FilePlace::refusedLink(path); !line.isEmpty()) lines << line;
    return lines;
}

bool tell(const QStringList& paths) {
    const QStringList lines = refusals(paths);
    if (lines.isEmpty()) return false;
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(QStringLiteral("設定ファイル を 読み込みませんでした（無いもの として 続けます）。") +
               crlf + crlf + lines.join(crlf + crlf),
           vbOKOnly | vbExclamation, QStringLiteral(" 設定ファイルの読み込み"));
    return true;
}

bool tellAtStart(const QString& orvPath, QStringList names) {
    // exe\\fonts.conf is checked only when FONTCONFIG_FILE is unset or empty; `names` is taken by
    // value, so the caller's list is left as it was.
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) names << QStringLiteral("exe\\fonts.conf");
    return tell(inInstallation(orvPath, names));
}

}  // namespace SettingsLinks
