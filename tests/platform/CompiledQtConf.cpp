// The programs' own qt.conf names Qt's installed paths: with it in use, plugins and translations
// are found where Qt itself puts them, not under the programs' folder (a qt.conf's default
// prefix). No application object here: Qt reads its paths on first use, after the registration.
#include <gtest/gtest.h>

#include <QFile>
#include <QLibraryInfo>
#include <QProcess>

#include "platform/ProgramSteering.h"

namespace {

// What Qt's own tool says, which reads no qt.conf of ours.
QString installed(const QString& key) {
    QProcess qtpaths;
    qtpaths.start(QStringLiteral("qtpaths6"), {QStringLiteral("--query"), key});
    if (!qtpaths.waitForFinished(30000)) return QString();
    return QString::fromLocal8Bit(qtpaths.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(CompiledQtConf, PluginsAndTranslationsResolveToQtsInstalledFolders) {
    ProgramSteering::useCompiledQtConf();
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/qt/etc/qt.conf")));
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    EXPECT_TRUE(QFile::exists(plugins + QStringLiteral("/platforms/libqoffscreen.so")))
        << plugins.toStdString();
    const QString wantPlugins = installed(QStringLiteral("QT_INSTALL_PLUGINS"));
    if (wantPlugins.isEmpty()) GTEST_SKIP() << "qtpaths6 is not installed";
    EXPECT_EQ(plugins, wantPlugins);
    EXPECT_EQ(translations, installed(QStringLiteral("QT_INSTALL_TRANSLATIONS")));
}
