#include "platform/ProgramSteering.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/InstalledFonts.h"
#include "platform/MsgBox.h"
#include "platform/SteeringTrust.h"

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
// in it, so that the list names the programs' folder, which Qt adds on its own once the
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
    // Fontconfig reads the installation's fonts.conf wherever the system ini puts the
    // installation; the programs start one another from their own folder, not from there.
    if (!orvPath.isEmpty()) paths << InstalledFonts::confPath(orvPath);
    for (const QString& path : paths) {
        if (!present(path)) continue;
        if (const auto finding = trust.check(path)) return refusalText(trust, *finding);
    }
    return QString();
}

bool trustedKindFolder(const SteeringTrust& trust, const QString& folder) {
    if (trust.check(folder)) return false;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    // Qt looks at every file there, whatever its name, and loads any that carries a plugin's
    // metadata.
    for (const QFileInfo& file : files)
        if (trust.check(file.filePath())) return false;
    return true;
}

QStringList trustedPluginFolders(const SteeringTrust& trust, const QStringList& paths) {
    QStringList kept;
    for (const QString& path : paths) {
        bool trusted = !trust.check(path).has_value();
        const QStringList kinds =
            QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& kind : kinds)
            trusted = trusted && trustedKindFolder(trust, QDir(path).filePath(kind));
        if (trusted) kept << path;
    }
    return kept;
}

QString startRefusal(const QString& program) {
    if (!present(program)) return QString();  // the start says it is missing
    const SteeringTrust trust = SteeringTrust::forInstallation(QFileInfo(programsFolder()).path());
    if (const auto finding = trust.check(program)) return trust.describe(*finding);
    return QString();
}

QString prepare(const QString& orvPath) {
    // Before Qt reads its paths: a qt.conf in the programs' folder is never read.
    useCompiledQtConf();
    const QString programs = programsFolder();
    const SteeringTrust trust = SteeringTrust::forInstallation(QFileInfo(programs).path());
    // The installation carries no plugins: its folder is no plugin folder, whatever names it.
    QStringList plugins = qtPluginFolders(programs);
    plugins.removeAll(programs);
    QCoreApplication::setLibraryPaths(trustedPluginFolders(trust, plugins));
    const QString platformPlugins = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!platformPlugins.isEmpty() && !trustedKindFolder(trust, platformPlugins))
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
