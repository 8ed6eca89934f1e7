/*
 * Makes print devices through a replaceable factory, with QtPrintDevice as the default. It fills
 * lists of rectangles one at a time. Each failure cause, with an optional folder name and system
 * error, becomes one Japanese line that fail() stores as the device's error text, returning false
 * so callers can return that result directly.
 */
#include "platform/PrintDevice.h"

#include <cerrno>

#include "platform/FileSizeLimit.h"

#include "platform/QtPrintDevice.h"

namespace {
PrintDevice::Factory& factory() {
    static PrintDevice::Factory f;
    return f;
}
}  // namespace

PrintDevice::~PrintDevice() = default;

std::unique_ptr<PrintDevice> PrintDevice::create() {
    // A factory that is set replaces the default entirely. An empty one, which setFactory can also
    // restore, falls back to QtPrintDevice.
    if (factory()) return factory()();
    return std::make_unique<QtPrintDevice>();
}

void PrintDevice::setFactory(Factory f) { factory() = std::move(f); }

bool PrintDevice::fillRects(const QList<QRect>& rects) {
    // Stops at the first rectangle fillRect refuses, and the rectangles after it are not filled.
    for (const QRect& r : rects)
        if (!fillRect(r)) return false;
    return true;
}

namespace {

// What kept the print folder from taking a file whole, as a sentence after the line that names
// it.
QString folderCause(const PrintDevice::FolderCause& why) {
    // Text about a link, when there is any, takes the place of the error number.
    if (!why.link.isEmpty()) return why.link;
    switch (why.error) {
        case 0:
            // No error: withCause then returns the line alone.
            return QString();
        case ENOSPC:
            return QStringLiteral("ディスクの空き容量が不足しています。");
        case EFBIG:
            return QStringLiteral(
                       "このプログラムが書けるファイルの大きさの制限 「%1」 "
                       "（「ulimit -f」） に達しました。")
                .arg(FileSizeLimit::kilobytes(FileSizeLimit::bytes(), false));
        case EDQUOT:
            return QStringLiteral("ディスクの使用量の制限（クォータ）を超えています。");
        case EROFS:
            return QStringLiteral("フォルダのあるドライブが読み取り専用です。");
        case EACCES:
        case EPERM:
            return QStringLiteral("このユーザーには、そのフォルダに書き込む権限がありません。");
        default:
            // Any other error is shown by its number alone, for example "（エラー番号 5）" for 5.
            return QStringLiteral("（エラー番号 %1）").arg(why.error);
    }
}

QString withCause(const QString& line, const PrintDevice::FolderCause& why) {
    const QString cause = folderCause(why);
    // A cause follows the line after a single space.
    return cause.isEmpty() ? line : line + u' ' + cause;
}

}  // namespace

QString PrintDevice::failureLine(Failure cause, const QString& detail, const FolderCause& why) {
    switch (cause) {
        case Failure::NoPrinter:
            return QStringLiteral(
                "使用できるプリンタがありません（プリンタが設定されていません）。");
        case Failure::NotStarted:
            return QStringLiteral("プリンタが印刷を開始できませんでした。");
        case Failure::NoNewPage:
            return QStringLiteral("プリンタが次のページを開始できませんでした。");
        case Failure::DeviceError:
            return QStringLiteral("印刷中に プリンタが エラーを返しました。");
        case Failure::NotFinished:
            return QStringLiteral("プリンタが印刷を終了できませんでした。");
        case Failure::FileCut:
            // Without a system error, the line itself names the two likely causes, free space and
            // the size limit.
            if (why.error != 0)
                return withCause(QStringLiteral("印刷ファイルを最後まで書き込めませんでした。"),
                                 why);
            return QStringLiteral(
                "印刷ファイルを最後まで書き込めませんでした（ディスクの空きか "
                "ファイルの大きさの制限）。");
        case Failure::NoFolder:
            return QStringLiteral("印刷先のフォルダ「%1」がありません。").arg(detail);
        case Failure::FolderLocked:
            return withCause(QStringLiteral("印刷先のフォルダ「%1」に書き込めません。").arg(detail),
                             why);
        case Failure::FileNotNamed:
            return withCause(
                QStringLiteral("印刷ファイルに名前を付けられませんでした（フォルダ「%1」）。")
                    .arg(detail),
                why);
        case Failure::AlreadyStarted:
            return QStringLiteral("前の印刷が終わっていません。");
        case Failure::NotBegun:
            return QStringLiteral("印刷が開始されていません。");
    }
    // Reached only when cause holds a value outside the enumerators listed above.
    return QStringLiteral("プリンタで エラーが発生しました。");
}

bool PrintDevice::fail(Failure cause, const QString& detail, const FolderCause& why) {
    // Overwrites any earlier line, so only the latest failure is kept.
    m_error = failureLine(cause, detail, why);
    return false;
}
