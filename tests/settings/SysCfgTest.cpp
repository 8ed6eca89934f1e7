#include <gtest/gtest.h>

#include "settings/syscfg/c_IniFileIO.h"
#include "tests/settings/IniTestSupport.h"

TEST(SysCfg, ReadsOrvsysIniInTheWindowsFolder) {
    TempWinDir win;
    TempWinDir::write(win.file("Orvsys.ini"),
                      "[FileName]\r\nORVPATH=/opt/orv\r\n[Comm]\r\nCommSpeed=9600\r\n"
                      "CommDevice2=/dev/pts/7\r\n");
    c_IniFileIO ini;
    EXPECT_EQ(ini.iRc(), -1);
    EXPECT_EQ(ini.OrvPath(), "/opt/orv");
    EXPECT_EQ(ini.CommSpeed(), "9600");
    EXPECT_EQ(ini.CommDevice(2), "/dev/pts/7");
    EXPECT_EQ(ini.CommDevice(1), "");
    EXPECT_EQ(ini.LastBusiDt(), "");
}
