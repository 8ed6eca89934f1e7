#include "platform/HomeSteering.h"

#include <fontconfig/fontconfig.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/ProgramSteering.h"
#include "platform/SteeringTrust.h"
#include "platform/WinPaths.h"

namespace HomeSteering {

const Base kBases[4] = {{"XDG_CONFIG_HOME", ".config"},
                        {"XDG_CACHE_HOME", ".cache"},
                        {"XDG_DATA_HOME", ".local/share"},
                        {"XDG_STATE_HOME", ".local/state"}};

namespace {

bool isOwnFolder(const QString& path) {
    struct stat st {};
    return QDir::isAbsolutePath(path) && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The folder itself, or the nearest folder above it that exists.
QString nearestExisting(QString path) {
    while (!exists(path) && path != u'/') path = QFileInfo(path).path();
    return path;
}

// A folder no one can make, root included, as a file stands in its way: what is another's
// becomes this, so that nothing is read from it or made in it.
QString nowhere(const char* variable) {
    return QStringLiteral("/dev/null/") + QString::fromLatin1(variable);
}

// Fontconfig's own folder of configuration, where a relative name is found without
// $FONTCONFIG_PATH.
constexpr char kFontconfigFolder[] = "/etc/fonts";

// Whether another may change `folder` of $FONTCONFIG_PATH or what fontconfig reads in it: its
// fonts.conf, and conf.d or any folder an include names there with the files in it.
bool fontconfigFolderIsAnothers(const SteeringTrust& trust, const QString& folder) {
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // A missing folder is another's where they may make it.
    if (trust.check(nearestExisting(path))) return true;
    if (!QFileInfo(path).isDir()) return false;
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo& entry : QDir(path).entryInfoList(all)) {
        if (trust.check(entry.filePath())) return true;
        if (!entry.isDir()) continue;
        for (const QFileInfo& inner : QDir(entry.filePath()).entryInfoList(all))
            if (trust.check(inner.filePath())) return true;
    }
    return false;
}

// $FONTCONFIG_PATH comes before fontconfig's own folder wherever a relative name is looked for:
// the system configuration's conf.d, a relative $FONTCONFIG_FILE.
void dropForeignFontconfigPath(const SteeringTrust& trust) {
    const QStringList folders =
        qEnvironmentVariable("FONTCONFIG_PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        if (fontconfigFolderIsAnothers(trust, folder)) {
            qunsetenv("FONTCONFIG_PATH");
            return;
        }
    }
}

void dropForeignFontconfigFile(const SteeringTrust& trust) {
    const QString name = qEnvironmentVariable("FONTCONFIG_FILE");
    if (name.isEmpty()) return;
    for (const QString& place : fontconfigFilePlaces(name)) {
        // A missing file is another's where they may make it.
        if (trust.check(nearestExisting(QDir::cleanPath(place)))) {
            qunsetenv("FONTCONFIG_FILE");
            return;
        }
    }
}

}  // namespace

QStringList fontconfigFilePlaces(const QString& name) {
    if (name.startsWith(QStringLiteral("~/"))) {
        const QString home = qEnvironmentVariable("HOME");
        return {home.isEmpty() ? name : QDir(home).filePath(name.mid(2))};
    }
    if (QDir::isAbsolutePath(name)) return {name};
    QStringList folders = qEnvironmentVariable("FONTCONFIG_PATH").split(u':', Qt::SkipEmptyParts);
    folders << QString::fromLatin1(kFontconfigFolder);
    QStringList places;
    for (const QString& folder : folders)
        places << QDir(QDir(folder).absolutePath()).filePath(name);
    return places;
}

