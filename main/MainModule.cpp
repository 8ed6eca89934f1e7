/*
 * Holds Main's program-wide settings, database and reader objects, and runs the program from start
 * to exit. SubMain checks in order that no other copy and no Master window is running and that the
 * system path can be found, then points the list and print settings at that path's Ini folder.
 * Behind the wait box it opens the database, registers the wait words, warns about large work
 * tables and reads the business date. It then loads the window, opening the reader during the
 * load, and either shows the window or hands over to Master. After the loop it closes down in
 * reverse order.
 */
#include "main/MainModule.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <cstdio>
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
#include "main/RowCountCheck.h"
#include "main/ScanInterpreter.h"
#include "main/frmMain.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/MsgBox.h"
#include "platform/ProgramLaunch.h"
#include "platform/QuitSignals.h"
#include "platform/ScanDispatcher.h"
#include "platform/WinPaths.h"
#include "settings/IniFile.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"

AutoNew<c_IniFileIO> g_IniFileIO;
AutoNew<c_ListIniFileIO> g_ListIniFileIO;
AutoNew<c_RptIniFileIO> g_RptIniFileIO;
std::unique_ptr<DBCtl> g_DBCtl;
// The reader's factory hands it the same settings object that g_IniFileIO holds.
AutoNew<Barcode> g_Barcode([] { return std::make_unique<Barcode>(&g_IniFileIO.get()); });

QString g_BusiDt;
bool g_EndFlg = false;
bool g_MasterStart = false;

QStringList g_NyuSakiCD;
QStringList g_SyuSakiCD;
QStringList g_TanCD;

