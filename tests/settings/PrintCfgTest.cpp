#include <gtest/gtest.h>

#include "settings/printcfg/c_RptIniFileIO.h"
#include "tests/settings/IniTestSupport.h"

TEST(PrintCfg, WrittenValueIsSeenByAnotherObject) {
    TempWinDir win;
    c_RptIniFileIO a;
    a.setMyTan("ABC");
    c_RptIniFileIO b;
    EXPECT_EQ(b.MyTan(), "ABC");
    EXPECT_TRUE(TempWinDir::read(win.file("OrvPrint.ini")).contains("MyTan =ABC"));
}
