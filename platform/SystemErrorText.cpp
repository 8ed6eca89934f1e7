/*
 * Turns a system error number into a short Japanese cause by searching a fixed table of common
 * error numbers in order. Any number not in the table falls back to a generic phrase that carries
 * the number itself.
 */
#include "platform/SystemErrorText.h"

#include <cerrno>
#include <utility>

QString systemErrorText(int error) {
    static const std::pair<int, const char*> kTexts[] = {
        {EACCES, "権限がありません"},
        {EPERM, "許可されていない操作です"},
        {ENOENT, "ありません"},
        {ENOTDIR, "途中の名前がフォルダではありません"},
        {EISDIR, "フォルダです"},
        {EEXIST, "同じ名前のものがあります"},
        {EROFS, "読み取り専用のファイルシステムです"},
        {ENOSPC, "ディスクに空きがありません"},
        {EDQUOT, "ディスクの使用量が上限に達しています"},
        {ELOOP, "リンクが循環しています"},
        {ENAMETOOLONG, "名前が長すぎます"},
        {EBUSY, "他のプログラムが使用中です"},
        {ENOTTY, "シリアル通信の設定ができない装置です"},
        {ENXIO, "装置がつながっていません"},
        {ENODEV, "装置がありません"},
        {EIO, "装置の読み書きに失敗しました"},
        {EINVAL, "設定が受け付けられません"},
        {EAGAIN, "一時的に使えません"},
        {EMFILE, "開いているファイルが多すぎます"},
        {ENFILE, "システム全体で開いているファイルが多すぎます"},
        {ENOMEM, "メモリが足りません"},
        {EINTR, "中断されました"},
    };
    for (const auto& [number, text] : kTexts)
        if (number == error) return QString::fromUtf8(text);
    // An error the table does not list, such as ESRCH, gives the generic text followed by its
    // number.
    return QStringLiteral("システムエラー、エラー番号 %1").arg(error);
}
