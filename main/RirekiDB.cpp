/*
 * Helpers shared by the history save and load: the text and boxes of their failures, the rollback
 * and the single commit of the live connection, the history file's name and the template path, and
 * an event pump for the wait box. A failed save or load first asks LimitStopOf which file, if any,
 * the size limit stopped. It then rolls back and lets TellLimitStop or TellLoadDiskFault show one
 * box and end its RunBoxes. When neither applies, it ends the boxes itself and shows
 * ShowTransferFault, ShowSaveFault or ShowLoadFault.
 */
#include "main/RirekiDB.h"

#include <QCoreApplication>
#include <cerrno>
#include <QFileInfo>

#include "common/FolderRefusal.h"
#include "common/HeldWrite.h"
#include "common/RunBoxes.h"
#include "platform/MsgBox.h"
#include "platform/OrvError.h"
#include "platform/SystemErrorText.h"
#include "platform/WinPaths.h"
#include "storekeep/DBCtl.h"

// Starts empty; the header says it is filled from the settings row.
QString g_RrkKakuTyo;

namespace RirekiDB {

namespace {

// Every box here breaks its lines with CR LF.
const QString CrLf = QStringLiteral("\r\n");

QString faultText(const QString& lead, int number, const QString& hint) {
    QString text = lead + QStringLiteral("　(Err=") + QString::number(number) +
                   QStringLiteral(")　　　　　　　　　　　　　") + CrLf + CrLf;
    if (!hint.isEmpty()) text += hint + CrLf + CrLf;
    return text + QStringLiteral("　　　準備 ・ 確認した後に、再度、実行して下さい。");
}

const QString kMemory =
    QStringLiteral("　　　メモリ不足です。　他のアプリケーションを終了して下さい。");
const QString kDevice = QStringLiteral("　　　デバイス（ドライブ）の準備ができていません。");
const QString kSpace = QStringLiteral("　　　空き容量が不足しています。");
const QString kProtected = QStringLiteral("　　　書き込み禁止になっています。");

// `work` names the operation in the text and the title; `historyFile` picks which kind of file the
// message says could not be written.
void showLimit(const QString& work, const QString& file, bool historyFile) {
    const QString kind =
        historyFile ? QStringLiteral("履歴ファイル") : QStringLiteral("データファイル");
    MsgBox(HeldWrite::sizeLimitLine() + CrLf + kind + QStringLiteral(" 「 ") + file +
               QStringLiteral(" 」 を 書けませんでした。") + CrLf + QStringLiteral("「 ") + work +
               QStringLiteral(" 」 に失敗しました。") + CrLf + CrLf + QStringLiteral("　") +
               HeldWrite::liftLimitFirst() + QStringLiteral("再度、実行して下さい。　　"),
           vbOKOnly | vbCritical, QStringLiteral(" ") + work + QStringLiteral(" エラー"));
}

// A disk that failed the history file's write: the system's own words for it, never a right the
// user lacks.
QString ioErrorHint(const QString& folder, int systemError) {
    // With no folder the sentence just omits where the write failed.
    const QString where = folder.isEmpty()
                              ? QString()
                              : QStringLiteral("フォルダ 「") + folder + QStringLiteral("」 の ");
    return QStringLiteral("　　　") + where +
           QStringLiteral("履歴ファイル を 書き込めませんでした（") +
           systemErrorText(systemError != 0 ? systemError : EIO) + QStringLiteral("）。");
}

}  // namespace

void RollbackQuietly(DBCtl& live) {
    try {
        live.DBRollback();
    } catch (const OrvError&) {
        // Closing the connection drops what the rollback could not.
    }
    // A write the engine gave up on in the middle of a statement leaves its journal to the next
    // read, which plays it back: read now, so the data file is whole again at once.
    if (live.CurOpen(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1")) == 0) live.CurClose();
}

// The test flag is cleared before the throw, so only this one commit fails and the next one runs
// normally; the thrown 3043 takes the same catch path as a real failure. `*number` is written only
// on failure, so `number` must point somewhere.
bool CommitLive(DBCtl& live, bool* failForTest, int* number) {
    try {
        if (failForTest && *failForTest) {
            *failForTest = false;
            throw OrvError(3043, QStringLiteral("Disk or network error."));
        }
        live.DBCommite();
        return true;
    } catch (const OrvError& e) {
        *number = e.number();
        return false;
    }
}

// Matches exactly the values StoreSettingsRow writes into the settings row (Orv, Sys and the
// all-zero size and time), so the lookup and the insert stay in step.
QString SettingsRowTail() {
    return QStringLiteral("Where DateFrom = 'Orv' And DateTo = 'Sys' ") +
           QStringLiteral("  And FileSize = '00000000' AND FileUpdate = '00000000000000'");
}

// The name is spaced out for reading ("RRK from-to . ext"), unlike FileName, which has no spaces.
QString SaveDoneText(const QString& from, const QString& to, const QString& ext) {
    return QStringLiteral("「 履歴の保存 」 が 完了しました。") + CrLf + CrLf +
           QStringLiteral("　（ 履歴ファイル ： ") + CrLf + QStringLiteral("　　 ") +
           QStringLiteral("RRK ") + from + QStringLiteral("-") + to + QStringLiteral(" . ") + ext +
           QStringLiteral(" ）　　　");
}

// These are independent ifs, and each listed number matches only one of them; any other number
// gets no hint, just the lead and the advice.
void ShowSaveFault(int number, const QString& folder, int systemError) {
    QString hint;
    if (number == 57) hint = ioErrorHint(folder, systemError);
    if (number == 7) hint = kMemory;
    if (number == 52) hint = kDevice;
    if (number == 61) hint = kSpace;
    if (number == 70 || number == 75 || number == 76) {
        hint = kProtected;
        // The folder may be one another user chose; the bare hint would not say which.
        if (!folder.isEmpty()) hint += CrLf + FolderRefusal::line(folder);
    }
    MsgBox(faultText(QStringLiteral("「 履歴の保存 」 に失敗しました。"), number, hint),
           vbOKOnly | vbCritical, QStringLiteral(" 履歴の保存 エラー"));
}

// The first branch indents every line of the engine's description: the prefix indents the first
// line, and each CR LF gains the indent for the lines after it.
void ShowTransferFault(const HistoryTransfer& transfer, bool save, const QString& folder) {
    const EngineError& err = transfer.error();
    if (err.number == EngineErr::NotAFile) {
        const QString cause = QStringLiteral("　　　") +
                              QString(err.description)
                                  .replace(QStringLiteral("\r\n"), CrLf + QStringLiteral("　　　"));
        const QString work = save ? QStringLiteral("履歴の保存") : QStringLiteral("履歴の読込");
        MsgBox(faultText(QStringLiteral("「 ") + work + QStringLiteral(" 」 に失敗しました。"),
                         err.number, cause),
               vbOKOnly | vbCritical, QStringLiteral(" ") + work + QStringLiteral(" エラー"));
    } else if (transfer.isFileError()) {
        // Save and load map the same file error numbers to different hints.
        save ? ShowSaveFault(err.number, folder, transfer.systemError())
             : ShowLoadFault(err.number);
    } else {
        transfer.reportToLive();
    }
}

// Unlike the save, 70, 75 and 76 get the device hint with no folder line, and 57 gets no hint.
void ShowLoadFault(int number) {
    QString hint;
    if (number == 7) hint = kMemory;
    if (number == 52 || number == 70 || number == 75 || number == 76) hint = kDevice;
    if (number == 61) hint = kSpace;
    MsgBox(faultText(QStringLiteral("「 履歴の読込 」 に失敗しました。"), number, hint),
           vbOKOnly | vbCritical, QStringLiteral(" 履歴の読込 エラー"));
}

// None returns before the boxes are touched, so the caller can still end them its own way.
// Otherwise the boxes end untold before the limit box appears.
bool TellLimitStop(RunBoxes& boxes, HistoryTransfer::LimitStop stop, bool save,
                   const QString& historyFile, const DBCtl& live) {
    if (stop == HistoryTransfer::LimitStop::None) return false;
    boxes.rolledBackUntold();
    const bool onHistory = stop == HistoryTransfer::LimitStop::HistoryFile;
    showLimit(save ? QStringLiteral("履歴の保存") : QStringLiteral("履歴の読込"),
              onHistory ? historyFile : live.dbName(), onHistory);
    return true;
}

// The disk error comes from the transfer's own failed step, which also names the file. Otherwise
// it comes from `liveNumber`, or, when that is 0, from the live connection's stored number, which
// names no file.
bool TellLoadDiskFault(RunBoxes& boxes, const HistoryTransfer& transfer, bool fault, int liveNumber,
                       const QString& historyFile, const DBCtl& live) {
    int sysErrno = 0;
    QString file;
    if (fault && transfer.error().number == EngineErr::DiskError) {
        sysErrno = transfer.error().sysErrno;
        file = transfer.failedFile();
    } else if ((liveNumber != 0 ? liveNumber : live.DBErrorNo().toInt()) == EngineErr::DiskError) {
        sysErrno = live.failedErrno();
    } else {
        return false;
    }
    boxes.rolledBackUntold();
    const QFileInfo history(historyFile);
    // Paths are compared both by canonical form and by absolute form. A live-side error has no
    // file, so it always names the data folder.
    const bool onHistory =
        !file.isEmpty() && (QFileInfo(file).canonicalFilePath() == history.canonicalFilePath() ||
                            QFileInfo(file).absoluteFilePath() == history.absoluteFilePath());
    const QString why =
        onHistory
            ? HeldWrite::causeLine(
                  HeldWrite::Cause::IoError, history.absolutePath(), sysErrno,
                  QStringLiteral("履歴ファイル 「") + history.fileName() + QStringLiteral("」 "))
            : HeldWrite::causeLine(HeldWrite::Cause::IoError, HeldWrite::dataFolder(live),
                                   sysErrno);
    MsgBox(why + CrLf + QStringLiteral("「 履歴の読込 」 に失敗しました。") + CrLf + CrLf +
               QStringLiteral("　") + HeldWrite::remedy(HeldWrite::Cause::IoError) +
               QStringLiteral("再度、実行して下さい。　　"),
           vbOKOnly | vbCritical, QStringLiteral(" 履歴の読込 エラー"));
    return true;
}

// The transfer's own stop wins. A live failure counts only when its number is non-zero and
// HeldWrite classifies it as the size limit; `liveNumber` 0 gives None.
HistoryTransfer::LimitStop LimitStopOf(const HistoryTransfer& transfer, const DBCtl& live,
                                       int liveNumber) {
    if (transfer.limitStop() != HistoryTransfer::LimitStop::None) return transfer.limitStop();
    if (liveNumber != 0 && HeldWrite::causeOf(live, liveNumber) == HeldWrite::Cause::SizeLimit)
        return HistoryTransfer::LimitStop::DataFile;
    return HistoryTransfer::LimitStop::None;
}

// The unspaced name is also what ClearInterrupted compares against the files a broken save left
// behind.
QString FileName(const QString& from, const QString& to, const QString& ext) {
    return QStringLiteral("RRK") + from + u'-' + to + u'.' + ext;
}

// The path is joined with backslashes and then turned into the platform's form.
QString TemplatePath(const QString& orvPath) {
    return WinPaths::nativePath(orvPath + QStringLiteral("\\db\\orvorg.mdb"));
}

// User input is held back, so clicks made during the work are not handled mid-transfer.
void Pump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace RirekiDB
