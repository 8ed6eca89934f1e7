// Who may use a file the programs make: a replaced file keeps its ACL, a file made new in a
// folder takes the folder's default ACL, and a file holding the shop's data gives no user a right
// the data file does not give.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/AccessControlList.h"
#include "platform/FilePlace.h"
#include "platform/KeptFileReplace.h"
#include "platform/ShopDataRights.h"
#include "tests/FileOwnership.h"

namespace {

using FileOwnership::AclEntry;
using FileOwnership::AsUser;
using FileOwnership::give;
using FileOwnership::giveAcl;
using FileOwnership::Shape;
using FileOwnership::shapeOf;

constexpr uid_t kOwner = 1234;  // the installation's owner (no account on this machine)
constexpr gid_t kGroup = 1240;  // the installation's group
constexpr gid_t kOtherGroup = 4321;
constexpr uid_t kMember = 1235;  // a member of the group (no account either)
constexpr gid_t kNogroup = 65534;

// The shared installation's files under ACLs: the owner's, the group through a named entry.
const std::vector<AclEntry> kSharedFile = {
    {0x01, 6}, {0x04, 4}, {0x08, 6, kGroup}, {0x10, 6}, {0x20, 0}};
const std::vector<AclEntry> kSharedFolderDefault = {
    {0x01, 7}, {0x04, 5}, {0x08, 7, kGroup}, {0x10, 7}, {0x20, 0}};

QByteArray aclBytes(const QString& path) {
    QByteArray bytes(256, '\0');
    const ssize_t n = ::lgetxattr(QFile::encodeName(path).constData(), "system.posix_acl_access",
                                  bytes.data(), size_t(bytes.size()));
    return n < 0 ? QByteArray() : bytes.left(n);
}

// What `ask` says in a child that is wholly `uid` of the group kGroup (real ids too, which the
// system's access check asks).
QString asMember(uid_t uid, const std::function<QString()>& ask) {
    int out[2];
    if (::pipe(out) != 0) return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const gid_t groups[] = {kGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(kGroup) != 0 || ::setuid(uid) != 0) _exit(1);
        const QByteArray line = ask().toUtf8();
        _exit(::write(out[1], line.constData(), size_t(line.size())) == line.size() ? 0 : 1);
    }
    ::close(out[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<the child failed: %1>").arg(status);
    return QString::fromUtf8(said);
}

class KeptRightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(give(dir.path(), 0, 0, 0755));
        m_mask = ::umask(022);
    }
    void TearDown() override {
        if (::geteuid() == 0) ::umask(m_mask);
    }
    QString folder(const char* name, uid_t uid, gid_t gid, mode_t mode) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(name)));
        EXPECT_TRUE(give(path, uid, gid, mode));
        return path;
    }
    QString file(const QString& at, uid_t uid, gid_t gid, mode_t mode) {
        QFile f(at);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("[A]\r\nB=1\r\n") > 0);
        f.close();
        EXPECT_TRUE(give(at, uid, gid, mode));
        return at;
    }

    QTemporaryDir dir;

private:
    mode_t m_mask = 022;
};

