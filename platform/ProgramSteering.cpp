#include "platform/ProgramSteering.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/InstalledFonts.h"
#include "platform/MsgBox.h"
#include "platform/SteeringTrust.h"
#include "platform/WinPaths.h"

// Outside any namespace, as the resource's initialiser is.
static void registerCompiledQtConf() { Q_INIT_RESOURCE(orvqtconf); }

namespace ProgramSteering {

namespace {

const QStringList kPrograms{QStringLiteral("Main"), QStringLiteral("Master"),
                            QStringLiteral("Invoxa")};

bool present(const QString& path) { return QFileInfo(path).isSymLink() || QFileInfo::exists(path); }

// The steering things of one programs' folder: the folder itself (SteeringTrust checks every
// folder above it too), the programs in it and, where Qt would look for it, qt.conf.
QStringList steeringIn(const QString& folder, bool withQtConf) {
    QStringList paths{folder};
    for (const QString& name : kPrograms) paths << QDir(folder).filePath(name);
    if (withQtConf) paths << QDir(folder).filePath(QStringLiteral("qt.conf"));
    return paths;
}

QString refusalText(const SteeringTrust& trust, const SteeringTrust::Finding& finding) {
    return QStringLiteral("ほかの ユーザー が 書き換えられる ものが あるため、 起動 できません。") +
           QStringLiteral("\r\n\r\n") + trust.describe(finding);
}

// Qt's own paths before it reads any: the environment's plugin folder with the programs' folder
// in it, so that the list below names the programs' folder, which Qt adds on its own once the
// application exists, and a list set without it keeps it out.
QStringList qtPluginFolders(const QString& programs) {
    const QByteArray saved = qgetenv("QT_PLUGIN_PATH");
    const bool had = qEnvironmentVariableIsSet("QT_PLUGIN_PATH");
    qputenv("QT_PLUGIN_PATH",
            QFile::encodeName(programs) + (saved.isEmpty() ? QByteArray() : ":" + saved));
    const QStringList paths = QCoreApplication::libraryPaths();
    if (had)
        qputenv("QT_PLUGIN_PATH", saved);
    else
        qunsetenv("QT_PLUGIN_PATH");
    return paths;
}

}  // namespace

void useCompiledQtConf() { registerCompiledQtConf(); }

QString programsFolder() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        .absolutePath();
}

QString refusal(const SteeringTrust& trust, const QString& programs, const QString& orvPath) {
    QStringList paths = steeringIn(programs, true);
    if (!orvPath.isEmpty()) {
        const QString exe = WinPaths::nativePath(orvPath + QStringLiteral("\\exe"));
        // The programs start one another from the installation's exe/, which may be another
        // folder than the running program's (links to the programs).
        if (QFileInfo(exe).canonicalFilePath() != programs && present(exe))
            paths << steeringIn(exe, false);
        paths << InstalledFonts::confPath(orvPath);
    }
    for (const QString& path : paths) {
        if (!present(path)) continue;
        if (const auto finding = trust.check(path)) return refusalText(trust, *finding);
    }
    return QString();
}

QStringList trustedPluginFolders(const SteeringTrust& trust, const QStringList& paths) {
    QStringList kept;
    for (const QString& path : paths) {
        bool trusted = !trust.check(path).has_value();
        const QStringList kinds =
            QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& kind : kinds)
            trusted = trusted && !trust.check(QDir(path).filePath(kind)).has_value();
        if (trusted) kept << path;
    }
    return kept;
}

QString prepare(const QString& orvPath) {
    // Before Qt reads its paths: a qt.conf in the programs' folder is never read.
    useCompiledQtConf();
    const QString programs = programsFolder();
    const SteeringTrust trust = SteeringTrust::forInstallation(QFileInfo(programs).path());
    QCoreApplication::setLibraryPaths(trustedPluginFolders(trust, qtPluginFolders(programs)));
    const QString platformPlugins = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!platformPlugins.isEmpty() && trustedPluginFolders(trust, {platformPlugins}).isEmpty())
        qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    const QString why = refusal(trust, programs, orvPath);
    // Fontconfig reads its configuration once: a fonts.conf another may change is never read.
    if (why.isEmpty()) InstalledFonts::use(orvPath);
    return why;
}

bool mayStart(const QString& refusal) {
    if (refusal.isEmpty()) return true;
    MsgBox(refusal, vbOKOnly | vbCritical, QStringLiteral("起動エラー"));
    return false;
}

}  // namespace ProgramSteering
