// Invoxa, the voucher program: prints invoices and delivery notes from Main's hand-off.
#include "common/DesktopApplication.h"
#include "invoxa/PrintMain.h"
#include "platform/FileSizeLimit.h"
#include "platform/FolderLock.h"
#include "platform/HomeSteering.h"
#include "platform/InstallationHold.h"
#include "platform/ProgramLaunch.h"
#include "platform/ProgramSteering.h"
#include "platform/QuitSignals.h"
#include "platform/RuntimeFolder.h"
#include "platform/ShopDataRights.h"
#include "settings/syscfg/c_IniFileIO.h"

int main(int argc, char** argv) {
    // The name it was started by, before anything changes the current folder; the starter's
    // report pipe, before anything could start a program with it.
    ProgramSteering::noteStartName(argc > 0 ? argv[0] : nullptr);
    ProgramLaunch::takeReportChannel();
    // A hand-off's lock from Main: kept aside before anything could start a program with it.
    FolderLock::takeInheritedDescriptor();
    // While it runs, the run command sees it and replaces none of its installation's programs.
    InstallationHold::take("Invoxa");
    // No box of the start (a refusal, a settings link, the open copy) waits with it held.
    FolderLock::dropInheritedBeforeAnyBox();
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
    DesktopApplication app(argc, argv);
    ProgramLaunch::report(ProgramLaunch::kUp);  // it runs: what fails from here, it tells
    if (!ProgramSteering::mayStart(refusal)) return 1;
    return PrintMain::Main();
}
