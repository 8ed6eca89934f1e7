// What the programs find through the home steers them only where it is the running user's own.
#include "platform/HomeSteering.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <functional>

#include "platform/SteeringTrust.h"
#include "tests/FileOwnership.h"

namespace {

// Used as both user and group id with give and giveTree. Every trust passed to prepare in this
// file names only user 0, so whatever is given to this id counts as another user's.
constexpr uid_t kOther = 5678;  // another user, who owns a home of their own

using FileOwnership::give;

// The file is opened write-only, which empties it first. The result is true only when it opened
// and every byte was written. The default bytes are an empty fontconfig document, so a planted
// conf has an owner and a mode to judge but adds no rule of its own.
bool put(const QString& path, const QByteArray& bytes = "<fontconfig/>\n") {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every case starts with all of these unset, so its `after` map is checked against only what its
// shape set and what prepare changed. A variable prepare sets but missing here would carry over
// from one case into the next.
const char* const kVariables[] = {"HOME",          "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                  "XDG_DATA_HOME", "XDG_STATE_HOME",  "ORV_WINDIR",
                                  "XAUTHORITY"};

// The variables prepare() reads or sets, and fontconfig's use of the home, as they were before.
class SavedEnvironment {
public:
    // Only variables that are set are saved, so one set to an empty value comes back set and
    // empty, and one that was unset stays unset. All are then cleared before the test shapes its
    // own.
    SavedEnvironment() {
        for (const char* name : kVariables)
            if (qEnvironmentVariableIsSet(name)) m_saved.insert(name, qgetenv(name));
        for (const char* name : kVariables) qunsetenv(name);
    }
    // Unsetting comes first, so variables that prepare set but that were unset before are gone.
    // Restoring first and unsetting after would wipe the saved values. Fontconfig's use of the
    // home is turned back on because prepare may turn it off.
    ~SavedEnvironment() {
        for (const char* name : kVariables) qunsetenv(name);
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
            qputenv(it.key().constData(), it.value());
        FcConfigEnableHome(FcTrue);
    }

private:
    // Holds only the variables that were set, keyed by name.
    QMap<QByteArray, QByteArray> m_saved;
};

// `folder` and everything in it given to `uid`.
bool giveTree(const QString& folder, uid_t uid, gid_t gid) {
    // The iterator never yields `folder` itself, so the folder is given separately before the
    // walk.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // lchown gives a link itself, not what it points to, so no file outside the tree changes
    // owner.
    bool ok = ::lchown(QFile::encodeName(folder).constData(), uid, gid) == 0;
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), uid, gid) == 0 && ok;
    return ok;
}

// What `folder` holds, all the way down.
QStringList tree(const QString& folder) {
    // Full paths are sorted, so two listings of the same tree compare equal whatever order the
    // iterator walked in.
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    found.sort();
    return found;
}

// FcConfigEnableHome returns the setting it replaces. Setting it and then putting the old value
// back reads the setting without changing it.
bool fontconfigUsesHome() {
    const FcBool was = FcConfigEnableHome(FcTrue);
    FcConfigEnableHome(was);
    return was;
}

// Whether fontconfig, read anew, gives `family` the alias "VL Gothic" that a planted conf names.
bool aliasedToVlGothic(const char* family) {
    // Fontconfig rereads its configuration under the current environment, so a change prepare made
    // takes effect here.
    FcInitReinitialize();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    // A null config means the current one. A strong alias with a prefer puts "VL Gothic" ahead of
    // the asked family, so it is the first family (index 0) only when the planted conf was read.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcChar8* found = nullptr;
    // `found` points into the pattern, so it is compared before the pattern is destroyed.
    const bool aliased = FcPatternGetString(pattern, FC_FAMILY, 0, &found) == FcResultMatch &&
                         QByteArray(reinterpret_cast<const char*>(found)) == "VL Gothic";
    FcPatternDestroy(pattern);
    return aliased;
}

}  // namespace