QString ownHome() {
    if (qEnvironmentVariableIsSet("HOME")) {
        const QString given = qEnvironmentVariable("HOME");
        return isOwnFolder(given) ? given : QString();
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return QString();
    const QString recorded = QFile::decodeName(found->pw_dir);
    return isOwnFolder(recorded) ? recorded : QString();
}

QString folderOf(const Base& base) {
    const QString given = qEnvironmentVariable(base.variable);
    if (!given.isEmpty()) return given;
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QString() : QDir(home).filePath(QString::fromLatin1(base.underHome));
}

bool isOwn(const SteeringTrust& trust, const QString& folder) {
    if (!QDir::isAbsolutePath(folder)) return false;
    const QString there = nearestExisting(QDir::cleanPath(folder));
    struct stat st {};
    return ::stat(QFile::encodeName(there).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && !trust.check(there);
}

QStringList fontconfigPlaces(const QString& home, const QString& config, const QString& data,
                             const QString& cache) {
    QStringList places;
    auto add = [&](const QString& base, const QString& name) {
        if (base.isEmpty()) return;
        const QString path = QDir(base).filePath(name);
        if (exists(path)) places << path;
    };
    // Fontconfig reads every file in a conf.d folder.
    auto addFolder = [&](const QString& base, const QString& name) {
        add(base, name);
        const QString folder = QDir(base).filePath(name);
        if (base.isEmpty() || !QFileInfo(folder).isDir()) return;
        const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) places << QDir(folder).filePath(entry);
    };
    add(config, QStringLiteral("fontconfig"));
    add(config, QStringLiteral("fontconfig/fonts.conf"));
    addFolder(config, QStringLiteral("fontconfig/conf.d"));
    add(home, QStringLiteral(".fonts.conf"));
    addFolder(home, QStringLiteral(".fonts.conf.d"));
    add(data, QStringLiteral("fonts"));
    add(home, QStringLiteral(".fonts"));
    add(cache, QStringLiteral("fontconfig"));
    add(home, QStringLiteral(".fontconfig"));
    return places;
}

bool fontconfigMayUseHome(const SteeringTrust& trust, const QString& home, const QString& config,
                          const QString& data, const QString& cache) {
    if (home.isEmpty() || !isOwn(trust, home)) return false;
    for (const QString& place : fontconfigPlaces(home, config, data, cache))
        if (trust.check(place)) return false;
    return true;
}

void prepare(const SteeringTrust& trust) {
    // The file is judged where the user's folders would have it found, then the folders.
    dropForeignFontconfigFile(trust);
    dropForeignFontconfigPath(trust);
    // Orvsys.ini is found through the home and the config folder: it stays where it was found,
    // for this program and those it starts.
    auto keepWindowsFolder = [] {
        if (qEnvironmentVariableIsEmpty("ORV_WINDIR"))
            qputenv("ORV_WINDIR", QFile::encodeName(WinPaths::windowsFolder()));
    };
    const QString given = qEnvironmentVariable("HOME");
    if (!given.isEmpty() && ownHome().isEmpty()) {
        keepWindowsFolder();
        // The display stays reachable: its key is no steering.
        const QString key = QDir(given).filePath(QStringLiteral(".Xauthority"));
        if (qEnvironmentVariableIsEmpty("XAUTHORITY") && exists(key))
            qputenv("XAUTHORITY", QFile::encodeName(key));
        // Whatever a library finds through $HOME (fontconfig's ~/.fonts, X's ~/.Xdefaults and
        // ~/.icons, CUPS's ~/.cups) is then found nowhere.
        qputenv("HOME", QFile::encodeName(nowhere("HOME")));
    }
    for (const Base& base : kBases) {
        const QString folder = folderOf(base);
        if (folder.isEmpty() || isOwn(trust, folder)) continue;
        if (&base == &kBases[0]) keepWindowsFolder();
        qputenv(base.variable, QFile::encodeName(nowhere(base.variable)));
    }
    const QString home = ownHome();
    // Fontconfig finds ~/.fonts.conf, ~/.fonts and its caches through $HOME alone: where it may
    // not use them, it uses no home at all.
    if (!fontconfigMayUseHome(trust, home, folderOf(kBases[0]), folderOf(kBases[2]),
                              folderOf(kBases[1])))
        FcConfigEnableHome(FcFalse);
}

void prepare() {
    prepare(SteeringTrust::forInstallation(QFileInfo(ProgramSteering::programsFolder()).path()));
}

}  // namespace HomeSteering
