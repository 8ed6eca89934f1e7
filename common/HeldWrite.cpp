#include "common/HeldWrite.h"

#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include "platform/FilePlace.h"
#include "platform/FileSizeLimit.h"
#include "platform/MsgBox.h"
#include "storekeep/DBCtl.h"
#include "storekeep/EngineError.h"

namespace HeldWrite {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The engine names a write that the limit stopped as one that found no room. With a limit in
// force, a disk that still has room tells the limit.
bool limitStopped(const DBCtl& db) {
    if (FileSizeLimit::bytes() < 0) return false;
    constexpr qint64 someRoom = 1024 * 1024;
    const QString folder = QFileInfo(FilePlace::target(db.dbName())).absolutePath();
    return QStorageInfo(folder).bytesAvailable() >= someRoom;
}

QString limitKilobytes() {
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(FileSizeLimit::bytes() / 1024) +
           QStringLiteral(" KB");
}

}  // namespace

Cause causeOf(const DBCtl& db, int number) {
    if (number == EngineErr::Locked) return Cause::InUse;
    if (number == EngineErr::DiskFull && limitStopped(db)) return Cause::SizeLimit;
    return Cause::None;
}

Cause lastCause(const DBCtl& db) { return causeOf(db, db.DBErrorNo().toInt()); }

QString inUseLine() { return QStringLiteral("他のプログラムが データを使用中のため、"); }

QString pressAgain(const QString& button) {
    return QStringLiteral("再度 「") + button + QStringLiteral("」 を押して下さい。");
}

void tell(Cause cause, const QString& subject, const QString& work, const QString& again) {
    const QString notDone = QStringLiteral("「 ") + subject + QStringLiteral(" 」 の") + work +
                            QStringLiteral("ができませんでした。");
    const QString title = work + QStringLiteral("エラー");
    if (cause == Cause::InUse) {
        MsgBox(inUseLine() + CrLf + notDone + CrLf + CrLf + QStringLiteral("　しばらくしてから、") +
                   again + QStringLiteral("　　"),
               vbExclamation | vbOKOnly, title);
    } else if (cause == Cause::SizeLimit) {
        MsgBox(QStringLiteral("ファイルサイズの制限のため、") + CrLf + notDone + CrLf + CrLf +
                   QStringLiteral("このプログラムが書けるファイルの大きさは ") + limitKilobytes() +
                   QStringLiteral(" までに制限されています（ulimit -f）。") + CrLf + CrLf +
                   QStringLiteral("　制限を解除するか広げてから、") + again +
                   QStringLiteral("　　"),
               vbCritical | vbOKOnly, title);
    }
}

}  // namespace HeldWrite