// <tmp>/mine (root's, the running user's) and <tmp>/theirs (another user's), each 0755 with a
// .config/fontconfig/fonts.conf of its owner. Each case shapes the homes and the variables and
// names what the variables hold afterwards ("" unset, "none" a folder no one can make) and
// whether fontconfig may use the home.
TEST(HomeSteering, TakesOnlyTheRunningUsersOwnHomeAndFolders) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    struct Case {
        const char* what;
        std::function<bool(const QString& base)> shape;
        // Only the listed variables are checked. An empty value also matches an unset variable,
        // because qEnvironmentVariable returns an empty string for both.
        QMap<QByteArray, QString> after;  // <tmp> stands for the base folder
        bool fontconfigHome;
    };
    // Always true, so steps chain with && in a shape. The first failing step ends the shape, and
    // the ASSERT on its result stops the case.
    auto set = [](const char* name, const QString& value) {
        qputenv(name, QFile::encodeName(value));
        return true;
    };
    // A case expects `none` followed by the variable's name, for example "/dev/null/HOME". It lies
    // under a device file, so no folder can be made there.
    const QString none = QStringLiteral("/dev/null/");
    const Case cases[] = {
        {"the user's own home",
         [&](const QString& b) { return set("HOME", b + "/mine"); },
         {{"HOME", "<tmp>/mine"},
          {"XDG_CONFIG_HOME", ""},
          {"XDG_CACHE_HOME", ""},
          {"ORV_WINDIR", ""}},
         true},
        {"another user's home (root under sudo -E)",
         [&](const QString& b) { return set("HOME", b + "/theirs"); },
         {{"HOME", none + "HOME"},
          {"XDG_CONFIG_HOME", none + "XDG_CONFIG_HOME"},
          {"XDG_CACHE_HOME", none + "XDG_CACHE_HOME"},
          {"XDG_DATA_HOME", none + "XDG_DATA_HOME"},
          {"XDG_STATE_HOME", none + "XDG_STATE_HOME"},
          {"ORV_WINDIR", "<tmp>/theirs/.config/orvane"},
          {"XAUTHORITY", ""}},
         false},
        {"another user's home with the display's key, Orvsys.ini's folder given",
         [&](const QString& b) {
             // ORV_WINDIR names the base folder and is kept as given. Because the .Xauthority file
             // exists in the other home, XAUTHORITY is expected to point at it, where the case
             // before expects it unset.
             return set("HOME", b + "/theirs") && set("ORV_WINDIR", b) &&
                    put(b + "/theirs/.Xauthority", "key");
         },
         {{"HOME", none + "HOME"},
          {"XDG_CONFIG_HOME", none + "XDG_CONFIG_HOME"},
          {"ORV_WINDIR", "<tmp>"},
          {"XAUTHORITY", "<tmp>/theirs/.Xauthority"}},
         false},
        {"another user's home, the config folder named in the user's own",
         [&](const QString& b) {
             // A config folder inside the user's own home is kept although HOME is not, and
             // ORV_WINDIR follows it: <tmp>/mine/.config/orvane.
             return set("HOME", b + "/theirs") && set("XDG_CONFIG_HOME", b + "/mine/.config");
         },
         {{"HOME", none + "HOME"},
          {"XDG_CONFIG_HOME", "<tmp>/mine/.config"},
          {"XDG_CACHE_HOME", none + "XDG_CACHE_HOME"},
          {"ORV_WINDIR", "<tmp>/mine/.config/orvane"}},
         false},
        {"the own home, the cache in another's",
         [&](const QString& b) {
             // Only the cache in the other home is replaced. The own home stays usable by
             // fontconfig.
             return set("HOME", b + "/mine") && set("XDG_CACHE_HOME", b + "/theirs/.cache");
         },
         {{"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", none + "XDG_CACHE_HOME"}, {"ORV_WINDIR", ""}},
         true},
        {"the own home, a data folder yet to be made in it",
         [&](const QString& b) {
             // A folder that does not exist yet in the own home is kept unchanged.
             return set("HOME", b + "/mine") && set("XDG_DATA_HOME", b + "/mine/new/share");
         },
         {{"XDG_DATA_HOME", "<tmp>/mine/new/share"}},
         true},
        {"the own home, the config in a folder everyone may write",
         [&](const QString& b) {
             // The folder is root's, but mode 0777 lets anyone write it, so the config variable
             // becomes none. ORV_WINDIR is still expected under the named path, <tmp>/open/orvane.
             return set("HOME", b + "/mine") && QDir(b).mkdir("open") &&
                    give(b + "/open", 0, 0, 0777) && set("XDG_CONFIG_HOME", b + "/open");
         },
         {{"XDG_CONFIG_HOME", none + "XDG_CONFIG_HOME"}, {"ORV_WINDIR", "<tmp>/open/orvane"}},
         true},
        {"the own home, its fonts.conf another's",
         [&](const QString& b) {
             // The variables stay as they are, but fontconfig may no longer read the home once one
             // of its conf files is another user's.
             return set("HOME", b + "/mine") &&
                    give(b + "/mine/.config/fontconfig/fonts.conf", kOther, kOther, 0644);
         },
         {{"XDG_CONFIG_HOME", ""}},
         false},
        {"the own home, a font folder another's",
         [&](const QString& b) {
             // A font folder given to another user turns off fontconfig's home. The subfolder
             // gives the tree something below it.
             return set("HOME", b + "/mine") && QDir(b).mkpath("mine/.fonts/theirs") &&
                    give(b + "/mine/.fonts", kOther, kOther, 0755);
         },
         {{"XDG_DATA_HOME", ""}},
         false},
        {"the own home, a conf.d file the group may write",
         [&](const QString& b) {
             // Mode 0664 with group 4321: the trust below resolves that group to kOther, so group
             // write counts as another user's. The empty map checks no variable, only fontconfig's
             // home.
             return set("HOME", b + "/mine") && QDir(b).mkpath("mine/.fonts.conf.d") &&
                    put(b + "/mine/.fonts.conf.d/10-x.conf") &&
                    give(b + "/mine/.fonts.conf.d/10-x.conf", 0, 4321, 0664);
         },
         {},
         false},
        {"the own home open to everyone",
         [&](const QString& b) {
             // With the home itself open to everyone, the config folder under it becomes none.
             return set("HOME", b + "/mine") && give(b + "/mine", 0, 0, 0777);
         },
         {{"XDG_CONFIG_HOME", none + "XDG_CONFIG_HOME"}},
         false},
    };
    // A group with a member outside the trusted users.
    const SteeringTrust trust({0}, [](gid_t gid) {
        // Maps a group to its members. Only 4321 has one; every other group has none.
        return gid == 4321 ? std::vector<uid_t>{kOther} : std::vector<uid_t>{};
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass has its own saver, so the environment and fontconfig's home are put back
        // before the next case shapes its own.
        const SavedEnvironment saved;
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString b = tmp.path();
        // The base folder is root's with mode 0755, so the parent alone never makes a case
        // untrusted.
        ASSERT_TRUE(give(b, 0, 0, 0755));
        for (const char* home : {"mine", "theirs"}) {
            ASSERT_TRUE(QDir(b).mkpath(QStringLiteral("%1/.config/fontconfig").arg(home)));
            ASSERT_TRUE(put(QStringLiteral("%1/%2/.config/fontconfig/fonts.conf").arg(b, home)));
        }
        // Only the other home is given away, after both homes are made. "mine" stays root's, the
        // running user's.
        ASSERT_TRUE(giveTree(b + "/theirs", kOther, kOther));
        ASSERT_TRUE(c.shape(b));
        // Taken after shaping but before prepare, so the check below catches anything prepare
        // makes in the other home.
        const QStringList theirs = tree(b + "/theirs");
        HomeSteering::prepare(trust);
        for (auto it = c.after.cbegin(); it != c.after.cend(); ++it) {
            QString expected = it.value();
            expected.replace(QStringLiteral("<tmp>"), b);
            EXPECT_EQ(qEnvironmentVariable(it.key().constData()), expected) << it.key().constData();
        }
        EXPECT_EQ(fontconfigUsesHome(), c.fontconfigHome);
        EXPECT_EQ(tree(b + "/theirs"), theirs) << "nothing made in another's home";
    }
}

