#include "platform/ProgramSteering.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "platform/AccessRight.h"
#include "platform/FilePlace.h"
#include "platform/InstalledFonts.h"
#include "platform/MsgBox.h"
#include "platform/SteeringTrust.h"
#include "platform/SystemErrorText.h"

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

QString folderOfProgram(const QString& exeLink) {
    QByteArray raw(4096, '\0');
    const ssize_t n =
        ::readlink(QFile::encodeName(exeLink).constData(), raw.data(), size_t(raw.size()));
    if (n <= 0) return QString();
    raw.truncate(n);
    // Only the file's name may carry the kernel's " (deleted)"; the folder is never read
    // through the file, which an upgrade may have replaced.
    const QString folder = QFileInfo(QFile::decodeName(raw)).absolutePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

QString programsFolder() {
    // Taken once, at the start: the programs started later are those in this folder then,
    // whatever became of the running program's own file or of the name it was started by.
    static const QString folder = folderOfProgram(QStringLiteral("/proc/self/exe"));
    return folder;
}

namespace {

QString& namedFolder() {
    static QString folder;
    return folder;
}

// `path` made absolute from the current folder; cleaned only where no ".." could cross a link.
QString absoluteAsNamed(const QString& path) {
    const QString absolute =
        path.startsWith(QLatin1Char('/')) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    return absolute.contains(QStringLiteral("..")) ? absolute : QDir::cleanPath(absolute);
}

// Where the shell found a bare name on PATH.
QString searchedOnPath(const QString& name) {
    const QStringList folders =
        qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::KeepEmptyParts);
    for (const QString& folder : folders) {
        const QString candidate =
            (folder.isEmpty() ? QStringLiteral(".") : folder) + QLatin1Char('/') + name;
        if (::access(QFile::encodeName(candidate).constData(), X_OK) == 0 &&
            QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

}  // namespace

void noteStartName(const char* argv0) {
    namedFolder().clear();
    if (!argv0 || !*argv0) return;
    QString name = QFile::decodeName(argv0);
    if (!name.contains(QLatin1Char('/'))) name = searchedOnPath(name);
    if (name.isEmpty()) return;
    name = absoluteAsNamed(name);
    // A link to the program file (a launcher's) leads to its folder; the folders on the way
    // stay as named.
    for (int hops = 0; hops < 40 && QFileInfo(name).isSymLink(); ++hops) {
        QByteArray raw(4096, '\0');
        const ssize_t n =
            ::readlink(QFile::encodeName(name).constData(), raw.data(), size_t(raw.size()));
        if (n <= 0) return;
        raw.truncate(n);
        const QString text = QFile::decodeName(raw);
        name = absoluteAsNamed(text.startsWith(QLatin1Char('/'))
                                   ? text
                                   : QFileInfo(name).path() + QLatin1Char('/') + text);
    }
    const QString folder = QFileInfo(name).path();
    // Only a name that led to this very program's folder at the start is kept.
    if (QFileInfo(folder).canonicalFilePath() == programsFolder()) namedFolder() = folder;
}

const SteeringTrust& installationTrust() {
    // Taken once, from the installation the running program came from: a folder or link
    // another user owns on the way the program was named by never makes that user trusted.
    static const SteeringTrust trust =
        SteeringTrust::forInstallation(QFileInfo(programsFolder()).path());
    return trust;
}

QString startFolder() {
    const QString named = namedFolder();
    if (named.isEmpty()) return programsFolder();
    // The name is followed only while no one but the trusted may change a folder or link on
    // it; else the program's own folder, where it still is (where not, the start names what
    // another may change).
    if (!installationTrust().check(named)) return named;
    return QFileInfo(programsFolder()).isDir() ? programsFolder() : named;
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

QString whyNotRunnable(const QString& program) {
    struct stat st {};
    if (::stat(QFile::encodeName(program).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("「%1」 が ありません。").arg(program)
                               : QStringLiteral("「%1」 を 調べられません（%2）。")
                                     .arg(program, systemErrorText(errno));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("「%1」 は %2 で、 プログラム の ファイル では ありません。")
            .arg(program, FilePlace::kindName(st.st_mode));
    if (::access(QFile::encodeName(program).constData(), X_OK) != 0)
        return QStringLiteral("「%1」（所有者 「%2」、 モード %3）を 実行 できません（%4）。")
            .arg(program, AccessRight::userName(st.st_uid),
                 QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')),
                 systemErrorText(errno));
    return QString();
}

QString startRefusal(const QString& program) {
    // What cannot start is said before anything is done for it.
    if (const QString why = whyNotRunnable(program); !why.isEmpty()) return why;
    const SteeringTrust& trust = installationTrust();
    if (const auto finding = trust.check(program)) return trust.describe(*finding);
    return QString();
}

QString prepare(const QString& orvPath) {
    // Before Qt reads its paths: a qt.conf in the programs' folder is never read.
    useCompiledQtConf();
    const QString programs = programsFolder();
    const SteeringTrust& trust = installationTrust();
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
