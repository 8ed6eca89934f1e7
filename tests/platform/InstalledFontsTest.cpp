#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/InstalledFonts.h"

TEST(InstalledFonts, PointsFontconfigAtTheInstallationOnlyWhenUnset) {
    const QByteArray saved = qgetenv("FONTCONFIG_FILE");
    qunsetenv("FONTCONFIG_FILE");
    QTemporaryDir dir;
    EXPECT_FALSE(InstalledFonts::use(dir.path()));  // no Ini/fonts.conf yet
    EXPECT_FALSE(InstalledFonts::use(QString()));
    ASSERT_TRUE(QDir(dir.path()).mkpath("Ini"));
    QFile conf(dir.filePath("Ini/fonts.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.close();
    EXPECT_TRUE(InstalledFonts::use(dir.path()));
    EXPECT_EQ(qgetenv("FONTCONFIG_FILE"), QFile::encodeName(dir.filePath("Ini/fonts.conf")));
    qputenv("FONTCONFIG_FILE", "/elsewhere.conf");
    EXPECT_FALSE(InstalledFonts::use(dir.path()));
    EXPECT_EQ(qgetenv("FONTCONFIG_FILE"), "/elsewhere.conf");
    if (saved.isEmpty())
        qunsetenv("FONTCONFIG_FILE");
    else
        qputenv("FONTCONFIG_FILE", saved);
}
