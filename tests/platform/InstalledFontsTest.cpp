#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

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

// Fontconfig would wait for good in the open of a FIFO and read every file of a folder: only a
// regular file is handed to it.
TEST(InstalledFonts, AFontsConfThatIsNoRegularFileIsNotHandedOver) {
    const QByteArray saved = qgetenv("FONTCONFIG_FILE");
    const struct {
        const char* what;
        std::function<bool(const QString& path, const QString& spare)> make;
    } kinds[] = {
        {"FIFO",
         [](const QString& p, const QString&) {
             return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0;
         }},
        {"folder", [](const QString& p, const QString&) { return QDir().mkdir(p); }},
        {"link to /dev/null",
         [](const QString& p, const QString&) { return QFile::link("/dev/null", p); }},
        {"link to a FIFO",
         [](const QString& p, const QString& s) {
             return ::mkfifo(QFile::encodeName(s).constData(), 0644) == 0 && QFile::link(s, p);
         }},
        {"dangling link", [](const QString& p, const QString& s) { return QFile::link(s, p); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        qunsetenv("FONTCONFIG_FILE");
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath("Ini"));
        ASSERT_TRUE(kind.make(dir.filePath("Ini/fonts.conf"), dir.filePath("spare")));
        EXPECT_FALSE(InstalledFonts::use(dir.path()));
        EXPECT_FALSE(qEnvironmentVariableIsSet("FONTCONFIG_FILE"));
    }
    if (saved.isEmpty())
        qunsetenv("FONTCONFIG_FILE");
    else
        qputenv("FONTCONFIG_FILE", saved);
}