// What fontconfig reads through the home once it may not use it: nothing of another's home,
// neither its fonts.conf nor its fonts, and no cache is made there.
TEST(HomeSteering, FontconfigReadsNothingOfAnotherUsersHome) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    const SavedEnvironment saved;
    // FONTCONFIG_FILE is saved and cleared, so fontconfig reads its default configuration instead
    // of a named file. SavedEnvironment does not cover this variable, so it is put back by hand at
    // the end.
    const QByteArray fontconfigFile = qgetenv("FONTCONFIG_FILE");
    qunsetenv("FONTCONFIG_FILE");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString home = tmp.filePath("theirs");
    ASSERT_TRUE(give(tmp.path(), 0, 0, 0755));
    ASSERT_TRUE(QDir(home).mkpath(".config/fontconfig"));
    // An alias no system configuration knows, to a family every installation has.
    ASSERT_TRUE(put(home + "/.config/fontconfig/fonts.conf",
                    "<?xml version=\"1.0\"?>\n<fontconfig><alias binding=\"strong\">"
                    "<family>OrvHomeFamily</family><prefer><family>VL Gothic</family></prefer>"
                    "</alias></fontconfig>\n"));
    // The conf is written first and then given away, so the whole home, file included, belongs to
    // kOther.
    ASSERT_TRUE(giveTree(home, kOther, kOther));
    qputenv("HOME", QFile::encodeName(home));
    auto matched = [] { return aliasedToVlGothic("OrvHomeFamily"); };
    // The fixture holds: fontconfig as it was reads the other user's fonts.conf.
    EXPECT_TRUE(matched());
    // A trust of user 0 with no group resolver.
    HomeSteering::prepare(SteeringTrust({0}));
    EXPECT_FALSE(matched());
    // Exactly the three planted entries: prepare and the reread made no cache or any other file in
    // the other home.
    EXPECT_EQ(tree(home), (QStringList{home + "/.config", home + "/.config/fontconfig",
                                       home + "/.config/fontconfig/fonts.conf"}));
    if (!fontconfigFile.isEmpty()) qputenv("FONTCONFIG_FILE", fontconfigFile);
    // Turned back on and reread, so later tests see fontconfig as it was configured before this
    // one.
    FcConfigEnableHome(FcTrue);
    FcInitReinitialize();
}

