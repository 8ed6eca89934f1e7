#include "platform/InstalledFonts.h"

#include <QFile>
#include <QFileInfo>

#include "platform/WinPaths.h"

bool InstalledFonts::use(const QString& orvPath) {
    if (!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) return false;
    if (orvPath.isEmpty()) return false;
    const QString conf = WinPaths::nativePath(orvPath + QStringLiteral("/Ini/fonts.conf"));
    if (!QFileInfo::exists(conf)) return false;
    return qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
}
