// Main, the daily program: receiving, shipping and stock by barcode scan.
#include "common/OrvApplication.h"
#include "main/MainModule.h"
#include "platform/FileSizeLimit.h"
#include "platform/HomeSteering.h"
#include "platform/InstallationHold.h"
#include "platform/ProgramLaunch.h"
#include "platform/ProgramSteering.h"
#include "platform/QuitSignals.h"
#include "platform/RuntimeFolder.h"
#include "platform/ShopDataRights.h"
#include "platform/UiScript.h"
#include "settings/syscfg/c_IniFileIO.h"

int main(int argc, char** argv) {
    // The name it was started by, before anything changes the current folder; the starter's
    // report pipe, before anything could start a program with it.
    ProgramSteering::noteStartName(argc > 0 ? argv[0] : nullptr);
    ProgramLaunch::takeReportChannel();
    // While it runs, the run command sees it and replaces none of its installation's programs.
    InstallationHold::take("Main");
    // From the first moment a log-out or kill ends the program as its quit does.
    QuitSignals::catchSignals();
    // A file-size limit then fails a write, which is told, instead of ending the program.
    FileSizeLimit::failWritesInsteadOfEnding();
    // Before anything reads them: fontconfig's and Qt's files in the home only where they are
    // the user's own.
    HomeSteering::prepare();
    // Before the application exists: Qt's plugins and fontconfig's configuration come only
    // from what no other user may change.
    const QString orvPath = c_IniFileIO().OrvPath();
    const QString refusal = ProgramSteering::prepare(orvPath);
    // What the program prints gives no user a right the installation's data file does not.
    ShopDataRights::setInstallation(orvPath);
    RuntimeFolder::exportPath();  // before Qt looks for it
    OrvApplication app(argc, argv);
    ProgramLaunch::report(ProgramLaunch::kUp);  // it runs: what fails from here, it tells
    if (!ProgramSteering::mayStart(refusal)) return 1;
    // The window's own unload ends the loop, also when it only hides the window.
    app.setQuitOnLastWindowClosed(false);
    UiScript::startFromEnvironment();  // test seam; nothing without $ORV_UI_SCRIPT
    return MainModule::SubMain();
}