// Root's or the owner's rewrite of a file shared through an ACL keeps its entries with its owner,
// group and mode: the members keep their write, and the owning group gains none. A file without
// an ACL stays without one, even in a folder whose default ACL would give it one.
TEST_F(KeptRightsTest, AReplacedFileKeepsItsAclEntries) {
    const QString shared = folder("Ini", kOwner, kOwner, 0750);
    ASSERT_TRUE(giveAcl(shared, kSharedFolderDefault, "system.posix_acl_default"));
    const struct Case {
        const char* what;
        uid_t writer;
        std::vector<AclEntry> acl;
    } cases[] = {
        {"root over the owner's shared file", 0, kSharedFile},
        {"the owner over their shared file", kOwner, kSharedFile},
        {"root over a file without an ACL", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(shared + QStringLiteral("/OrvPrint.ini"), kOwner, kOwner, 0640);
        ASSERT_TRUE(giveAcl(path, c.acl));
        const QByteArray acl = aclBytes(path);
        const auto shape = shapeOf(path);
        KeptFileReplace::Failure why;
        {
            AsUser writer(c.writer, c.writer == 0 ? 0 : kOwner);
            ASSERT_TRUE(writer.ok());
            ASSERT_TRUE(KeptFileReplace::write(path, "[A]\r\nB=2\r\n", &why))
                << why.text().toStdString();
        }
        EXPECT_EQ(aclBytes(path), acl);
        EXPECT_EQ(shapeOf(path), shape);
        QFile::remove(path);
    }
}

// The rights a user with these ids has on `path`, as the kernel answers: 4 read, 2 write.
struct Someone {
    const char* who;
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

int rightsOf(const QString& path, const Someone& s) {
    AsUser as(s.uid, s.gid, s.groups);
    if (!as.ok()) return -1;
    const QByteArray name = QFile::encodeName(path);
    return (::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) == 0 ? 4 : 0) |
           (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0 ? 2 : 0);
}

std::vector<AclEntry> entriesOf(const QString& path) {
    std::vector<AclEntry> out;
    if (const auto acl = AccessControlList::of(path))
        for (const AccessControlList::Entry& e : acl->entries())
            out.push_back({e.tag, e.perm, e.id});
    return out;
}

// A member of an installation shared through ACLs rewrites the owner's or another member's file
// (the hand-off, the print ini): the new file is the member's, and ACL entries give the old owner
// and the old group exactly what they had. Every other user keeps exactly their rights too: the
// kernel is asked for each. Where no ACL can keep them all (others who may read, a group entry
// that may not), nothing is written.
TEST_F(KeptRightsTest, AMembersRewriteOfAnAclSharedFileKeepsEveryonesRights) {
    constexpr uid_t kOther = 1236;  // another member, its own group of that number
    constexpr std::uint32_t N = 0xffffffffu;
    const QString ini = folder("Ini", kOwner, kOwner, 0750);
    ASSERT_TRUE(giveAcl(ini, {{0x01, 7}, {0x04, 5}, {0x08, 7, kGroup}, {0x10, 7}, {0x20, 0}}));
    const std::vector<Someone> people = {
        {"the owner", kOwner, kOwner, {kOwner}},
        {"a third member", 1237, 1237, {1237, kGroup}},
        {"a member of the owner's group alone", 1238, kOwner, {kOwner}},
        {"the other member", kOther, kOther, {kOther, kGroup}},
        {"a member of the writer's group alone", 1239, kMember, {kMember}},
        {"a member of the writer's group and the installation's", 1241, kMember, {kGroup}},
        {"someone else", 1242, 1242, {1242}},
    };
    const struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        std::vector<AclEntry> acl;
        gid_t writerGroup;  // the group the member's files take
        bool written;
        std::vector<AclEntry> expected;  // the new file's ACL
    } cases[] = {
        {"a member over the owner's file",
         kOwner,
         kOwner,
         kSharedFile,
         kMember,
         true,
         {{0x01, 6, N},
          {0x02, 6, kOwner},
          {0x04, 0, N},
          {0x08, 4, kOwner},
          {0x08, 6, kGroup},
          {0x10, 6, N},
          {0x20, 0, N}}},
        {"a member over another member's file",
         kOther,
         kOther,
         kSharedFile,
         kMember,
         true,
         {{0x01, 6, N},
          {0x02, 6, kOther},
          {0x04, 0, N},
          {0x08, 4, kOther},
          {0x08, 6, kGroup},
          {0x10, 6, N},
          {0x20, 0, N}}},
        // The mode's group bits are the mask, not the owning group's right: the owner, in that
        // group, keeps its write through its own entry.
        {"a member of the owning group, whose entry is narrower than the mask",
         kOwner,
         kGroup,
         {{0x01, 6}, {0x02, 6, kMember}, {0x04, 4}, {0x10, 6}, {0x20, 0}},
         kGroup,
         true,
         {{0x01, 6, N}, {0x02, 6, kOwner}, {0x04, 4, N}, {0x10, 6, N}, {0x20, 0, N}}},
        // A group entry that grants nothing, where the others get nothing, is not needed.
        {"a named entry the mask limits keeps only what it had",
         kOwner,
         kOwner,
         {{0x01, 6}, {0x04, 0}, {0x08, 6, kGroup}, {0x08, 7, 1237}, {0x10, 6}, {0x20, 0}},
         kMember,
         true,
         {{0x01, 6, N},
          {0x02, 6, kOwner},
          {0x04, 0, N},
          {0x08, 6, 1237},
          {0x08, 6, kGroup},
          {0x10, 6, N},
          {0x20, 0, N}}},
        // Others read, the owner's group may not: the writer's group would read through neither.
        {"others who may read what a group entry may not",
         kOwner,
         kOwner,
         {{0x01, 6}, {0x04, 0}, {0x08, 6, kGroup}, {0x10, 6}, {0x20, 4}},
         kMember,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(ini + QStringLiteral("/FileCsv.csv"), c.owner, c.group, 0640);
        ASSERT_TRUE(giveAcl(path, c.acl));
        std::vector<int> before;
        for (const Someone& p : people) before.push_back(rightsOf(path, p));
        const QByteArray acl = aclBytes(path);
        KeptFileReplace::Failure why;
        bool written = false;
        {
            AsUser member(kMember, c.writerGroup, {kGroup});
            ASSERT_TRUE(member.ok());
            written = KeptFileReplace::write(path, "next\r\n", &why);
        }
        EXPECT_EQ(written, c.written) << why.text().toStdString();
        if (!c.written) {
            EXPECT_EQ(why.step, KeptFileReplace::Failure::Step::Owner);
            EXPECT_EQ(aclBytes(path), acl);
            EXPECT_EQ(shapeOf(path)->uid, c.owner);
        } else if (written) {
            EXPECT_EQ(shapeOf(path), (Shape{kMember, c.writerGroup, 0660}));
            const std::vector<AclEntry> got = entriesOf(path);
            ASSERT_EQ(got.size(), c.expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(got[i].tag, c.expected[i].tag);
                EXPECT_EQ(got[i].perm, c.expected[i].perm);
                const bool named = got[i].tag == 0x02 || got[i].tag == 0x08;
                EXPECT_EQ(named ? got[i].id : N, c.expected[i].id);
            }
        }
        for (size_t i = 0; i < people.size(); ++i)
            EXPECT_EQ(rightsOf(path, people[i]), before[i]) << people[i].who;
        QFile::remove(path);
    }
}

// A file made new in a folder with a default ACL gets what that ACL gives, whatever the umask:
// the named group reads and writes it, the others get nothing.
TEST_F(KeptRightsTest, ANewFileTakesItsFoldersDefaultAcl) {
    const QString shared = folder("Ini", kOwner, kOwner, 0750);
    ASSERT_TRUE(giveAcl(shared, kSharedFolderDefault, "system.posix_acl_default"));
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        const QString path = shared + QStringLiteral("/FileCsv.csv");
        ASSERT_TRUE(KeptFileReplace::write(path, "title,\r\n"));
        EXPECT_EQ(shapeOf(path), (Shape{kOwner, kOwner, 0660}));
        const auto acl = AccessControlList::of(path);
        ASSERT_TRUE(acl.has_value());
        EXPECT_TRUE(acl->hasNamedEntries());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(AccessControlList::bitsOfGroup(path, st, kGroup), mode_t(6));
        QFile::remove(path);
    }
}

