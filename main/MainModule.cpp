#include "main/MainModule.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include "common/Barcode.h"
#include "common/FormLock.h"
#include "common/LiveDatabase.h"
#include "common/ProgramStart.h"
#include "common/WindowCaptions.h"
#include "common/frm_ShortWait.h"
#include "common/frm_Wait.h"
#include "main/RowCountCheck.h"
#include "main/ScanInterpreter.h"
#include "main/frmMain.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/MsgBox.h"
#include "platform/ScanDispatcher.h"
#include "platform/WinPaths.h"
#include "platform/WindowCaptionLock.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"

AutoNew<c_IniFileIO> g_IniFileIO;
AutoNew<c_ListIniFileIO> g_ListIniFileIO;
AutoNew<c_RptIniFileIO> g_RptIniFileIO;
std::unique_ptr<DBCtl> g_DBCtl;
AutoNew<Barcode> g_Barcode([] { return std::make_unique<Barcode>(&g_IniFileIO.get()); });

QString g_BusiDt;
bool g_EndFlg = false;
bool g_MasterStart = false;

QStringList g_NyuSakiCD;
QStringList g_SyuSakiCD;
QStringList g_TanCD;

namespace MainModule {

namespace {

void pump() { QCoreApplication::processEvents(); }

bool masterWindowOpen() {
    if (!WindowCaptionLock::WindowExists(MasterCaption())) return false;
    MsgBox(QStringLiteral("【基本情報 登録】が起動しています。\r\n\r\n") +
               QStringLiteral("【ミルカＱＺ】の起動はできません。　　　　"),
           vbCritical | vbOKOnly, QStringLiteral(" 【基本情報 登録】が起動中です"));
    return true;
}

// Opens the live database with DBCtl reporting nothing of its own meanwhile.
bool openDatabase(const QString& orvPath) {
    g_DBCtl = LiveDatabase::Open(orvPath);
    return g_DBCtl != nullptr;
}

void warnRowCount(RowCountCheck::Table table, qint32 rows) {
    if (!RowCountCheck::tooMany(rows, g_ListIniFileIO->MaxData())) return;
    frm_ShortWait::Unload();
    MsgBox(RowCountCheck::text(table, rows), vbExclamation | vbOKOnly, RowCountCheck::title());
    frm_ShortWait::Show();
    pump();
}

void warnRowCounts() {
    warnRowCount(RowCountCheck::Table::Receiving, g_DBCtl->TblInp_w().GetNum(QString()));
    warnRowCount(RowCountCheck::Table::Shipping, g_DBCtl->TblOutp_w().GetNum(QString()));
}

// Shows the window on its first page and binds the reader to it.
void showWindow(frmMain& form) {
    form.setEnabled(false);
    form.show();
    form.SSTab->setCurrentIndex(0);
    form.setEnabled(true);
    ScanDispatcher::instance().setMainWindow(&form, &form.Interpreter());
    g_Barcode->BarCodeInit(form.MSComm1);
}

void startMaster(const QString& orvPath) {
    ProgramStart::HandOver(orvPath, QStringLiteral("Master"),
                           QStringLiteral("【基本情報 登録】 起動エラー"));
}

void releaseSettings() {
    g_IniFileIO.reset();
    g_ListIniFileIO.reset();
    g_RptIniFileIO.reset();
}

void releaseForms() {
    frm_ShortWait::Unload();
    frm_Wait::Unload();
}

}  // namespace

const QString& MasterCaption() { return WindowCaptions::Master(); }

QString GetBusiDt() {
    const QString last = g_IniFileIO->LastBusiDt();
    return last.isEmpty() ? Clock::today() : last;
}

void EndLoop() {
    g_EndFlg = true;
    QCoreApplication::exit(0);  // no effect before the loop runs; the flag covers that case
}

void RegisterWaitWords() {
    frm_Wait::setMaxResolver([](const QString& word) -> std::optional<int> {
        if (!g_DBCtl) return std::nullopt;
        DBCtl& db = *g_DBCtl;
        if (word == QStringLiteral("入荷検索")) return db.TblInp().Kensu();
        if (word == QStringLiteral("出荷検索")) return db.TblOutp().Kensu();
        if (word == QStringLiteral("在庫検索")) return db.ViewZaiko().Kensu();
        if (word == QStringLiteral("入荷一覧明細")) return db.TblInp_w().Kensu();
        if (word == QStringLiteral("入荷一覧集計")) return db.ViewIRInp().Kensu();
        if (word == QStringLiteral("出荷一覧明細")) return db.TblOutp_w().Kensu();
        if (word == QStringLiteral("出荷一覧集計")) return db.ViewIROut().Kensu();
        return std::nullopt;
    });
}

int SubMain() {
    if (InstanceLock::PrevInstance(QStringLiteral("Main"))) return 0;  // silently
    if (masterWindowOpen()) return 0;

    const QString orvPath = g_IniFileIO->OrvPath();
    QDir::setCurrent(WinPaths::nativePath(orvPath));
    g_ListIniFileIO->setPath(orvPath + QStringLiteral("\\Ini"));
    g_RptIniFileIO->setPath(orvPath + QStringLiteral("\\Ini"));

    frm_ShortWait::Show();
    pump();
    g_MasterStart = false;
    g_EndFlg = false;

    if (!openDatabase(orvPath)) {
        g_DBCtl.reset();
        releaseForms();
        releaseSettings();
        return 0;
    }
    RegisterWaitWords();
    warnRowCounts();
    g_BusiDt = GetBusiDt();

    auto form = std::make_unique<frmMain>();
    SetMainForm(form.get());
    form->Form_Load();
    frm_ShortWait::SetWaiteEnd();
    pump();

    if (form->g_MasterNoData)
        form->cmdMaster_Click();  // the reader is never opened in this case
    else
        showWindow(*form);

    if (!g_EndFlg) QApplication::exec();

    g_DBCtl->Class_Terminate();
    g_DBCtl.reset();
    ScanDispatcher::instance().setMainWindow(nullptr, nullptr);
    g_Barcode.reset();
    SetMainForm(nullptr);
    form.reset();
    releaseForms();

    if (g_MasterStart) startMaster(orvPath);
    releaseSettings();
    return 0;
}

}  // namespace MainModule
