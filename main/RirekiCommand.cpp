#include "main/RirekiCommand.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "common/FormLock.h"
#include "common/ReadBoxes.h"
#include "common/frm_DirFile.h"
#include "common/frm_Wait.h"
#include "main/MainModule.h"
#include "main/RirekiDB.h"
#include "main/RirekiLoad.h"
#include "main/RirekiSave.h"
#include "main/frmMain.h"
#include "main/frmRirekiFileExt.h"
#include "main/frmRirekiFromTo.h"
#include "platform/MsgBox.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"

namespace RirekiCommand {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString kRireki = QStringLiteral("履歴");

// The period and extension of the last save, for its completion box.
QString s_from, s_to;

// Every page shows the stored state again: the current one now, the others on their next
// visit.
void refreshPages(frmMain& form) {
    form.m_NInit = form.m_SInit = form.m_ZInit = form.m_NLInit = form.m_SLInit = false;
    form.SSTab_Click(0);
}

void setProgress(int value) {
    if (frm_Wait* box = frm_Wait::Loaded()) box->PrgBar->setValue(value);
}

void showWait(const QString& word) {
    g_WaitSyori = word;
    frm_Wait::Show();
    RirekiDB::Pump();
}

// The chooser of the history files, set up for saving or loading.
void prepareChooser(frm_DirFile& chooser, const QString& title) {
    chooser.lblTitle->setText(title);
    chooser.setPattern(QStringLiteral("RRK*.") + g_RrkKakuTyo);
}

void showNotSaved() {
    MsgBox(QStringLiteral("履歴が保存されていません。") + CrLf + CrLf +
               QStringLiteral("　　「履歴の保存」 を 行った後に") + CrLf +
               QStringLiteral("　  「履歴の読込」 を 実行して下さい。　　　"),
           vbOKOnly | vbCritical, QStringLiteral(" 履歴の未保存"));
}

// Finds the settings row, or asks for the extension and stores one at once, so that nothing
// waits pending while the save's dialogs are open or after the user goes back. False when the
// user went back or the row could not be stored.
bool settingsRow(QWidget* parent, bool* failed) {
    TBRireki& rrk = g_DBCtl->TblRrk_w();
    if (rrk.SelectTB(RirekiDB::SettingsRowTail()) >= 1) {
        g_RrkKakuTyo = rrk.rec_KakuTyo(1);
        return true;
    }
    frmRirekiFileExt ext(parent);
    if (ext.exec() != QDialog::Accepted || g_RrkKakuTyo.isEmpty()) return false;
    if (::RirekiSave::StoreSettingsRow(*g_DBCtl, &g_RrkKakuTyo)) return true;
    *failed = true;
    return false;
}

}  // namespace

int RirekiSave(QWidget* parent) {
    // Before the chooser, which refuses a name already taken.
    ::RirekiSave::ClearInterrupted(*g_DBCtl);
    g_DBCtl->TblInp_w().DataClear();
    g_DBCtl->TblOutp_w().DataClear();
    {
        frmRirekiFromTo period(*g_DBCtl, parent);
        period.exec();
    }
    if (frmRirekiFromTo::g_DateFrom.isEmpty()) return RirekiDB::NothingDone;
    s_from = frmRirekiFromTo::g_DateFrom;
    s_to = frmRirekiFromTo::g_DateTo;
    {
        frm_DirFile::g_Syori = kRireki;
        frm_DirFile::g_Write = true;
        frm_DirFile chooser(&g_IniFileIO.get(), &g_ListIniFileIO.get(), parent);
        prepareChooser(chooser, QStringLiteral("履歴ファイルを保存する場所を選択して下さい。"));
        chooser.txtFileName->setText(RirekiDB::FileName(s_from, s_to, g_RrkKakuTyo));
        if (!chooser.choose()) return RirekiDB::NothingDone;
    }

    showWait(QStringLiteral("履歴保存"));
    class RirekiSave job(*g_DBCtl, g_ListIniFileIO.get(), {RirekiDB::Pump, setProgress});
    const int result = job.Save(RirekiDB::TemplatePath(g_IniFileIO->OrvPath()), s_from, s_to,
                                frm_DirFile::g_DirName, frm_DirFile::g_FileName, g_RrkKakuTyo);
    frm_Wait::Unload();
    return result;
}

