/*
 * Classifies why a data-file write stored nothing and builds the message box that says so. causeOf
 * maps an engine error number to a Cause. For a full-disk report it defers to causeOfSystemError,
 * using the store's recorded errno and size-limit flag. takeTurn applies the same mapping to the
 * write turn. causeLine and remedy turn a Cause into a box's opening words and its advice, and
 * tell puts them together with the subject and the work into one box.
 */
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
    if (number == EngineErr::DiskError) return Cause::IoError;
    // Any engine error other than these three is no such cause and is left to the caller.
    if (number != EngineErr::DiskFull) return Cause::None;
    // The engine reports a write that the limit stopped as a full disk; the store knows from
    // the failed write itself whether the limit stopped it, and what the system answered.
    const Cause cause = causeOfSystemError(db.failedErrno(), db.sizeLimitStopsGrowth());
    // A full-disk report whose errno names nothing more specific, or names EIO, is still shown as
    // a full disk. ENOSPC, EDQUOT, EFBIG or the size limit make it precise.
    return cause == Cause::None || cause == Cause::IoError ? Cause::DiskFull : cause;
}

Cause lastCause(const DBCtl& db) { return causeOf(db, db.DBErrorNo().toInt()); }

Cause causeOfSystemError(int sysErrno, bool sizeLimited) {
    // The size limit wins over any errno because it is checked first.
    if (sizeLimited) return Cause::SizeLimit;
    switch (sysErrno) {
        case ENOSPC:
            return Cause::DiskFull;
        case EDQUOT:
            return Cause::Quota;
        case EFBIG:
            return Cause::FileTooBig;
        case EIO:
        case EngineError::ShortRead:
            return Cause::IoError;
        default:
            return Cause::None;
    }
}

bool takeTurn(DBCtl& db, Cause* cause) {
    const EngineError err = WriteTurn::take(db);
    *cause = err.isSet() ? causeOf(db, err.number) : Cause::None;
    if (!err.isSet()) return true;
    // With no cause of this kind the store's own box reports the error, and the caller learns this
    // from None.
    if (*cause == Cause::None) db.reportError(err);
    return false;
}

QString inUseLine() { return QStringLiteral("他のプログラムが データを使用中のため、"); }

// The size is fetched from FileSizeLimit each time the line is built.
QString sizeLimitLine() {
    return QStringLiteral("このプログラムが書けるファイルの大きさが ") +
           FileSizeLimit::kilobytes(FileSizeLimit::bytes(), false) +
           QStringLiteral(" までに 制限されているため（ulimit -f）、");
}

QString liftLimitFirst() { return QStringLiteral("制限を 解除するか広げてから、"); }

QString causeLine(Cause cause, const QString& folder, int systemError, const QString& file) {
    // With no file named, the words speak of the data file; with no folder, the folder phrase is
    // left out.
    const QString what = file.isEmpty() ? QStringLiteral("データファイル") : file;
    const QString where = folder.isEmpty()
                              ? QString()
                              : QStringLiteral("フォルダ 「") + folder + QStringLiteral("」 の ");
    switch (cause) {
        case Cause::SizeLimit:
            return sizeLimitLine();
        case Cause::DiskFull:
            return where + QStringLiteral("ディスクの空き容量が 不足しているため、");
        case Cause::Quota:
            return where + QStringLiteral(
                               "ディスクの使用量が このユーザーの上限（クォータ）に "
                               "達しているため、");
        case Cause::FileTooBig:
            return what + QStringLiteral(
                              "が ファイルシステムの扱える大きさの上限に "
                              "達しているため、");
        case Cause::IoError:
            // The system calls a read that came back short no error: it is named as what it is.
            if (systemError == EngineError::ShortRead)
                return where + what +
                       QStringLiteral(
                           "を 読み込めなかったため（ディスクから 途中までしか "
                           "読めませんでした）、");
            // An I/O error with no system error known is described as EIO.
            return where + what + QStringLiteral("を 読み書きできなかったため（") +
                   systemErrorText(systemError != 0 ? systemError : EIO) + QStringLiteral("）、");
        case Cause::InUse:
            return inUseLine();
        case Cause::None:
            break;
    }
    return QString();
}

QString remedy(Cause cause) {
    switch (cause) {
        case Cause::SizeLimit:
            return liftLimitFirst();
        case Cause::DiskFull:
            return QStringLiteral("空き容量を 増やしてから、");
        case Cause::Quota:
            return QStringLiteral("不要なファイルを 削除するか 上限を 広げてから、");
        case Cause::FileTooBig:
            return QStringLiteral("ディスクを 確認してから、");
        case Cause::IoError:
            return QStringLiteral("ディスクや 装置を 確かめてから、");
        case Cause::InUse:
            return QStringLiteral("しばらくしてから、");
        case Cause::None:
            break;
    }
    return QString();
}

QString dataFolder(const DBCtl& db) {
    return QFileInfo(FilePlace::target(db.dbName())).absolutePath();
}

QString pressAgain(const QString& button) {
    return QStringLiteral("再度 「") + button + QStringLiteral("」 を押して下さい。");
}

void tell(Cause cause, const QString& subject, const QString& work, const QString& again,
          const QString& folder, int systemError) {
    if (cause == Cause::None) return;
    // The box reads: the cause line, the line saying the work was not done, a blank line, then the
    // remedy and what to press again. InUse gets a warning icon; every other cause gets a critical
    // one.
    const QString notDone = QStringLiteral("「 ") + subject + QStringLiteral(" 」 の") + work +
                            QStringLiteral("ができませんでした。");
    // Another program's hold passes by itself; the other causes need the user.
    MsgBox(causeLine(cause, folder, systemError) + CrLf + notDone + CrLf + CrLf +
               QStringLiteral("　") + remedy(cause) + again + QStringLiteral("　　"),
           (cause == Cause::InUse ? vbExclamation : vbCritical) | vbOKOnly,
           work + QStringLiteral("エラー"));
}

}  // namespace HeldWrite
