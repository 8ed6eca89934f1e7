#include "platform/InstalledFonts.h"

#include <QFile>

#include "platform/FilePlace.h"
#include "platform/WinPaths.h"

bool InstalledFonts::use(const QString& orvPath) {
    if (!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) return false;
    if (orvPath.isEmpty()) return false;
    const QString conf = WinPaths::nativePath(orvPath + QStringLiteral("/Ini/fonts.conf"));
    // Fontconfig opens the file itself and would wait for good on a FIFO, or read the
    // configurations of a folder: only a regular file is handed over.
    if (FilePlace::kindOf(conf) != FilePlace::Kind::Regular) return false;
    return qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
}
