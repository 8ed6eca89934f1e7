// main() of every GUI test executable: widgets on the offscreen platform, under the application
// object its build names (ORV_TEST_APP_*), and with ORV_TEST_FONTCONFIG_FILE the installed font
// aliases in place before fontconfig starts, as in the programs.
#include <gtest/gtest.h>

#if defined(ORV_TEST_APP_DesktopApplication)
#include "common/DesktopApplication.h"
using TestApplication = DesktopApplication;
#elif defined(ORV_TEST_APP_OrvApplication)
#include "common/OrvApplication.h"
using TestApplication = OrvApplication;
#elif defined(ORV_TEST_APP_QGuiApplication)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef ORV_TEST_FONTCONFIG_FILE
    qputenv("FONTCONFIG_FILE", ORV_TEST_FONTCONFIG_FILE);
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