// A member whose umask is 077 hands over first; the next member may still replace the file.
// A refusal of another user's private file names its owner and mode, not "read-only".
TEST_F(KeptRightsTest, APrivateMaskLeavesTheSharedFolderUsable) {
    const QString ini = folder("Ini", kOwner, kGroup, 02770);
    const QString path = ini + QStringLiteral("/FileCsv.csv");
    {
        ::umask(077);
        AsUser first(kMember, kGroup);
        ASSERT_TRUE(first.ok());
        ASSERT_TRUE(KeptFileReplace::write(path, "first\r\n"));
    }
    EXPECT_EQ(shapeOf(path), (Shape{kMember, kGroup, 0660}));
    ::umask(022);
    {
        AsUser next(kOwner, kGroup);
        ASSERT_TRUE(next.ok());
        KeptFileReplace::Failure why;
        EXPECT_TRUE(KeptFileReplace::write(path, "next\r\n", &why)) << why.text().toStdString();
    }
    // A file the first member kept to themselves (made before this rule): named with its owner
    // and mode, both where the write is asked about and where it is refused.
    ASSERT_TRUE(give(path, kMember, kGroup, 0600));
    const QString asked = asMember(kOwner, [&] { return FilePlace::whyNotWritable(path); });
    AsUser next(kOwner, kGroup);
    ASSERT_TRUE(next.ok());
    KeptFileReplace::Failure why;
    EXPECT_FALSE(KeptFileReplace::write(path, "next\r\n", &why));
    for (const QString& line : {why.text(), asked}) {
        EXPECT_FALSE(line.contains(QStringLiteral("読み取り専用"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("持ち主 「1235」"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("モード 0600"))) << line.toStdString();
    }
}

// The rule for a file holding the shop's data: the owner's bits stay, the group gets no more
// than the data file gives that group, the others no more than the data file's others.
TEST_F(KeptRightsTest, AFileOfTheShopsDataGivesNoRightTheDataFileDoesNotGive) {
    const QString db = folder("DB", kOwner, kGroup, 02770);
    const QString data = db + QStringLiteral("/orvsys.mdb");
    // The data file's ACL: its owning group reads, another group reads and writes.
    const std::vector<AclEntry> acl = {
        {0x01, 6}, {0x04, 4}, {0x08, 6, kOtherGroup}, {0x10, 6}, {0x20, 0}};
    const struct Case {
        const char* what;
        mode_t dataMode;
        std::vector<AclEntry> dataAcl;
        mode_t mode;  // what the file would get otherwise (umask, folder)
        gid_t group;  // the file's group
        mode_t expected;
    } cases[] = {
        {"backup in a home under umask 022", 0660, {}, 0644, kNogroup, 0600},
        {"backup in a home under umask 002", 0660, {}, 0664, kNogroup, 0600},
        {"backup in the group's folder", 0660, {}, 0660, kGroup, 0660},
        {"backup in the group's open folder", 0660, {}, 0664, kGroup, 0660},
        {"a data file only its owner may use", 0600, {}, 0664, kGroup, 0600},
        {"a data file everyone may read", 0664, {}, 0666, kNogroup, 0644},
        {"the owner's bits stay", 0660, {}, 0400, kGroup, 0400},
        {"ACL: a named group's entry", 0660, acl, 0664, kOtherGroup, 0660},
        {"ACL: the owning group's entry under the mask", 0660, acl, 0664, kGroup, 0640},
        {"ACL: a group it names not", 0660, acl, 0664, kNogroup, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file(data, kOwner, kGroup, c.dataMode);
        ASSERT_TRUE(giveAcl(data, c.dataAcl));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(data).constData(), &st), 0);
        EXPECT_EQ(ShopDataRights::bound(c.mode, c.group, data, &st), c.expected)
            << std::oct << "for mode 0" << c.mode;
        QFile::remove(data);
    }
    // Without a data file to ask, neither the group nor the others get anything.
    EXPECT_EQ(ShopDataRights::bound(0664, kGroup, QString(), nullptr), mode_t(0600));
}

}  // namespace
