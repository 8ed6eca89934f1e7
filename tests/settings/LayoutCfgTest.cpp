#include <gtest/gtest.h>

#include "platform/OrvError.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "tests/settings/IniTestSupport.h"

TEST(LayoutCfg, IndexedKeyAndRange) {
    TempWinDir win;
    c_ListIniFileIO a;
    a.setSprdMainZai(12, "x");
    EXPECT_EQ(c_ListIniFileIO().SprdMainZai(12), "x");
    EXPECT_THROW(a.MasLabel(5), OrvError);
}
