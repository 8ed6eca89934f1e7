#include "main/RirekiLoad.h"

#include <QFile>

#include "common/ReadBoxes.h"
#include "common/RunBoxes.h"
#include "main/RirekiDB.h"
#include "main/ZaikoKuriUpdate.h"
#include "platform/AccessRight.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/HistoryTransfer.h"
#include "storekeep/SqlText.h"
#include "storekeep/WriteTurn.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

void showNotRegistered(const QString& fileName, const QString& ext) {
    MsgBox(
        QStringLiteral("現在使用している情報では") + CrLf +
            QStringLiteral("指定された履歴ファイルを管理していません。") + CrLf + CrLf +
            QStringLiteral("　　指定された 「 ") + fileName + QStringLiteral(" . ") + ext +
            QStringLiteral(" 」 は") + CrLf +
            QStringLiteral(
                "　　現在使用している情報から 保存された履歴ファイルではありません。　　　") +
            CrLf + CrLf + QStringLiteral("【基本情報 登録】 の 「ファイル管理」で") + CrLf +
            QStringLiteral("「履歴の保存」 を行った情報 を 読込んだ後に、再度、実行して下さい。"),
        vbOKOnly | vbCritical, QStringLiteral(" 履歴ファイル 管理不整合エラー"));
}

// A loaded file goes: one this user may not remove would stay registered nowhere, and its rows
// could come back a second time (and its period could never be saved there again).
void showNotRemovable(const QString& why) {
    MsgBox(QStringLiteral("読み込んだ 履歴ファイル は 削除 しますが、 この ファイル は 削除 "
                          "できません。") +
               CrLf + CrLf + QStringLiteral("　") + why + CrLf + CrLf +
               QStringLiteral("　何も 読み込んでいません。 削除 できる ユーザー が 読み込んで "
                              "下さい。　　　"),
           vbOKOnly | vbCritical, QStringLiteral("ファイル 読込エラー"));
}

}  // namespace

RirekiLoad::RirekiLoad(DBCtl& live, c_ListIniFileIO& listIni, Hooks hooks)
    : m_live(live), m_listIni(listIni), m_hooks(std::move(hooks)) {}

void RirekiLoad::progress(int value) {
    m_progress = value;
    if (m_hooks.setProgress) m_hooks.setProgress(value);
}

bool RirekiLoad::FindRegistered(const QString& fileName, const QString& ext) {
    const QString from = fileName.mid(3, 8);
    const QString to = fileName.mid(12, 8);
    TBRireki& rrk = m_live.TblRrk_w();
    int found = 0;
    {
        // A read the disk refused is told once, in Japanese: the file is not unregistered for it.
        const ReadBoxes told(m_live, QStringLiteral("履歴"), QStringLiteral("読込"),
                             QStringLiteral("再度、実行して下さい。"));
        found = rrk.SelectTB(QStringLiteral("Where DateFrom = ") + SqlText::literal(from) +
                             QStringLiteral("  And DateTo = ") + SqlText::literal(to) +
                             QStringLiteral("  And KakuTyo = ") + SqlText::literal(ext));
    }
    if (found == 1) return true;
    if (found >= 0) showNotRegistered(fileName, ext);
    return false;
}

int RirekiLoad::Load(const QString& fullFileName, const QString& dirName) {
    using Table = HistoryTransfer::Table;
    HistoryTransfer transfer(m_live, m_hooks.pump);
    m_live.setDBErrorNo(QString());  // what fails below says its own number
    RunBoxes boxes;
    int commitError = 0;
    // The live data back as it was; then the boxes, once the write turn is given back.
    const auto failed = [&](bool fault, int liveNumber = 0) {
        const auto stop =
            RirekiDB::LimitStopOf(transfer, m_live, liveNumber != 0 ? liveNumber : commitError);
        RirekiDB::RollbackQuietly(m_live);
        transfer.close();
        if (RirekiDB::TellLimitStop(boxes, stop, false, fullFileName, m_live))
            return RirekiDB::Failed;
        // The disk's fault is told once, with its file and cause: no failure box after it.
        if (commitError == 0 &&
            RirekiDB::TellLoadDiskFault(boxes, transfer, fault, liveNumber, fullFileName, m_live))
            return RirekiDB::NothingDone;
        boxes.rolledBack();
        if (fault) RirekiDB::ShowTransferFault(transfer, false);
        if (commitError != 0) RirekiDB::ShowLoadFault(commitError);
        return RirekiDB::Failed;
    };

    if (const QString why = AccessRight::toRemove(fullFileName); !why.isEmpty()) {
        showNotRemovable(why);
        return RirekiDB::NothingDone;
    }
    if (!WriteTurn::takeOrReport(m_live)) return failed(false);
    if (!transfer.open(fullFileName)) return failed(true);
    m_live.TblInp().DataClear();
    m_live.TblOutp().DataClear();
    m_live.TblInp_w().DataClear();
    m_live.TblOutp_w().DataClear();
    progress(1);

    for (Table table : {Table::Inp, Table::Out}) {
        progress(m_progress + 1);
        if (transfer.copyBack(table) < 0) return failed(true);
        progress(m_progress + 1);
    }
    if (!ZaikoKuriUpdate::Run(m_live, transfer, Clock::stamp(), [&] { progress(m_progress + 1); }))
        return failed(false);
    if (m_hooks.pump) m_hooks.pump();

    TBRireki& rrk = m_live.TblRrk_w();
    if (rrk.DataDel(1) != 0 || rrk.RecodeDelete(1) != 0)
        return failed(false, m_live.DBErrorNo().toInt());
    transfer.writeOutLive();
    if (!RirekiDB::CommitLive(m_live, &m_failCommit, &commitError)) return failed(false);
    transfer.close();
    boxes.committed();
    // Committed: the file is no longer registered, so a file that cannot be removed is refused
    // by the next load instead of being loaded twice.
    QFile::remove(fullFileName);
    if (m_hooks.pump) m_hooks.pump();
    progress(m_progress + 1);
    m_listIni.setRirekiPath(dirName);
    progress(m_progress + 1);
    return RirekiDB::Done;
}
