// Main's window and its dialogs open centred on the screen.
#include <QTabWidget>
#include <QTimer>

#include "main/RirekiDB.h"
#include "main/frmPriCheck_List.h"
#include "main/frmRirekiFileExt.h"
#include "main/frmRirekiFromTo.h"
#include "tests/ScreenPlaceCheck.h"
#include "tests/main/MainWindowFixture.h"

namespace {

class MainPlaceTest : public MainWindowFixture {};

// The main window, then each dialog opened over it, must come up centred on the screen.
TEST_F(MainPlaceTest, WindowAndDialogsOpenCentredOnTheScreen) {
    openDatabase();
    addBaseData();
    frmMain& form = loadForm();
    showForm();
    ExpectCentredOnScreen(form);

    // With the window moved to the screen's top-left corner, a dialog placed over its parent would
    // not land at the screen's centre.
    form.move(form.screen()->availableGeometry().topLeft());  // the user moved it away
    const auto check = [](QDialog& dialog) {
        // The zero timer fires once exec's event loop is running. It checks the dialog's position,
        // then rejects it so that exec returns.
        QTimer::singleShot(0, &dialog, [&] {
            ExpectCentredOnScreen(dialog);
            dialog.reject();
        });
        dialog.exec();
    };
    {
        frmRirekiFileExt d(&form);
        check(d);
    }
    {
        frmRirekiFromTo d(*g_DBCtl, &form);
        check(d);
    }
    {
        frmPriCheck_List d(form);
        check(d);
    }
}

}  // namespace
