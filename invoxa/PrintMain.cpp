#include "invoxa/PrintMain.h"

#include <QApplication>
#include <QDir>
#include <memory>
#include <optional>

#include "common/DummyBarcode.h"
#include "common/FormLock.h"
#include "common/SettingsLinks.h"
#include "invoxa/frmVoucher.h"
#include "platform/FolderLock.h"
#include "platform/InstanceLock.h"
#include "platform/MsgBox.h"
#include "platform/ProgramLaunch.h"
#include "platform/QuitSignals.h"
#include "platform/UiScript.h"
#include "platform/WinPaths.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"

namespace {
std::unique_ptr<c_IniFileIO> s_ini;
std::unique_ptr<c_ListIniFileIO> s_list;
std::unique_ptr<c_RptIniFileIO> s_rpt;
std::unique_ptr<DummyBarcode> s_barcode;
}  // namespace

c_IniFileIO& g_IniFileIO() {
    if (!s_ini) s_ini = std::make_unique<c_IniFileIO>();
    return *s_ini;
}

c_ListIniFileIO& g_ListIniFileIO() {
    if (!s_list) s_list = std::make_unique<c_ListIniFileIO>();
    return *s_list;
}

c_RptIniFileIO& g_RptIniFileIO() {
    if (!s_rpt) s_rpt = std::make_unique<c_RptIniFileIO>();
    return *s_rpt;
}

DummyBarcode& g_Barcode() {
    if (!s_barcode) s_barcode = std::make_unique<DummyBarcode>();
    return *s_barcode;
}

void ReleaseSettings() {
    s_ini.reset();
    s_list.reset();
    s_rpt.reset();
    s_barcode.reset();
}

QString PrintIniFile() {
    return WinPaths::nativePath(g_IniFileIO().OrvPath() + QStringLiteral("\\Ini\\OrvPrint.ini"));
}

QString HandoffFolder() {
    return WinPaths::nativePath(g_IniFileIO().OrvPath() + QStringLiteral("\\Ini"));
}

QString HandoffFile() {
    return WinPaths::nativePath(g_IniFileIO().OrvPath() + QStringLiteral("\\Ini\\FileCsv.csv"));
}

namespace {

void alreadyOpen() {
    const QString crlf = QStringLiteral("\r\n");
    MsgBox(QStringLiteral("「伝票」 は 既に 開いています。　　　") + crlf + crlf +
               QStringLiteral("　開いている 「伝票」 は 前回 の 出荷情報 の ままです。") + crlf +
               QStringLiteral("　今回 の 出荷情報 を 印刷するには、 開いている 「伝票」 を") +
               crlf + QStringLiteral("　閉じてから、 再度、 「伝票」 印刷 を して下さい。"),
           vbOKOnly | vbExclamation, QStringLiteral(" 「伝票」 印刷"));
}

}  // namespace

int PrintMain::Main() {
    // A fault that several start-up steps come upon is told once.
    std::optional<MsgBoxOnce> startUp(std::in_place);
    // Nothing is kept on the way out: a signal just leaves the loop.
    QuitSignals::onSignal({});
    if (InstanceLock::PrevInstance(QStringLiteral("Invoxa"))) {
        // Silently, unless no lock can be had, or Main handed over a voucher that the open copy
        // will not show: that user is told, once the hand-off's lock is let go.
        const bool handed = FolderLock::wasHandedOne();
        // Without a running copy (no lock could be had: a box has said why) nothing shows the
        // hand-off: an unmarked end lets Main put the earlier pair back and name the end.
        if (!InstanceLock::heldByRunningCopy()) {
            FolderLock::dropInherited();
            return 1;
        }
        // The open copy keeps the voucher it read: the hand-off stays for the next one.
        ProgramLaunch::report(ProgramLaunch::kDeclined);
        FolderLock::dropInherited();
        if (handed) alreadyOpen();
        return 0;
    }

    const QString orvPath = g_IniFileIO().OrvPath();
    QDir::setCurrent(WinPaths::nativePath(orvPath));
    g_ListIniFileIO().setPath(orvPath + QStringLiteral("\\Ini"));
    g_RptIniFileIO().setPath(orvPath + QStringLiteral("\\Ini"));
    // Without a system ini there is no installation to look in: the hand-off box says so.
    if (!orvPath.isEmpty())
        SettingsLinks::tellAtStart(
            orvPath, {QStringLiteral("Ini\\OrvList.ini"), QStringLiteral("Ini\\OrvPrint.ini")});
    QCoreApplication::processEvents();

    auto form = std::make_unique<frmVoucher>();
    SetMainForm(form.get());
    int code = 0;
    if (form->Form_Load()) {
        form->show();
        form->activateWindow();
        UiScript::startFromEnvironment();
        startUp.reset();
        if (!QuitSignals::received()) code = QApplication::exec();
    }
    SetMainForm(nullptr);
    form.reset();
    ReleaseSettings();
    return code;
}
