// Master, the registration program: products, partners, staff and the reader port.
#include "common/OrvApplication.h"
#include "master/MasterMain.h"
#include "platform/InstalledFonts.h"
#include "settings/syscfg/c_IniFileIO.h"

int main(int argc, char** argv) {
    // Before the application exists: fontconfig reads its configuration once.
    InstalledFonts::use(c_IniFileIO().OrvPath());
    OrvApplication app(argc, argv);
    // The window's own exit ends the loop, also when it only hides the window.
    app.setQuitOnLastWindowClosed(false);
    return MasterMain::StartUp();
}
