// main() for the tests of the programs' application object: the font aliases in place before
// fontconfig starts and the application made as the programs make it.
#include <gtest/gtest.h>

#include "common/DesktopApplication.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("FONTCONFIG_FILE", ORV_SOURCE_DIR "/install/fonts.conf");
    DesktopApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
