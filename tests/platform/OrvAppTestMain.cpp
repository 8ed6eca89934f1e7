// main() for tests that need the programs' own application object (widgets offscreen).
#include <gtest/gtest.h>

#include "common/OrvApplication.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OrvApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
