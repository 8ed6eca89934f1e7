#include "main/RirekiSave.h"

#include "common/HeldWrite.h"
#include "common/RunBoxes.h"
#include "main/RirekiDB.h"
#include "main/ZaikoKuriUpdate.h"
#include "platform/Clock.h"
#include "platform/WinPaths.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/HistorySaveMark.h"
#include "storekeep/HistoryTransfer.h"
#include "storekeep/SqlText.h"
#include "storekeep/WriteTurn.h"

RirekiSave::RirekiSave(DBCtl& live, c_ListIniFileIO& listIni, Hooks hooks)
    : m_live(live), m_listIni(listIni), m_hooks(std::move(hooks)) {}

void RirekiSave::ClearInterrupted(DBCtl& live) {
    HistorySaveMark::clearLeft(live.dbName(), [&](const QString& fileName, qint64 size) {
        TBRireki& rrk = live.TblRrk_w();
        const DBResult found = rrk.SelectTB(QStringLiteral("Where FileSize = ") +
                                            SqlText::literal(QString::number(size)));
        bool known = found < 0;  // a register that cannot be read keeps the file
        for (qint32 i = 1; !known && i <= rrk.Kensu(); ++i)
            known = RirekiDB::FileName(rrk.rec_DateFrom(i), rrk.rec_DateTo(i),
                                       rrk.rec_KakuTyo(i)) == fileName;
        rrk.DataClear();
        return known;
    });
}

bool RirekiSave::StoreSettingsRow(DBCtl& live, QString* ext) {
    if (!WriteTurn::takeOrReport(live)) return false;
    RunBoxes boxes;
    TBRireki& rrk = live.TblRrk_w();
    // Another program's first save may have stored one meanwhile: its extension holds.
    const DBResult found = rrk.SelectTB(RirekiDB::SettingsRowTail());
    bool stored = found >= 1;
    if (stored) {
        *ext = rrk.rec_KakuTyo(1);
    } else if (found == 0) {
        rrk.DataClear();
        rrk.AddRecode(1);
        rrk.setRec_DateFrom(1, QStringLiteral("Orv"));
        rrk.setRec_DateTo(1, QStringLiteral("Sys"));
        rrk.setRec_KakuTyo(1, *ext);
        rrk.setRec_FileSize(1, QStringLiteral("00000000"));
        rrk.setRec_FileUpdate(1, QStringLiteral("00000000000000"));
        stored = rrk.RecodeInsert(1) == 0;
    }
    int number = 0;
    if (stored && !RirekiDB::CommitLive(live, nullptr, &number)) stored = false;
    RirekiDB::RollbackQuietly(live);  // gives the turn back; nothing is pending after a commit
    // The commit is this unit's only write of the data file that may meet the limit.
    const auto stop = number != 0 && HeldWrite::causeOf(live, number) == HeldWrite::Cause::SizeLimit
                          ? HistoryTransfer::LimitStop::DataFile
                          : HistoryTransfer::LimitStop::None;
    if (stored) {
        boxes.committed();
    } else if (!RirekiDB::TellLimitStop(boxes, stop, true, QString(), live)) {
        boxes.rolledBack();
        if (number != 0) RirekiDB::ShowSaveFault(number);
    }
    rrk.DataClear();
    return stored;
}

void RirekiSave::progress(int value) {
    m_progress = value;
    if (m_hooks.setProgress) m_hooks.setProgress(value);
}

int RirekiSave::Save(const QString& templatePath, const QString& from, const QString& to,
                     const QString& dirName, const QString& fileName, const QString& ext) {
    using Table = HistoryTransfer::Table;
    ClearInterrupted(m_live);
    HistoryTransfer transfer(m_live, m_hooks.pump);
    RunBoxes boxes;
    int commitError = 0;
    // Every failure: the live data back as it was, no history file left; then its boxes, so
    // that none waits for the user while other programs' writes wait for this one.
    const QString historyFile = WinPaths::join(dirName, fileName);
    const auto failed = [&](bool fault, int liveNumber = 0, const QString& folder = QString()) {
        const auto stop =
            RirekiDB::LimitStopOf(transfer, m_live, liveNumber != 0 ? liveNumber : commitError);
        transfer.close();
        transfer.removeWrittenFile();
        RirekiDB::RollbackQuietly(m_live);
        if (RirekiDB::TellLimitStop(boxes, stop, true, historyFile, m_live))
            return RirekiDB::Failed;
        boxes.rolledBack();
        if (fault) RirekiDB::ShowTransferFault(transfer, true, folder);
        if (commitError != 0) RirekiDB::ShowSaveFault(commitError);
        return RirekiDB::Failed;
    };

    // The live tables stay as read until the commit: rows copied out are the rows deleted.
    if (!WriteTurn::takeOrReport(m_live)) return failed(false);
    if (!transfer.create(templatePath)) return failed(true);
    progress(1);
    m_live.TblInp().DataClear();
    m_live.TblOutp().DataClear();
    m_live.TblInp_w().DataClear();
    m_live.TblOutp_w().DataClear();
    progress(2);

    const qint64 receipts = transfer.copyOut(Table::Inp, from, to);
    if (receipts < 0) return failed(transfer.isFileError());
    progress(3);
    const qint64 shipments = transfer.copyOut(Table::Out, from, to);
    if (shipments < 0) return failed(transfer.isFileError());
    progress(4);

    if (m_failRename) transfer.failRenameForTest();
    if (!transfer.writeFile(historyFile)) return failed(true, 0, dirName);
    transfer.close();
    progress(5);

    // Exactly the rows the file holds leave the live tables.
    if (transfer.deleteLive(Table::Inp, from, to) != receipts) return failed(true);
    progress(6);
    if (transfer.deleteLive(Table::Out, from, to) != shipments) return failed(true);
    progress(7);
    if (m_hooks.pump) m_hooks.pump();
    progress(8);

    if (!ZaikoKuriUpdate::Run(m_live, transfer, Clock::stamp(), [&] { progress(m_progress + 1); }))
        return failed(false);

    TBRireki& rrk = m_live.TblRrk_w();
    rrk.DataClear();
    rrk.AddRecode(1);
    rrk.setRec_DateFrom(1, from);
    rrk.setRec_DateTo(1, to);
    rrk.setRec_KakuTyo(1, ext);
    rrk.setRec_FileSize(1, QString::number(transfer.fileSize()));
    rrk.setRec_FileUpdate(1, transfer.fileTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    if (rrk.RecodeInsert(1) != 0) return failed(false, m_live.DBErrorNo().toInt());

    // The one commit: deletions, carried-over stock, register row (and a settings row the
    // button wrote) together.
    transfer.writeOutLive();
    if (!RirekiDB::CommitLive(m_live, &m_failCommit, &commitError)) return failed(false);
    boxes.committed();
    progress(13);
    m_listIni.setRirekiPath(dirName);
    if (m_hooks.pump) m_hooks.pump();
    m_listIni.setMainDate(to);
    progress(14);
    return RirekiDB::Done;
}
