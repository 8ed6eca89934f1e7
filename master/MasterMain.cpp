#include "master/MasterMain.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <optional>

#include "common/Barcode.h"
#include "common/FormLock.h"
#include "common/LiveDatabase.h"
#include "common/ProgramLoop.h"
#include "common/ProgramStart.h"
#include "common/SettingsLinks.h"
#include "common/SystemIniCheck.h"
#include "common/WindowCaptions.h"
#include "common/frm_ShortWait.h"
#include "master/MasterScanInterpreter.h"
#include "master/frmMaster.h"
#include "platform/InstanceLock.h"
#include "platform/MsgBox.h"
#include "platform/ProgramLaunch.h"
#include "platform/ScanDispatcher.h"
#include "platform/WinPaths.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"

AutoNew<c_IniFileIO> g_IniFileIO;
AutoNew<c_ListIniFileIO> g_ListIniFileIO;
std::unique_ptr<DBCtl> g_DBCtl;
AutoNew<Barcode> g_Barcode([] { return std::make_unique<Barcode>(&g_IniFileIO.get()); });

bool g_EndFlg = false;
bool g_MainStart = false;

namespace MasterMain {

namespace {

const QString ProgramName = QStringLiteral("Master");

// The previous-instance lock, held while Master runs and given up before Main is started, so
// that a Main which hands straight back finds no Master in its way.
std::unique_ptr<InstanceLock>& instanceLock() {
    static std::unique_ptr<InstanceLock> lock;
    return lock;
}

bool anotherCopyRuns() {
    instanceLock() = std::make_unique<InstanceLock>(ProgramName);
    if (instanceLock()->tryLockOrTell()) return false;
    // A starter waiting for this one learns it ends as a second copy.
    if (instanceLock()->heldByLiveProcess()) ProgramLaunch::report(ProgramLaunch::kDeclined);
    instanceLock().reset();
    return true;
}

bool mainWindowOpen() {
    return ProgramLoop::OtherWindowOpen(
        WindowCaptions::Main(),
        QStringLiteral("【ミルカＱＺ】が起動しています。\r\n\r\n") +
            QStringLiteral("【基本情報 登録】の起動はできません。　 "),
        QStringLiteral(" 【ミルカＱＺ】が起動中です"));
}

bool openDatabase(const QString& orvPath) {
    g_DBCtl = LiveDatabase::Open(orvPath);
    return g_DBCtl != nullptr;
}

void releaseSettings() {
    g_IniFileIO.reset();
    g_ListIniFileIO.reset();
}

void showWindow(frmMaster& form) {
    form.setEnabled(false);
    form.show();
    // Page 0 becomes current; when it already is (the load stopped early), its page switch
    // runs all the same, for the focus.
    if (form.CurrentPage() == 0)
        form.SSTab_Click(0);
    else
        form.SSTab_mas->setCurrentIndex(0);
    form.setEnabled(true);
}

}  // namespace

void EndLoop() { ProgramLoop::EndLoop(g_EndFlg); }

void RegisterWaitWords() {
    ProgramLoop::RegisterWaitWords(
        g_DBCtl,
        {
            {QStringLiteral("商品登録"), [](DBCtl& db) { return db.TblMaster().Kensu(); }},
            {QStringLiteral("顧客登録"), [](DBCtl& db) { return db.TblKokyaku().Kensu(); }},
            {QStringLiteral("担当者登録"), [](DBCtl& db) { return db.TblUsr().Kensu(); }},
        });
}

int StartUp() {
    // A fault that several start-up steps come upon is told once.
    std::optional<MsgBoxOnce> startUp(std::in_place);
    ProgramLoop::EndOnSignals(g_EndFlg);
    if (anotherCopyRuns()) return 0;  // silently, unless no lock can be had
    // Nothing is touched while Main's window is open: no settings, database or reader.
    if (mainWindowOpen()) return 0;

    const QString orvPath = SystemIniCheck::OrvPathOrTell(*g_IniFileIO);
    if (orvPath.isEmpty()) {
        releaseSettings();
        return 0;
    }
    QDir::setCurrent(WinPaths::nativePath(orvPath));
    g_ListIniFileIO->setPath(orvPath + QStringLiteral("\\Ini"));
    SettingsLinks::tellAtStart(orvPath, {QStringLiteral("Ini\\OrvList.ini")});

    frm_ShortWait::Show();
    ProgramLoop::Pump();

    auto form = std::make_unique<frmMaster>();
    SetMainForm(form.get());
    form->Form_Load();
    g_MainStart = false;
    g_EndFlg = false;

    if (!openDatabase(orvPath)) {
        g_DBCtl.reset();
        SetMainForm(nullptr);
        form.reset();
        ProgramLoop::ReleaseWaitForms();
        releaseSettings();
        return 0;
    }
    RegisterWaitWords();

    ScanDispatcher::instance().setMainWindow(form.get(), &form->Interpreter());
    g_Barcode->BarCodeInit(form->MSComm1);
    frm_ShortWait::SetWaiteEnd();
    ProgramLoop::Pump();

    showWindow(*form);
    startUp.reset();
    ProgramLoop::Run(g_EndFlg);

    ProgramLoop::CloseDown(g_DBCtl, g_Barcode);
    SetMainForm(nullptr);
    form.reset();  // its caption lock goes with it
    ProgramLoop::ReleaseWaitForms();

    if (g_MainStart) {
        instanceLock().reset();
        ProgramStart::HandOver(QStringLiteral("Main"), QStringLiteral("【ミルカＱＺ】 起動エラー"));
    }
    releaseSettings();
    return 0;
}

}  // namespace MasterMain
