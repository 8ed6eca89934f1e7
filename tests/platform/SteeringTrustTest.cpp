// Who may change what steers a program: only root, the running user and the installation's
// owner, directly or through any folder or link on the way.
#include "platform/SteeringTrust.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/ProgramSteering.h"
#include "tests/FileOwnership.h"

namespace {

// These are test IDs handed to files by give. Membership for the two groups comes from members()
// below, not from the system, and trust() trusts only root and kOwner.
constexpr uid_t kOwner = 1234;     // the installation's owner
constexpr uid_t kEmployee = 5678;  // another user of the installation
constexpr gid_t kOwnersGroup = 2000;
constexpr gid_t kSharedGroup = 2001;

// The owner's user-private group, and a group the employee is in.
std::vector<uid_t> members(gid_t gid) {
    // This is the group lookup handed to SteeringTrust. The owner's group holds only a trusted
    // user, so its write bit grants no outsider anything, while the shared group also holds
    // kEmployee. Any other group answers empty.
    if (gid == kOwnersGroup) return {kOwner};
    if (gid == kSharedGroup) return {kOwner, kEmployee};
    return {};
}

// Builds a fresh checker on each call, trusting uid 0 and kOwner and asking members() who is in a
// group.
SteeringTrust trust() { return SteeringTrust({0, kOwner}, members); }

bool put(const QString& path) {
    QFile f(path);
    // True only if the file opened for writing and its single byte went out. An existing file is
    // truncated first.
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

using FileOwnership::AclEntry;
using FileOwnership::give;
using FileOwnership::giveAcl;

// <tmp>/inst/exe/Main, root's and 0755 throughout.
bool rootsProgram(const QTemporaryDir& tmp) {
    // The && chain stops at the first failing step. The folders must exist before the file is
    // written, and both before ownership is set. Every level ends as uid 0, gid 0, mode 0755.
    return QDir(tmp.path()).mkpath("inst/exe") && put(tmp.filePath("inst/exe/Main")) &&
           give(tmp.filePath("inst"), 0, 0, 0755) && give(tmp.filePath("inst/exe"), 0, 0, 0755) &&
           give(tmp.filePath("inst/exe/Main"), 0, 0, 0755);
}

// ACL tags.
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08,
                        kMask = 0x10, kOther = 0x20;

}  // namespace

// <tmp>/inst/exe/Main, root's and 0755/0644 unless a case changes it; each case names what
// the check must find (relative to <tmp>), or nothing.
TEST(SteeringTrust, FindsWhatAnotherUserMayChangeOnTheWayToAFile) {
    // Giving files to other uids needs root, so without it the whole test is skipped rather than
    // failed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    struct Case {
        const char* what;
        // Reshapes the fresh tree under base after rootsProgram built it, and reports whether
        // every change took.
        std::function<bool(const QString& base)> shape;
        const char* found;  // nullptr: trusted
    };
    // Worked cases: Main in kSharedGroup with 0775 is found, because members() puts kEmployee in
    // that group. The same mode under kOwnersGroup is trusted, since only kOwner is in it. A
    // sticky 01777 inst is trusted because the name below it, exe, is root's. Once exe belongs to
    // kEmployee, the finding moves down to inst/exe.
    const Case cases[] = {
        {"all root's", [](const QString&) { return true; }, nullptr},
        {"the owner's file in the owner's folder",
         [](const QString& b) {
             return give(b + "/inst/exe", kOwner, kOwner, 0755) &&
                    give(b + "/inst/exe/Main", kOwner, kOwner, 0755);
         },
         nullptr},
        {"a file of another user",
         [](const QString& b) { return give(b + "/inst/exe/Main", kEmployee, 0, 0755); },
         "inst/exe/Main"},
        {"a file everyone may write",
         [](const QString& b) { return give(b + "/inst/exe/Main", 0, 0, 0757); }, "inst/exe/Main"},
        {"a file the employee's group may write",
         [](const QString& b) { return give(b + "/inst/exe/Main", 0, kSharedGroup, 0775); },
         "inst/exe/Main"},
        {"a file the owner's private group may write",
         [](const QString& b) { return give(b + "/inst/exe/Main", 0, kOwnersGroup, 0775); },
         nullptr},
        {"its folder shared with the group (setgid, as the sharing steps once made it)",
         [](const QString& b) { return give(b + "/inst/exe", kOwner, kSharedGroup, 02775); },
         "inst/exe"},
        {"a folder above it everyone may write",
         [](const QString& b) { return give(b + "/inst", 0, 0, 0777); }, "inst"},
        {"a folder above it of another user",
         [](const QString& b) { return give(b + "/inst", kEmployee, kEmployee, 0755); }, "inst"},
        {"a sticky folder above it, the names below trusted users'",
         [](const QString& b) { return give(b + "/inst", 0, 0, 01777); }, nullptr},
        {"a sticky folder above another user's folder",
         [](const QString& b) {
             // The sticky bit on inst does not help here. exe itself is an outsider's folder, so
             // the names inside it are that user's to replace.
             return give(b + "/inst", 0, 0, 01777) &&
                    give(b + "/inst/exe", kEmployee, kEmployee, 0755);
         },
         "inst/exe"},
        {"a sticky folder that the employee's group may write, the names below the owner's",
         [](const QString& b) {
             // Group write on inst reaches kEmployee, but the sticky bit leaves the name exe
             // replaceable only by its owner, kOwner, who is trusted.
             return give(b + "/inst", 0, kSharedGroup, 01775) &&
                    give(b + "/inst/exe", kOwner, kOwner, 0755);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        // Labels any failure below with the case's name, since all cases share one test body.
        SCOPED_TRACE(c.what);
        // Each case gets its own directory, so one case's ownership changes cannot leak into the
        // next. The directory is removed when the iteration ends.
        QTemporaryDir tmp;
        // ASSERT returns from the whole test, so a setup failure also ends all later cases.
        ASSERT_TRUE(rootsProgram(tmp));
        ASSERT_TRUE(c.shape(tmp.path()));
        // check answers empty when nothing on the way is writable by an untrusted user. Otherwise
        // it returns a finding holding the offending path and who may write it.
        const auto finding = trust().check(tmp.filePath("inst/exe/Main"));
        if (!c.found) {
            // The streamed message is built only when the expectation fails, that is, when finding
            // holds a value.
            EXPECT_FALSE(finding) << finding->path.toStdString();
        } else {
            ASSERT_TRUE(finding);
            // finding->path is absolute, so the expected relative path is joined onto the
            // temporary directory before comparing.
            EXPECT_EQ(finding->path, tmp.filePath(c.found));
            // Each finding here must also name at least one writer.
            EXPECT_FALSE(finding->writers.isEmpty());
        }
    }
}

// Who the box names for another user's folder: on the way, a sticky folder lets no one but its
// owner replace a name a trusted user owns, so its owner is the whole cause; the folder the
// path names takes new names from everyone who may write it.
TEST(SteeringTrust, NamesWhoMayReplaceTheNamesInAnotherUsersFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    // These are the labels describe() uses for kEmployee and for all users. The expected writer
    // lists are built from them.
    const QString employee = QStringLiteral("ユーザー 「5678」");
    const QString everyone = QStringLiteral("すべてのユーザー");
    // on is the one path handed to kEmployee with the given group and mode. checked is the path
    // passed to check, which may lie below on.
    struct Case {
        const char* what;
        const char* on;  // relative to <tmp>, given to the employee
        gid_t group;
        mode_t mode;
        const char* checked;  // relative to <tmp>
        QStringList writers;
    };
    // Worked cases: with inst at 01777 and owned by kEmployee, checking Main below gives only the
    // employee, because the sticky bit stops others from replacing exe, which root owns. At 01775
    // with kSharedGroup, the group's write is cut away the same way. Dropping the sticky bit
    // (0777) adds everyone. Checking inst/exe itself when it is the sticky folder also yields
    // both, since anyone may create new names there.
    const Case cases[] = {
        {"a sticky folder above everyone may write",
         "inst",
         kEmployee,
         01777,
         "inst/exe/Main",
         {employee}},
        {"a sticky folder above the employee's group may write",
         "inst",
         kSharedGroup,
         01775,
         "inst/exe/Main",
         {employee}},
        {"the same folder, not sticky",
         "inst",
         kEmployee,
         0777,
         "inst/exe/Main",
         {employee, everyone}},
        {"the programs' folder itself, sticky",
         "inst/exe",
         kEmployee,
         01777,
         "inst/exe",
         {employee, everyone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(rootsProgram(tmp));
        // kEmployee owns on in every case; only its group and mode vary.
        ASSERT_TRUE(give(tmp.filePath(c.on), kEmployee, c.group, c.mode));
        const auto finding = trust().check(tmp.filePath(c.checked));
        ASSERT_TRUE(finding);
        // In every case the finding stops at on, even when the checked path lies below it.
        EXPECT_EQ(finding->path, tmp.filePath(c.on));
        // writers is an ordered list, so the owner must come before everyone. The message joins
        // the names for reading.
        EXPECT_EQ(finding->writers, c.writers) << finding->writers.join(", ").toStdString();
        // describe turns the finding into text. The check looks for the sentence that names the
        // writers, joined by the same separator as the expected list.
        const QString text = trust().describe(*finding);
        EXPECT_TRUE(text.contains(QStringLiteral("は %1 も 書き換えられます。")
                                      .arg(c.writers.join(QStringLiteral("、 ")))))
            << text.toStdString();
    }
}

// An ACL counts as the mode does: a named user or group, or the owning group's entry, with
// write under the mask may change what it is on. The mode's group bits are then the mask, so a
// mask showing write grants nothing by itself, and a folder's default ACL grants nothing on it.
TEST(SteeringTrust, CountsWhoAnAclLetsWriteAndNoOneElse) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    // on is relative to inst, unlike in the other tests. group becomes its owning group. acl holds
    // entries of tag, permission bits and, for named entries, a uid or gid. attribute selects the
    // access ACL or the default ACL.
    struct Case {
        const char* what;
        const char* on;  // relative to <tmp>/inst
        gid_t group;     // its group
        std::vector<AclEntry> acl;
        const char* attribute;
        const char* found;  // nullptr: trusted
        QStringList writers;
    };
    // The extended attribute holding the access ACL, the one that governs the file or folder
    // itself.
    const char* access = "system.posix_acl_access";
    const QString employee = QStringLiteral("ユーザー 「5678」");
    // The label for the shared group lists 5678 but not 1234, because members() puts both in the
    // group and kOwner is trusted.
    const QString group = QStringLiteral("グループ 「2001」 の 5678");
    // Worked cases: in 'mask shows group write', the owning group is kSharedGroup and the mask is
    // 7, but the owning group's own entry is 5, so nobody gains write. In 'named with write, and
    // everyone', the other entry is 7 and the writers collapse to the single everyone label. In
    // the writing-group member case, the employee's own entry of 5 decides over the group's 7.
    const Case cases[] = {
        {"another user may write the folder",
         "exe",
         0,
         {{kUserObj, 7}, {kUser, 7, kEmployee}, {kGroupObj, 5}, {kMask, 7}, {kOther, 5}},
         access,
         "inst/exe",
         {employee}},
        {"the installation's owner may write the folder",
         "exe",
         0,
         {{kUserObj, 7}, {kUser, 7, kOwner}, {kGroupObj, 5}, {kMask, 7}, {kOther, 5}},
         access,
         nullptr,
         {}},
        {"the mask shows group write, no entry grants it",
         "exe",
         kSharedGroup,
         {{kUserObj, 7}, {kUser, 5, kEmployee}, {kGroupObj, 5}, {kMask, 7}, {kOther, 5}},
         access,
         nullptr,
         {}},
        {"another group may write the program",
         "exe/Main",
         0,
         {{kUserObj, 7}, {kGroupObj, 5}, {kGroup, 7, kSharedGroup}, {kMask, 7}, {kOther, 5}},
         access,
         "inst/exe/Main",
         {group}},
        {"a member of a writing group named without write: their own entry decides",
         "exe/Main",
         0,
         {{kUserObj, 7},
          {kUser, 5, kEmployee},
          {kGroupObj, 5},
          {kGroup, 7, kSharedGroup},
          {kMask, 7},
          {kOther, 5}},
         access,
         nullptr,
         {}},
        {"the mask takes the named group's write away",
         "exe/Main",
         0,
         {{kUserObj, 7}, {kGroupObj, 5}, {kGroup, 7, kSharedGroup}, {kMask, 5}, {kOther, 5}},
         access,
         nullptr,
         {}},
        {"the owning group's entry grants write under the mask",
         "exe/Main",
         kSharedGroup,
         {{kUserObj, 7}, {kUser, 5, kOwner}, {kGroupObj, 7}, {kMask, 7}, {kOther, 5}},
         access,
         "inst/exe/Main",
         {group}},
        {"another user named with write on the program, and everyone",
         "exe/Main",
         0,
         {{kUserObj, 7}, {kUser, 7, kEmployee}, {kGroupObj, 5}, {kMask, 7}, {kOther, 7}},
         access,
         "inst/exe/Main",
         {QStringLiteral("すべてのユーザー")}},
        {"a default ACL for what is made in the folder",
         "exe",
         0,
         {{kUserObj, 7}, {kUser, 7, kEmployee}, {kGroupObj, 7}, {kMask, 7}, {kOther, 7}},
         "system.posix_acl_default",
         nullptr,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(rootsProgram(tmp));
        const QString on = tmp.filePath("inst/") + c.on;
        // The mode is set before the ACL is written, and errno is printed if writing the ACL
        // fails.
        ASSERT_TRUE(give(on, 0, c.group, 0755));
        ASSERT_TRUE(giveAcl(on, c.acl, c.attribute)) << std::strerror(errno);
        // Whatever the case touched, check always starts from the program file at the bottom.
        const auto finding = trust().check(tmp.filePath("inst/exe/Main"));
        if (!c.found) {
            // The message is built only on failure, when finding is set.
            EXPECT_FALSE(finding) << finding->writers.join(',').toStdString();
        } else {
            ASSERT_TRUE(finding);
            EXPECT_EQ(finding->path, tmp.filePath(c.found));
            EXPECT_EQ(finding->writers, c.writers);
        }
    }
}

// A link is a name its owner may replace, and what it names is checked as a path of its own.
TEST(SteeringTrust, FollowsLinksAndChecksBothTheLinksAndWhatTheyName) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give links to other users";
    struct Case {
        const char* what;
        uid_t linkOwner;
        mode_t targetFolderMode;
        bool relative;
        const char* found;
    };
    // The relative target ../../build/Main resolves from inst/exe, so it reaches the same
    // build/Main as the absolute link. With the link given to kEmployee, the finding is the link
    // path itself. With build at 0777, the finding is build, which is reached only through the
    // link's target.
    const Case cases[] = {
        {"root's link to root's program", 0, 0755, false, nullptr},
        {"a relative link", 0, 0755, true, nullptr},
        {"another user's link", kEmployee, 0755, false, "inst/exe/Main"},
        {"a link into a folder everyone may write", 0, 0777, false, "build"},
        {"a relative link into a folder everyone may write", 0, 0777, true, "build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        // These folders are made by root and not reshaped, so only the link and build vary between
        // cases.
        ASSERT_TRUE(QDir(tmp.path()).mkpath("inst/exe") && QDir(tmp.path()).mkpath("build"));
        ASSERT_TRUE(give(tmp.filePath("build"), 0, 0, c.targetFolderMode));
        ASSERT_TRUE(put(tmp.filePath("build/Main")));
        const QString link = tmp.filePath("inst/exe/Main");
        ASSERT_TRUE(QFile::link(
            c.relative ? QStringLiteral("../../build/Main") : tmp.filePath("build/Main"), link));
        // lchown changes the owner of the link itself, not of the build/Main it points to. The gid
        // is 0.
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.linkOwner, 0), 0);
        // The link path, not its target, is handed to check, so following the link is up to
        // SteeringTrust.
        const auto finding = trust().check(link);
        if (!c.found) {
            EXPECT_FALSE(finding) << finding->path.toStdString();
        } else {
            ASSERT_TRUE(finding);
            EXPECT_EQ(finding->path, tmp.filePath(c.found));
        }
    }
}

// The system's own groups: nobody's primary group holds nobody, root's holds root alone.
TEST(SteeringTrust, CountsTheUsersWhosePrimaryGroupItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other groups";
    // This checker is given only the trusted uid 0.
    const SteeringTrust system({0});
    QTemporaryDir tmp;
    const QString file = tmp.filePath("qt.conf");
    ASSERT_TRUE(put(file));
    // Mode 0664 gives the owning group write. With group 65534 a finding is expected, and with
    // group 0 none, since only root is trusted.
    ASSERT_TRUE(give(file, 0, 65534, 0664));
    EXPECT_TRUE(system.check(file));
    ASSERT_TRUE(give(file, 0, 0, 0664));
    EXPECT_FALSE(system.check(file));
}

// The box names the file, its owner, group and mode, who else may write it and who alone should.
TEST(SteeringTrust, TheRefusalNamesTheFileItsShapeAndWhoMayWriteIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkpath("inst/exe"));
    const QString exe = tmp.filePath("inst/exe");
    ASSERT_TRUE(give(tmp.filePath("inst"), kOwner, kOwner, 0755));
    ASSERT_TRUE(put(exe + "/Main"));
    ASSERT_TRUE(put(exe + "/fonts.conf"));
    // With an empty third argument and nothing writable by an outsider, refusal is an empty
    // string.
    EXPECT_EQ(ProgramSteering::refusal(trust(), exe, QString()), QString());

    // exe becomes setgid and group-writable in kSharedGroup. The text must then name the folder
    // with its owner, group and mode, the group's untrusted member, and the trusted users root and
    // 1234.
    ASSERT_TRUE(give(exe, kOwner, kSharedGroup, 02775));
    const QString text = ProgramSteering::refusal(trust(), exe, QString());
    EXPECT_TRUE(
        text.contains(QStringLiteral("「%1」（フォルダ、 所有者 「1234」、 グループ 「2001」、 "
                                     "モード 2775）は グループ 「2001」 の 5678 も "
                                     "書き換えられます。")
                          .arg(exe)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("（root、 1234）"))) << text.toStdString();

    // The installation named by the system ini: its exe/fonts.conf, and a qt.conf only beside
    // the running program.
    ASSERT_TRUE(give(exe, kOwner, kOwner, 0755));
    const QString orv = tmp.filePath("orv");
    ASSERT_TRUE(QDir(orv).mkpath("exe"));
    ASSERT_TRUE(put(orv + "/exe/fonts.conf"));
    ASSERT_TRUE(put(orv + "/exe/qt.conf"));
    // orv's qt.conf belongs to kEmployee, yet refusal stays empty, because only a qt.conf beside
    // the running program counts.
    ASSERT_TRUE(give(orv + "/exe/qt.conf", kEmployee, 0, 0644));
    EXPECT_EQ(ProgramSteering::refusal(trust(), exe, orv), QString());
    // orv's fonts.conf does count once an outsider owns it.
    ASSERT_TRUE(give(orv + "/exe/fonts.conf", kEmployee, 0, 0644));
    EXPECT_TRUE(ProgramSteering::refusal(trust(), exe, orv).contains(orv + "/exe/fonts.conf"));
    ASSERT_TRUE(put(exe + "/qt.conf"));
    // orv's fonts.conf is still the employee's, so this expectation holds only if the text also
    // names exe's world-writable qt.conf.
    ASSERT_TRUE(give(exe + "/qt.conf", 0, 0, 0666));
    EXPECT_TRUE(ProgramSteering::refusal(trust(), exe, orv).contains(exe + "/qt.conf"));
}

// A plugin folder is searched only when it, every folder above it, its plugin kinds' folders
// and the plugin files in them are trusted.
TEST(SteeringTrust, KeepsOnlyThePluginFoldersNoOtherUserMayChange) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders to other users";
    QTemporaryDir tmp;
    // good has a plugin kind folder of its own. open is world-writable itself, kind only in its
    // platforms folder, theirs belongs to kEmployee, and missing is never made.
    for (const char* sub : {"good/platforms", "open", "kind/platforms", "theirs"})
        ASSERT_TRUE(QDir(tmp.path()).mkpath(sub));
    ASSERT_TRUE(give(tmp.filePath("open"), 0, 0, 0777));
    ASSERT_TRUE(give(tmp.filePath("kind/platforms"), 0, 0, 0777));
    ASSERT_TRUE(give(tmp.filePath("theirs"), kEmployee, kEmployee, 0755));
    const QStringList all{tmp.filePath("good"), tmp.filePath("open"), tmp.filePath("kind"),
                          tmp.filePath("theirs"), tmp.filePath("missing")};
    // Only good survives, so an absent folder is dropped as well as an untrusted one.
    EXPECT_EQ(ProgramSteering::trustedPluginFolders(trust(), all), QStringList{all[0]});
}

