// main() for the tests of forms in their fonts: the installed font aliases must be in place
// before fontconfig starts, as in the programs.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("FONTCONFIG_FILE", ORV_SOURCE_DIR "/install/fonts.conf");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
