/*
 * Resolves where a database path really lies, following links, and whether the file may be
 * written.
 */
#include "storekeep/DbFilePlace.h"

#include <QFileInfo>

namespace DbFilePlace {

QString target(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString canonical = info.canonicalFilePath();
    // A broken link chain has no canonical path, so the link's own target text is returned.
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

bool mayWrite(const QString& path) {
    const QFileInfo info(path);
    // Needs both this process's write access and the owner's write bit.
    return info.exists() && info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
}

}  // namespace DbFilePlace
