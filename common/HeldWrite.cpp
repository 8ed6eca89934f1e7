#include "common/HeldWrite.h"

#include <QFileInfo>
#include <cerrno>

#include "platform/FilePlace.h"
#include "platform/FileSizeLimit.h"
#include "platform/MsgBox.h"
#include "platform/SystemErrorText.h"
#include "storekeep/DBCtl.h"
#include "storekeep/EngineError.h"
#include "storekeep/WriteTurn.h"

namespace HeldWrite {

namespace {

const QString CrLf = QStringLiteral("\r\n");

}  // namespace

Cause causeOf(const DBCtl& db, int number) {
    if (number == EngineErr::Locked) return Cause::InUse;
    // The engine reports a write that the limit stopped as a full disk; the store knows from
    // the failed write itself whether the limit stopped it.
    if (number == EngineErr::DiskFull)
        return db.sizeLimitStopsGrowth() ? Cause::SizeLimit : Cause::DiskFull;
    if (number == EngineErr::DiskError) return Cause::IoError;
    return Cause::None;
}

Cause lastCause(const DBCtl& db) { return causeOf(db, db.DBErrorNo().toInt()); }

bool takeTurn(DBCtl& db, Cause* cause) {
    const EngineError err = WriteTurn::take(db);
    *cause = err.isSet() ? causeOf(db, err.number) : Cause::None;
    if (!err.isSet()) return true;
    if (*cause == Cause::None) db.reportError(err);
    return false;
}

QString inUseLine() { return QStringLiteral("他のプログラムが データを使用中のため、"); }

QString sizeLimitLine() {
    return QStringLiteral("このプログラムが書けるファイルの大きさが ") +
           FileSizeLimit::kilobytes(FileSizeLimit::bytes(), false) +
           QStringLiteral(" までに 制限されているため（ulimit -f）、");
}

QString liftLimitFirst() { return QStringLiteral("制限を 解除するか広げてから、"); }

QString diskFullLine(const QString& folder) {
    return QStringLiteral("フォルダ 「") + folder +
           QStringLiteral("」 の ディスクの空き容量が 不足しているため、");
}

QString ioErrorLine(const QString& folder, int systemError) {
    return QStringLiteral("フォルダ 「") + folder +
           QStringLiteral("」 の データファイルを 読み書きできなかったため（") +
           systemErrorText(systemError != 0 ? systemError : EIO) + QStringLiteral("）、");
}

QString dataFolder(const DBCtl& db) {
    return QFileInfo(FilePlace::target(db.dbName())).absolutePath();
}

QString pressAgain(const QString& button) {
    return QStringLiteral("再度 「") + button + QStringLiteral("」 を押して下さい。");
}

void tell(Cause cause, const QString& subject, const QString& work, const QString& again,
          const QString& folder, int systemError) {
    const QString notDone = QStringLiteral("「 ") + subject + QStringLiteral(" 」 の") + work +
                            QStringLiteral("ができませんでした。");
    const QString title = work + QStringLiteral("エラー");
    if (cause == Cause::InUse) {
        MsgBox(inUseLine() + CrLf + notDone + CrLf + CrLf + QStringLiteral("　しばらくしてから、") +
                   again + QStringLiteral("　　"),
               vbExclamation | vbOKOnly, title);
    } else if (cause == Cause::SizeLimit) {
        MsgBox(sizeLimitLine() + CrLf + notDone + CrLf + CrLf + QStringLiteral("　") +
                   liftLimitFirst() + again + QStringLiteral("　　"),
               vbCritical | vbOKOnly, title);
    } else if (cause == Cause::DiskFull) {
        MsgBox(diskFullLine(folder) + CrLf + notDone + CrLf + CrLf +
                   QStringLiteral("　空き容量を 増やしてから、") + again + QStringLiteral("　　"),
               vbCritical | vbOKOnly, title);
    } else if (cause == Cause::IoError) {
        MsgBox(ioErrorLine(folder, systemError) + CrLf + notDone + CrLf + CrLf +
                   QStringLiteral("　ディスクや 装置を 確かめてから、") + again +
                   QStringLiteral("　　"),
               vbCritical | vbOKOnly, title);
    }
}

}  // namespace HeldWrite