// FONTCONFIG_FILE steers what fontconfig parses and where it writes its cache: one that another
// user may change (or make, where it is missing) is none, wherever fontconfig would look for it.
TEST(HomeSteering, FontconfigFileAnotherMayChangeIsUnset) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    const SavedEnvironment saved;
    const QByteArray fontconfigFile = qgetenv("FONTCONFIG_FILE");
    const QByteArray fontconfigPath = qgetenv("FONTCONFIG_PATH");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString b = tmp.path();
    ASSERT_TRUE(give(b, 0, 0, 0755));
    for (const char* folder : {"mine", "theirs", "open", "sticky"})
        ASSERT_TRUE(QDir(b).mkdir(QString::fromLatin1(folder)));
    ASSERT_TRUE(give(b + "/mine", 0, 0, 0755));
    ASSERT_TRUE(give(b + "/theirs", kOther, kOther, 0755));
    ASSERT_TRUE(give(b + "/open", 0, 0, 0777));
    // Root's with mode 01777: the sticky bit keeps other users from removing or renaming root's
    // files in it.
    ASSERT_TRUE(give(b + "/sticky", 0, 0, 01777));
    for (const char* file : {"mine/fonts.conf", "theirs/fonts.conf", "open/fonts.conf",
                             "sticky/fonts.conf", "mine/theirs.conf"})
        ASSERT_TRUE(put(b + "/" + QString::fromLatin1(file)));
    ASSERT_TRUE(give(b + "/mine/theirs.conf", kOther, kOther, 0644));
    // Root owns it, but mode 0666 lets anyone write it.
    ASSERT_TRUE(give(b + "/mine/fonts.conf", 0, 0, 0666));  // anyone may write it
    ASSERT_TRUE(put(b + "/mine/own.conf"));
    struct Case {
        const char* what;
        QString file;
        QString path;  // FONTCONFIG_PATH
        bool kept;
    };
    // Each case names the file, the FONTCONFIG_PATH to look a relative name up through, and
    // whether FONTCONFIG_FILE survives prepare. For example, "fonts.conf" with no path is kept,
    // while the same name with <tmp>/theirs as the path is unset.
    const Case cases[] = {
        {"root's own file", b + "/mine/own.conf", {}, true},
        {"in a sticky folder, root's", b + "/sticky/fonts.conf", {}, true},
        {"a system file by a relative name", QStringLiteral("fonts.conf"), {}, true},
        {"another user's file", b + "/mine/theirs.conf", {}, false},
        {"a file anyone may write", b + "/mine/fonts.conf", {}, false},
        {"in another user's folder", b + "/theirs/fonts.conf", {}, false},
        {"in a folder anyone may write", b + "/open/fonts.conf", {}, false},
        {"missing, where another may make it", b + "/open/missing.conf", {}, false},
        {"missing in root's folder", b + "/mine/missing.conf", {}, true},
        {"a relative name found in another's folder", QStringLiteral("fonts.conf"), b + "/theirs",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("FONTCONFIG_FILE", QFile::encodeName(c.file));
        // A relative FONTCONFIG_FILE is judged where it is found through FONTCONFIG_PATH, so each
        // case sets the path or clears it.
        if (c.path.isEmpty())
            qunsetenv("FONTCONFIG_PATH");
        else
            qputenv("FONTCONFIG_PATH", QFile::encodeName(c.path));
        HomeSteering::prepare(SteeringTrust({0}));
        // An unset variable reads as an empty string, which is compared with QString().
        EXPECT_EQ(qEnvironmentVariable("FONTCONFIG_FILE"), c.kept ? c.file : QString());
    }
    qunsetenv("FONTCONFIG_FILE");
    qunsetenv("FONTCONFIG_PATH");
    // Restored only when it was non-empty, so one that was set to an empty value is left unset.
    if (!fontconfigFile.isEmpty()) qputenv("FONTCONFIG_FILE", fontconfigFile);
    if (!fontconfigPath.isEmpty()) qputenv("FONTCONFIG_PATH", fontconfigPath);
}

