/*
 * Builds the indented Japanese lines a file-error box shows when a file cannot be made in a
 * folder. line prefers AccessRight's reason and falls back to naming the folder. stickyEntry uses
 * stat and lstat to check whether a sticky bit and another user's entry block the name.
 */
#include "common/FolderRefusal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "platform/AccessRight.h"
#include "platform/FilePlace.h"

namespace FolderRefusal {

QString line(const QString& folder) {
    const QString indent = QStringLiteral("　　　");
    const QString why = AccessRight::toCreateIn(folder);
    if (!why.isEmpty()) return indent + why;
    return indent + QStringLiteral("フォルダ 「%1」 に 書き込めませんでした。").arg(folder);
}

QString stickyEntry(const QString& target) {
    const QString folder = QFileInfo(target).absolutePath();
    struct stat dir {
    }, entry{};
    // lstat, not stat, so a link at the name is judged by the link's own owner; either call
    // failing, as with no entry there, gives empty.
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0 ||
        ::lstat(QFile::encodeName(target).constData(), &entry) != 0)
        return {};
    // Only the entry's owner, the folder's owner or root may replace a name there.
    const uid_t me = ::geteuid();
    // Also empty where the folder cannot be written at all, leaving that case to line.
    if (!(dir.st_mode & S_ISVTX) || me == 0 || me == entry.st_uid || me == dir.st_uid ||
        !AccessRight::toCreateIn(folder).isEmpty())
        return {};
    const QString kind =
        S_ISREG(entry.st_mode) ? QStringLiteral("ファイル") : FilePlace::kindName(entry.st_mode);
    const QString owner = AccessRight::userName(entry.st_uid);
    const QString folderOwner = AccessRight::userName(dir.st_uid);
    QString who = QStringLiteral("「%1」").arg(owner);
    if (folderOwner != owner) who += QStringLiteral(" か フォルダの持ち主 「%1」").arg(folderOwner);
    const QString indent = QStringLiteral("　　　");
    return indent +
           QStringLiteral(
               "フォルダ 「%1」 には 書き込めますが、スティッキー ビット が 付いている"
               "ため、\r\n")
               .arg(folder) +
           indent +
           QStringLiteral("ユーザー 「%1」 の %2 「%3」 は 置き換えられません。\r\n")
               .arg(owner, kind, target) +
           indent +
           QStringLiteral(
               "別の名前で 保存して下さい（置き換えられるのは %1 か 管理者（root） "
               "だけです）。")
               .arg(who);
}

}  // namespace FolderRefusal