// <tmp>/plugins/imageformats/<file>, in folders root keeps: the file decides.
TEST(SteeringTrust, KeepsNoPluginFolderWithAPluginFileAnotherUserMayChange) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    struct Case {
        const char* what;
        const char* name;
        std::function<bool(const QString& file, const QString& base)> shape;
        bool kept;
    };
    // Every case starts from root's libq.so or README written by put, which shape then changes.
    // README shows that the name does not matter. The two link cases differ only in who owns the
    // target.
    const Case cases[] = {
        {"root's plugin", "libq.so", [](const QString&, const QString&) { return true; }, true},
        {"a plugin everyone may write", "libq.so",
         [](const QString& f, const QString&) { return give(f, 0, 0, 0666); }, false},
        {"a versioned plugin of another user", "libq.so.6",
         [](const QString& f, const QString&) { return give(f, kEmployee, 0, 0644); }, false},
        {"a plugin an ACL lets another user write", "libq.so",
         [](const QString& f, const QString&) {
             return giveAcl(
                 f,
                 {{kUserObj, 6}, {kUser, 6, kEmployee}, {kGroupObj, 4}, {kMask, 6}, {kOther, 4}});
         },
         false},
        {"root's link to another user's file", "libq.so",
         [](const QString& f, const QString& b) {
             // The plugin file is replaced by a link, made as root, that points to a file handed
             // to kEmployee.
             return put(b + "/theirs.so") && give(b + "/theirs.so", kEmployee, 0, 0644) &&
                    QFile::remove(f) && QFile::link(b + "/theirs.so", f);
         },
         false},
        {"root's link to root's file", "libq.so",
         [](const QString& f, const QString& b) {
             return put(b + "/ours.so") && QFile::remove(f) && QFile::link(b + "/ours.so", f);
         },
         true},
        {"a file of any name: Qt looks at every one", "README",
         [](const QString& f, const QString&) { return give(f, kEmployee, 0, 0666); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        // The temporary folder is made root's and 0755 so that nothing above plugins is itself a
        // finding.
        ASSERT_TRUE(give(tmp.path(), 0, 0, 0755));
        const QString kind = tmp.filePath("plugins/imageformats");
        ASSERT_TRUE(QDir(tmp.path()).mkpath(kind));
        const QString file = kind + "/" + c.name;
        ASSERT_TRUE(put(file));
        ASSERT_TRUE(c.shape(file, tmp.path()));
        // One untrusted file drops the whole plugins folder, not just imageformats.
        EXPECT_EQ(ProgramSteering::trustedPluginFolders(trust(), {tmp.filePath("plugins")}),
                  c.kept ? QStringList{tmp.filePath("plugins")} : QStringList{});
        // The platform plugins' folder named on its own is judged by the same files.
        EXPECT_EQ(ProgramSteering::trustedKindFolder(trust(), kind), c.kept);
    }
}
