/*
 * Checks WinPaths: where the Windows folder is taken from the environment, how backslashed paths
 * map onto existing folders, and joining with or without slashes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/WinPaths.h"

TEST(WinPaths, WindowsFolderFollowsEnvironment) {
    qputenv("ORV_WINDIR", "/tmp/orvwin");
    EXPECT_EQ(WinPaths::windowsFolder(), "/tmp/orvwin");
    qunsetenv("ORV_WINDIR");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(WinPaths::windowsFolder(), "/tmp/cfg/orvane");
    qunsetenv("XDG_CONFIG_HOME");
    // With neither variable set, it falls back to .config under the home folder.
    EXPECT_EQ(WinPaths::windowsFolder(), QDir::homePath() + "/.config/orvane");
}

TEST(WinPaths, BackslashesAndCaseOfExistingFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("DB"));
    const QString root = dir.path();
    // db matches the existing DB in any case, while a missing part is left as given.
    EXPECT_EQ(WinPaths::nativePath(root + "\\db\\orvsys.mdb"), root + "/DB/orvsys.mdb");
    EXPECT_EQ(WinPaths::nativePath(root + "\\DB\\"), root + "/DB/");
    EXPECT_EQ(WinPaths::nativePath(root + "/missing/x"), root + "/missing/x");
    EXPECT_EQ(WinPaths::nativePath("rel\\name.ini"), "rel/name.ini");
}

TEST(WinPaths, Join) {
    EXPECT_EQ(WinPaths::join("/a", "b"), "/a/b");
    EXPECT_EQ(WinPaths::join("/a/", "b"), "/a/b");
    EXPECT_EQ(WinPaths::join("", "b"), "b");
}