int RirekiLoad(QWidget* parent) {
    // A history file a killed save left unregistered is no file to choose.
    ::RirekiSave::ClearInterrupted(*g_DBCtl);
    g_DBCtl->TblInp_w().DataClear();
    g_DBCtl->TblOutp_w().DataClear();
    {
        frm_DirFile::g_Syori = kRireki;
        frm_DirFile::g_Write = false;
        frm_DirFile chooser(&g_IniFileIO.get(), &g_ListIniFileIO.get(), parent);
        prepareChooser(chooser, QStringLiteral("読み込む履歴ファイルを選択して下さい。"));
        if (!chooser.choose()) return RirekiDB::NothingDone;
    }
    class RirekiLoad job(*g_DBCtl, g_ListIniFileIO.get(), {RirekiDB::Pump, setProgress});
    if (!job.FindRegistered(frm_DirFile::g_FileName, g_RrkKakuTyo)) return RirekiDB::NothingDone;
    showWait(QStringLiteral("履歴読込"));
    const int result = job.Load(frm_DirFile::g_FullFileName, frm_DirFile::g_DirName);
    frm_Wait::Unload();
    return result;
}

void cmdRirekiOut_Click(frmMain& form) {
    FormLock();
    const auto done = [&] {
        FormUnlock();
        form.cmdRirekiOut->setFocus();
    };
    if (form.UpdateChk(form.SSTab->currentIndex()) == vbCancel) return done();
    bool failed = false;
    const int result = settingsRow(&form, &failed)
                           ? RirekiSave(&form)
                           : (failed ? RirekiDB::Failed : RirekiDB::NothingDone);
    FormUnlock();
    if (result == RirekiDB::Done) {
        refreshPages(form);
        MsgBox(RirekiDB::SaveDoneText(s_from, s_to, g_RrkKakuTyo), vbOKOnly | vbInformation,
               QStringLiteral("保存の完了"));
    } else if (result < 0) {
        RirekiDB::RollbackQuietly(*g_DBCtl);
        MsgBox(QStringLiteral("「 履歴の保存 」 に 失敗しました。　　　　　") + CrLf + CrLf +
                   QStringLiteral("　　　再度、実行して下さい。"),
               vbOKOnly | vbCritical, QStringLiteral("保存の失敗"));
    }
    form.cmdRirekiOut->setFocus();
}

void cmdRirekiIn_Click(frmMain& form) {
    FormLock();
    const auto done = [&] {
        FormUnlock();
        form.cmdRirekiIn->setFocus();
    };
    if (form.UpdateChk(form.SSTab->currentIndex()) == vbCancel) return done();
    TBRireki& rrk = g_DBCtl->TblRrk_w();
    DBResult saved = 0, settings = 0;
    {
        // A read the disk refused is told once, in Japanese: no save is missing for it.
        const ReadBoxes told(*g_DBCtl, kRireki, QStringLiteral("読込"),
                             QStringLiteral("再度、実行して下さい。"));
        saved = rrk.GetNum(QString());
        if (saved >= 2) settings = rrk.SelectTB(RirekiDB::SettingsRowTail());
    }
    if (saved < 0 || settings < 0) return done();
    if (saved < 2 || settings < 1) {
        showNotSaved();
        return done();
    }
    g_RrkKakuTyo = rrk.rec_KakuTyo(1);
    const int result = RirekiLoad(&form);
    FormUnlock();
    if (result == RirekiDB::Done) {
        refreshPages(form);
        MsgBox(QStringLiteral("「 履歴の読込 」 が 完了しました。　　　"), vbOKOnly | vbInformation,
               QStringLiteral("読込の完了"));
    } else if (result < 0) {
        RirekiDB::RollbackQuietly(*g_DBCtl);
        MsgBox(QStringLiteral("「 履歴の読込 」 に 失敗しました。　　　　　") + CrLf + CrLf +
                   QStringLiteral("　　　再度、実行して下さい。"),
               vbOKOnly | vbCritical, QStringLiteral("読込の失敗"));
    }
    form.cmdRirekiIn->setFocus();
}

}  // namespace RirekiCommand
