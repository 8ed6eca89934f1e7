#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/FilePlace.h"
#include "platform/InstalledFonts.h"
#include "tests/FileOwnership.h"

namespace {

// An alias no system configuration knows, and the rest of the system's configuration.
const QByteArray kConf =
    "<?xml version=\"1.0\"?>\n<fontconfig>\n"
    "  <alias binding=\"strong\"><family>OrvTestFamily</family>"
    "<prefer><family>IPAGothic</family></prefer></alias>\n"
    "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n</fontconfig>\n";

// The family fontconfig's current configuration draws `family` with.
QString matchedFamily(const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* name = nullptr;
    QString found;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        found = QString::fromUtf8(reinterpret_cast<const char*>(name));
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// FONTCONFIG_FILE unset and fontconfig on the system's configuration for the test, the variable
// as it was afterwards.
class SavedVariable {
public:
    SavedVariable() : m_saved(qgetenv("FONTCONFIG_FILE")) {
        qunsetenv("FONTCONFIG_FILE");
        FcInitReinitialize();
    }
    ~SavedVariable() {
        if (m_saved.isEmpty())
            qunsetenv("FONTCONFIG_FILE");
        else
            qputenv("FONTCONFIG_FILE", m_saved);
    }

private:
    QByteArray m_saved;
};

}  // namespace

TEST(InstalledFonts, LoadsTheInstallationsAliasesOnlyWhenNoOtherFileIsNamed) {
    const SavedVariable saved;
    ASSERT_NE(matchedFamily("OrvTestFamily"), QStringLiteral("IPAGothic"));
    QTemporaryDir dir;
    EXPECT_FALSE(InstalledFonts::use(dir.path()));  // no exe/fonts.conf yet
    EXPECT_FALSE(InstalledFonts::use(QString()));
    // The shared Ini/ of earlier installations is no place for it any more.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Ini"));
    ASSERT_TRUE(put(dir.filePath("Ini/fonts.conf"), kConf));
    EXPECT_FALSE(InstalledFonts::use(dir.path()));
    ASSERT_TRUE(QDir(dir.path()).mkpath("exe"));
    ASSERT_TRUE(put(dir.filePath("exe/fonts.conf"), kConf));
    qputenv("FONTCONFIG_FILE", "/elsewhere.conf");
    EXPECT_FALSE(InstalledFonts::use(dir.path()));
    EXPECT_EQ(qgetenv("FONTCONFIG_FILE"), "/elsewhere.conf");
    qunsetenv("FONTCONFIG_FILE");
    EXPECT_TRUE(InstalledFonts::use(dir.path()));
    EXPECT_EQ(matchedFamily("OrvTestFamily"), QStringLiteral("IPAGothic"));
    // Nothing a program it starts would take for its own.
    EXPECT_FALSE(qEnvironmentVariableIsSet("FONTCONFIG_FILE"));
}

// Fontconfig would wait for good in the open of a FIFO and read every file of a folder: only a
// regular file is handed to it.
TEST(InstalledFonts, AFontsConfThatIsNoRegularFileIsNotHandedOver) {
    const SavedVariable saved;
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
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath("exe"));
        ASSERT_TRUE(kind.make(dir.filePath("exe/fonts.conf"), dir.filePath("spare")));
        EXPECT_FALSE(InstalledFonts::use(dir.path()));
        EXPECT_FALSE(qEnvironmentVariableIsSet("FONTCONFIG_FILE"));
    }
}

// The installation's owner links fonts.conf to a root-only file: root's program reads none of it.
// The owner's link to the owner's own file is read.
TEST(InstalledFonts, AFontsConfBehindAnotherUsersLinkIsNotRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
    const SavedVariable saved;
    for (const bool ownersFile : {false, true}) {
        SCOPED_TRACE(ownersFile ? "owner's file" : "root-only file");
        ASSERT_NE(matchedFamily("OrvTestFamily"), QStringLiteral("IPAGothic"));
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath("exe") && QDir(dir.path()).mkpath("secret"));
        ASSERT_TRUE(FileOwnership::give(dir.filePath("exe"), 1234, 1234, 0775));
        ASSERT_TRUE(FileOwnership::give(dir.filePath("secret"), 0, 0, 0700));
        const QString target = dir.filePath(ownersFile ? "exe/own.conf" : "secret/root.conf");
        ASSERT_TRUE(put(target, kConf));
        ASSERT_TRUE(
            FileOwnership::give(target, ownersFile ? 1234 : 0, ownersFile ? 1234 : 0, 0600));
        const QString conf = dir.filePath("exe/fonts.conf");
        ASSERT_TRUE(QFile::link(target, conf));
        ASSERT_EQ(::lchown(QFile::encodeName(conf).constData(), 1234, 1234), 0);

        EXPECT_EQ(InstalledFonts::use(dir.path()), ownersFile);
        EXPECT_EQ(matchedFamily("OrvTestFamily") == QStringLiteral("IPAGothic"), ownersFile);
        EXPECT_EQ(FilePlace::refusedLink(conf).isEmpty(), ownersFile);
    }
}
