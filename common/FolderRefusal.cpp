#include "common/FolderRefusal.h"

#include "platform/AccessRight.h"

namespace FolderRefusal {

QString line(const QString& folder) {
    const QString indent = QStringLiteral("　　　");
    const QString why = AccessRight::toCreateIn(folder);
    if (!why.isEmpty()) return indent + why;
    return indent + QStringLiteral("フォルダ 「%1」 に 書き込めませんでした。").arg(folder);
}

}  // namespace FolderRefusal