namespace MainModule {

namespace {

// When this reports Master's window as open, SubMain ends with exit code 0.
bool masterWindowOpen() {
    return ProgramLoop::OtherWindowOpen(
        MasterCaption(),
        QStringLiteral("【基本情報 登録】が起動しています。\r\n\r\n") +
            QStringLiteral("【ミルカＱＺ】の起動はできません。　　　　"),
        QStringLiteral(" 【基本情報 登録】が起動中です"));
}

// Opens the live database with DBCtl reporting nothing of its own meanwhile.
bool openDatabase(const QString& orvPath) {
    // A null result from LiveDatabase::Open means the open failed; SubMain then releases what it
    // set up and returns.
    g_DBCtl = LiveDatabase::Open(orvPath);
    return g_DBCtl != nullptr;
}

void warnRowCount(RowCountCheck::Table table, qint32 rows) {
    // Only a count over the limit set by MaxData in the list settings shows a box.
    if (!RowCountCheck::tooMany(rows, g_ListIniFileIO->MaxData())) return;
    // The wait box is closed while the warning shows and is brought back and pumped afterwards, so
    // it is painted again.
    frm_ShortWait::Unload();
    MsgBox(RowCountCheck::text(table, rows), vbExclamation | vbOKOnly, RowCountCheck::title());
    frm_ShortWait::Show();
    ProgramLoop::Pump();
}

void warnRowCounts() {
    // Receiving is checked before shipping, so up to two warnings can show one after the other.
    warnRowCount(RowCountCheck::Table::Receiving, g_DBCtl->TblInp_w().GetNum(QString()));
    warnRowCount(RowCountCheck::Table::Shipping, g_DBCtl->TblOutp_w().GetNum(QString()));
}

// Opens the reader before the window's first searches: what it reads while their questions
// wait for the user waits in it for the window.
void openReader(frmMain& form) {
    g_Barcode->BarCodeInit(form.MSComm1);
    if (frm_ShortWait::Loaded()) return;
    frm_ShortWait::Show();  // the port's box closed it
    ProgramLoop::Pump();
}

// Shows the window on its first page and hands it the scans.
void showWindow(frmMain& form) {
    form.setEnabled(false);
    form.show();
    form.SSTab->setCurrentIndex(0);
    form.setEnabled(true);
    ScanDispatcher::instance().setMainWindow(&form, &form.Interpreter());
}

void startMaster() {
    ProgramStart::HandOver(QStringLiteral("Master"),
                           QStringLiteral("【基本情報 登録】 起動エラー"));
}

void releaseSettings() {
    g_IniFileIO.reset();
    g_ListIniFileIO.reset();
    g_RptIniFileIO.reset();
}

}  // namespace

const QString& MasterCaption() { return WindowCaptions::Master(); }

QString GetBusiDt() {
    const QString last = g_IniFileIO->LastBusiDt();
    // When the system ini holds no date, the business date is today.
    return last.isEmpty() ? Clock::today() : last;
}

void StoreBusiDt() {
    const QString today = Clock::today();
    // A successful write ends here, and so does a failed one when the stored date is already
    // today.
    if (g_IniFileIO->setLastBusiDt(today)) return;
    const QString kept = g_IniFileIO->LastBusiDt();
    if (kept == today) return;  // nothing is lost
    const QString file = IniFile::inWindowsFolder(QStringLiteral("Orvsys.ini"));
    QString why = IniFile::whyNotWritten(file);
    // When no cause can be found, the text names the file's native path instead.
    if (why.isEmpty())
        why = QStringLiteral("「") + WinPaths::nativePath(file) +
              QStringLiteral("」 に 書き込めませんでした。");
    const QString crlf = QStringLiteral("\r\n");
    // With no date stored, the next start falls back to the day's date, which matches GetBusiDt.
    const QString next = kept.isEmpty() ? QStringLiteral("その日の日付")
                                        : QStringLiteral("「 ") + kept + QStringLiteral(" 」");
    const QString text = QStringLiteral("業務日付 「 ") + today +
                         QStringLiteral(" 」 を 保存できませんでした。") + crlf + crlf +
                         QStringLiteral("　") + why + crlf + crlf +
                         QStringLiteral("　次回 の 起動 では 業務日付 が ") + next +
                         QStringLiteral(" に なります。");
    // Standard error gets one line in UTF-8, with each CRLF replaced by a space.
    if (QuitSignals::received())
        std::fprintf(stderr, "%s\n",
                     QString(text).replace(crlf, QStringLiteral(" ")).toUtf8().constData());
    else
        MsgBox(text, vbOKOnly | vbExclamation, WindowCaptions::Main());
}

void EndLoop() { ProgramLoop::EndLoop(g_EndFlg); }

void RegisterWaitWords() {
    // The detail words count the work tables, the summary words count the summary views, and the
    // search words count the live tables.
    ProgramLoop::RegisterWaitWords(
        g_DBCtl,
        {
            {QStringLiteral("入荷検索"), [](DBCtl& db) { return db.TblInp().Kensu(); }},
            {QStringLiteral("出荷検索"), [](DBCtl& db) { return db.TblOutp().Kensu(); }},
            {QStringLiteral("在庫検索"), [](DBCtl& db) { return db.ViewZaiko().Kensu(); }},
            {QStringLiteral("入荷一覧明細"), [](DBCtl& db) { return db.TblInp_w().Kensu(); }},
            {QStringLiteral("入荷一覧集計"), [](DBCtl& db) { return db.ViewIRInp().Kensu(); }},
            {QStringLiteral("出荷一覧明細"), [](DBCtl& db) { return db.TblOutp_w().Kensu(); }},
            {QStringLiteral("出荷一覧集計"), [](DBCtl& db) { return db.ViewIROut().Kensu(); }},
        });
}

int SubMain() {
    // Both movement pages search the business date's period at start: a bad one is told once.
    std::optional<MsgBoxOnce> startUp(std::in_place);
    // A quit signal sets g_EndFlg, which Run watches.
    ProgramLoop::EndOnSignals(g_EndFlg);
    if (InstanceLock::PrevInstance(QStringLiteral("Main"))) {
        // A starter waiting for this one learns it ends as a second copy.
        if (InstanceLock::heldByRunningCopy()) ProgramLaunch::report(ProgramLaunch::kDeclined);
        return 0;  // silently, unless no lock can be had
    }
    if (masterWindowOpen()) return 0;

    // An empty path means the check has already told the user; the settings are released before
    // the return.
    const QString orvPath = SystemIniCheck::OrvPathOrTell(*g_IniFileIO);
    if (orvPath.isEmpty()) {
        releaseSettings();
        return 0;
    }
    // The current directory becomes the system path, so relative paths resolve there.
    QDir::setCurrent(WinPaths::nativePath(orvPath));
    g_ListIniFileIO->setPath(orvPath + QStringLiteral("\\Ini"));
    g_RptIniFileIO->setPath(orvPath + QStringLiteral("\\Ini"));
    SettingsLinks::tellAtStart(
        orvPath, {QStringLiteral("Ini\\OrvList.ini"), QStringLiteral("Ini\\OrvPrint.ini")});

    // The wait box is shown and pumped before the database opens, so it is painted during the
    // open.
    frm_ShortWait::Show();
    ProgramLoop::Pump();
    g_MasterStart = false;
    g_EndFlg = false;

    if (!openDatabase(orvPath)) {
        g_DBCtl.reset();
        // The loop never runs on this path, so the wait forms are released here.
        ProgramLoop::ReleaseWaitForms();
        releaseSettings();
        return 0;
    }
    RegisterWaitWords();
    warnRowCounts();
    g_BusiDt = GetBusiDt();

    auto form = std::make_unique<frmMain>();
    // The main form is registered before Form_Load, because openReader runs as a callback inside
    // it.
    SetMainForm(form.get());
    form->Form_Load([&form] { openReader(*form); });
    frm_ShortWait::SetWaiteEnd();
    ProgramLoop::Pump();

    // In this branch the scan dispatcher is never given the window either.
    if (form->g_MasterNoData)
        form->cmdMaster_Click();  // the reader is never opened in this case
    else
        showWindow(*form);
    startUp.reset();

    // Blocks until g_EndFlg becomes true.
    ProgramLoop::Run(g_EndFlg);

    // The database and the reader are closed while the form still exists. The form is then
    // unregistered and only afterwards destroyed.
    ProgramLoop::CloseDown(g_DBCtl, g_Barcode);
    SetMainForm(nullptr);
    form.reset();
    ProgramLoop::ReleaseWaitForms();

    // Master is handed over to only after the form and the database are gone; the settings go
    // last.
    if (g_MasterStart) startMaster();
    releaseSettings();
    return 0;
}

}  // namespace MainModule