// FONTCONFIG_PATH comes before fontconfig's own folder for every relative name: the system
// configuration's conf.d, a relative FONTCONFIG_FILE. One naming a folder that another user may
// change, or in which they may change what fontconfig reads, is unset.
TEST(HomeSteering, FontconfigPathAnotherMayChangeIsUnset) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    const SavedEnvironment saved;
    const QByteArray fontconfigFile = qgetenv("FONTCONFIG_FILE");
    const QByteArray fontconfigPath = qgetenv("FONTCONFIG_PATH");
    qunsetenv("FONTCONFIG_FILE");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString b = tmp.path();
    ASSERT_TRUE(give(b, 0, 0, 0755));
    for (const char* folder : {"mine/conf.d", "theirs/conf.d", "open", "planted/conf.d",
                               "opened/conf.d", "inner/conf.d"})
        ASSERT_TRUE(QDir(b).mkpath(QString::fromLatin1(folder)));
    for (const char* file : {"mine/fonts.conf", "mine/conf.d/50-x.conf", "theirs/conf.d/50-x.conf",
                             "planted/conf.d/50-x.conf", "opened/fonts.conf", "inner/fonts.conf"})
        ASSERT_TRUE(put(b + "/" + QString::fromLatin1(file)));
    ASSERT_TRUE(giveTree(b + "/theirs", kOther, kOther));
    // Given after the tree, so "theirs" ends as kOther's with mode 0777 and its files stay
    // kOther's.
    ASSERT_TRUE(give(b + "/theirs", kOther, kOther, 0777));
    ASSERT_TRUE(give(b + "/open", 0, 0, 0777));
    ASSERT_TRUE(give(b + "/planted/conf.d/50-x.conf", kOther, kOther, 0644));
    // Root's conf.d, but anyone may add or replace files in it.
    ASSERT_TRUE(give(b + "/opened/conf.d", 0, 0, 0777));
    ASSERT_TRUE(give(b + "/inner/fonts.conf", 0, 0, 0666));
    struct Case {
        const char* what;
        QString path;  // FONTCONFIG_PATH
        bool kept;
    };
    // A path may list several folders separated by colons. A single untrusted entry unsets the
    // whole variable, as "root's own, then another user's" shows.
    const Case cases[] = {
        {"root's own folder", b + "/mine", true},
        {"fontconfig's own folder", QStringLiteral("/etc/fonts"), true},
        {"missing in root's folder", b + "/mine/missing", true},
        {"another user's folder open to all", b + "/theirs", false},
        {"root's own, then another user's", b + "/mine:" + b + "/theirs", false},
        {"missing, where another may make it", b + "/open/missing", false},
        {"a conf.d file of another user's", b + "/planted", false},
        {"a conf.d anyone may write", b + "/opened", false},
        {"a fonts.conf anyone may write", b + "/inner", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("FONTCONFIG_PATH", QFile::encodeName(c.path));
        HomeSteering::prepare(SteeringTrust({0}));
        EXPECT_EQ(qEnvironmentVariable("FONTCONFIG_PATH"), c.kept ? c.path : QString());
    }
    // A relative FONTCONFIG_FILE found in such a folder goes with it.
    qputenv("FONTCONFIG_PATH", QFile::encodeName(b + "/inner"));
    qputenv("FONTCONFIG_FILE", "fonts.conf");
    HomeSteering::prepare(SteeringTrust({0}));
    EXPECT_FALSE(qEnvironmentVariableIsSet("FONTCONFIG_PATH"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("FONTCONFIG_FILE"));
    qunsetenv("FONTCONFIG_FILE");
    qunsetenv("FONTCONFIG_PATH");
    if (!fontconfigFile.isEmpty()) qputenv("FONTCONFIG_FILE", fontconfigFile);
    if (!fontconfigPath.isEmpty()) qputenv("FONTCONFIG_PATH", fontconfigPath);
}

// What the system configuration includes by a relative name is read from FONTCONFIG_PATH first:
// nothing of another user's folder is read once it is judged.
TEST(HomeSteering, FontconfigReadsNothingOfAnotherUsersFontconfigPath) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    const SavedEnvironment saved;
    const QByteArray fontconfigFile = qgetenv("FONTCONFIG_FILE");
    const QByteArray fontconfigPath = qgetenv("FONTCONFIG_PATH");
    qunsetenv("FONTCONFIG_FILE");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString theirs = tmp.filePath("theirs");
    ASSERT_TRUE(give(tmp.path(), 0, 0, 0755));
    ASSERT_TRUE(QDir(theirs).mkpath("conf.d"));
    ASSERT_TRUE(put(theirs + "/conf.d/50-orv.conf",
                    "<?xml version=\"1.0\"?>\n<fontconfig><alias binding=\"strong\">"
                    "<family>OrvPathFamily</family><prefer><family>VL Gothic</family></prefer>"
                    "</alias></fontconfig>\n"));
    ASSERT_TRUE(giveTree(theirs, kOther, kOther));
    // The other user's folder, open to all, with its conf.d conf inside.
    ASSERT_TRUE(give(theirs, kOther, kOther, 0777));
    qputenv("FONTCONFIG_PATH", QFile::encodeName(theirs));
    auto matched = [] { return aliasedToVlGothic("OrvPathFamily"); };
    // The fixture holds: fontconfig as it was reads the other user's conf.d.
    EXPECT_TRUE(matched());
    // Judged with FONTCONFIG_PATH pointing at the other user's folder. After this, the alias no
    // longer resolves, because the conf.d found through it is not read.
    HomeSteering::prepare(SteeringTrust({0}));
    EXPECT_FALSE(matched());
    qunsetenv("FONTCONFIG_PATH");
    if (!fontconfigFile.isEmpty()) qputenv("FONTCONFIG_FILE", fontconfigFile);
    if (!fontconfigPath.isEmpty()) qputenv("FONTCONFIG_PATH", fontconfigPath);
    FcConfigEnableHome(FcTrue);
    FcInitReinitialize();
}
