#include "platform/InstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include "platform/FilePlace.h"
#include "platform/WinPaths.h"

QString InstalledFonts::confPath(const QString& orvPath) {
    return WinPaths::nativePath(orvPath + QStringLiteral("/exe/fonts.conf"));
}

bool InstalledFonts::use(const QString& orvPath) {
    if (!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) return false;
    if (orvPath.isEmpty()) return false;
    // Fontconfig would open the file again by its name: it gets the bytes of the very file the
    // walk checked instead. A FIFO, a folder or a link not to be followed is never read.
    const FilePlace::Place place = FilePlace::resolve(confPath(orvPath));
    const std::optional<QByteArray> bytes = FilePlace::readPlace(place);
    if (!bytes) return false;
    FcConfig* config = FcConfigCreate();
    if (!config) return false;
    const bool loaded = FcConfigParseAndLoadFromMemory(
                            config, reinterpret_cast<const FcChar8*>(bytes->constData()), FcTrue) &&
                        FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // the current configuration holds its own reference
    return loaded;
}
