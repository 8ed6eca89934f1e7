#include "platform/PrintDevice.h"

#include "platform/QtPrintDevice.h"

namespace {
PrintDevice::Factory& factory() {
    static PrintDevice::Factory f;
    return f;
}
}  // namespace

PrintDevice::~PrintDevice() = default;

std::unique_ptr<PrintDevice> PrintDevice::create() {
    if (factory()) return factory()();
    return std::make_unique<QtPrintDevice>();
}

void PrintDevice::setFactory(Factory f) { factory() = std::move(f); }

bool PrintDevice::fillRects(const QList<QRect>& rects) {
    for (const QRect& r : rects)
        if (!fillRect(r)) return false;
    return true;
}

QString PrintDevice::failureLine(Failure cause, const QString& detail) {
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
            return QStringLiteral(
                "印刷ファイルを最後まで書き込めませんでした（ディスクの空きか "
                "ファイルの大きさの制限）。");
        case Failure::NoFolder:
            return QStringLiteral("印刷先のフォルダ「%1」がありません。").arg(detail);
        case Failure::FolderLocked:
            return QStringLiteral("印刷先のフォルダ「%1」に書き込めません。").arg(detail);
        case Failure::FileNotNamed:
            return QStringLiteral("印刷ファイルに名前を付けられませんでした（フォルダ「%1」）。")
                .arg(detail);
        case Failure::AlreadyStarted:
            return QStringLiteral("前の印刷が終わっていません。");
        case Failure::NotBegun:
            return QStringLiteral("印刷が開始されていません。");
    }
    return QStringLiteral("プリンタで エラーが発生しました。");
}

bool PrintDevice::fail(Failure cause, const QString& detail) {
    m_error = failureLine(cause, detail);
    return false;
}
