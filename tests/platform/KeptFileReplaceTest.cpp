#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/KeptFileReplace.h"
#include "tests/FileOwnership.h"
#include "tests/LimitForThisProcess.h"

namespace {

// The mode of a new file follows the user's mask, lets the folder's group read and write it
// whatever the mask where that group may write the folder, and gives others nothing where the
// folder lets them not in.
TEST(KeptFileReplaceTest, NewFileModeFollowsTheMaskAndTheFolder) {
    const struct {
        mode_t folder;
        mode_t mask;
        mode_t expected;
    } cases[] = {
        // A folder shared with its group alone (the shared installation's DB and Ini).
        {02770, 022, 0660},
        {02770, 002, 0660},
        {02770, 077, 0660},  // a private mask would shut the next member out
        {02770, 0277, 0660},
        {0770, 027, 0660},
        {0750, 022, 0640},
        {0774, 002, 0660},  // listed, not entered
        // Shared with its group, open to everyone.
        {02775, 022, 0664},
        {02775, 002, 0664},
        {02775, 077, 0660},
        {0775, 022, 0664},
        {0771, 022, 0664},  // entered, not listed: a known name opens
        // The group may not write the folder: the mask alone lets the group write.
        {0755, 022, 0644},
        {0755, 002, 0664},
        {0755, 077, 0600},
        // Everyone's folder (/tmp): no group to share with, nobody kept out.
        {01777, 022, 0644},
        {01777, 002, 0664},
        {01777, 077, 0600},
        {0777, 022, 0644},
    };
    const mode_t before = ::umask(022);
    for (const auto& c : cases) {
        ::umask(c.mask);
        struct stat folder {};
        folder.st_mode = S_IFDIR | c.folder;
        EXPECT_EQ(KeptFileReplace::newFileMode(folder), c.expected)
            << std::oct << "folder 0" << c.folder << " mask 0" << c.mask;
        EXPECT_EQ(KeptFileReplace::usualMode(), 0666 & ~c.mask);
    }
    ::umask(before);
}

}  // namespace

namespace {

constexpr uid_t kOwner = 1234;  // the installation's owner (no account on this machine)
constexpr gid_t kGroup = 1234;
constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;  // an account that is not in the installation's group
constexpr gid_t kDaemonGroup = 1;

struct Seen {
    ino_t inode = 0;
    FileOwnership::Shape shape{};
};

Seen seen(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {st.st_ino, {st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)}};
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A replacement never writes into the file it replaces: whatever step fails, the old file is
// there whole with its inode and nothing is left beside it; a replacement that succeeds is a
// new file (a new inode), also by a user who cannot give it the old owner: then it is the
// writer's and gives every user the rights the old file gave, else it is not made.
TEST(KeptFileReplaceTest, NothingIsWrittenInPlaceAndAFailedStepLeavesTheOldFileWhole) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    using Step = KeptFileReplace::Failure::Step;
    const QByteArray old = "[Comm]\r\nCommPortNo=1\r\nSheet1Opt=1\r\n";
    const QByteArray next = "[Comm]\r\nCommPortNo=2\r\n" + QByteArray(8192, 'x') + "\r\n";
    struct Case {
        const char* what;
        uid_t folderOwner;
        mode_t folderMode;
        uid_t fileOwner;
        mode_t fileMode;
        uid_t writer;      // root, or nobody in the installation's group
        rlim_t sizeLimit;  // 0: none
        Step failsAt;      // None: written
        const char* says;  // part of the box's line
        FileOwnership::Shape after;
        gid_t writerGroup = kGroup;
    };
    const Case cases[] = {
        {"root over the owner's file",
         kOwner,
         0775,
         kOwner,
         0664,
         0,
         0,
         Step::None,
         "",
         {kOwner, kGroup, 0664}},
        {"group member over the owner's file",
         kOwner,
         0775,
         kOwner,
         0664,
         kNobody,
         0,
         Step::None,
         "",
         {kNobody, kGroup, 0664}},
        {"group member over the owner's 0660 file",
         kOwner,
         0775,
         kOwner,
         0660,
         kNobody,
         0,
         Step::None,
         "",
         {kNobody, kGroup, 0660}},
        // The owner keeps reading only if the group gains it: nobody may make that but the
        // owner (who keeps owner and group) or root.
        {"group member over the owner's file only the group may write",
         kOwner,
         0775,
         kOwner,
         0620,
         kNobody,
         0,
         Step::Owner,
         "ファイル の 持ち主 1234 か root が",
         {}},
        {"group member over the owner's 0660 file in a folder without the group's write bit",
         kOwner,
         0755,
         kOwner,
         0660,
         kNobody,
         0,
         Step::Create,
         "フォルダ に 書き込めません",
         {}},
        // Outside the group its group cannot be kept: the new file's is the writer's own, which
        // may be given only what everyone had.
        {"a user outside the group over a file everyone may write",
         kOwner,
         0777,
         kOwner,
         0666,
         kDaemon,
         0,
         Step::None,
         "",
         {kDaemon, kDaemonGroup, 0666},
         kDaemonGroup},
        // Its members would count among the others, who may write.
        {"a user outside the group over a file everyone may write but the group",
         kOwner,
         0777,
         kOwner,
         0646,
         kDaemon,
         0,
         Step::Owner,
         "ファイル の 持ち主 1234 か root",
         {},
         kDaemonGroup},
        // The sticky bit lets only the file's owner, the folder's owner or root replace a file,
        // however writable the folder is.
        {"group member over root's file in the owner's sticky folder",
         kOwner,
         01775,
         0,
         0664,
         kNobody,
         0,
         Step::Sticky,
         "ファイル の 持ち主 root か フォルダ の 持ち主 1234 が",
         {}},
        {"group member over the owner's file in root's sticky, set-group-id folder",
         0,
         03775,
         kOwner,
         0664,
         kNobody,
         0,
         Step::Sticky,
         "ファイル の 持ち主 1234 か フォルダ の 持ち主 root が",
         {}},
        {"group member over the owner's file in the owner's sticky folder",
         kOwner,
         01775,
         kOwner,
         0664,
         kNobody,
         0,
         Step::Sticky,
         "ファイル と フォルダ の 持ち主 1234 か root が",
         {}},
        {"group member over its own file in a sticky folder",
         kOwner,
         01775,
         kNobody,
         0664,
         kNobody,
         0,
         Step::None,
         "",
         {kNobody, kGroup, 0664}},
        {"the sticky folder's owner over another's file",
         kNobody,
         01775,
         kOwner,
         0664,
         kNobody,
         0,
         Step::None,
         "",
         {kNobody, kGroup, 0664}},
        {"root over the owner's file in a sticky folder",
         0,
         01777,
         kOwner,
         0620,
         0,
         0,
         Step::None,
         "",
         {kOwner, kGroup, 0620}},
        {"size limit", kOwner, 0775, kOwner, 0664, 0, 4096, Step::Write, "ulimit -f", {}},
        {"size limit, group member",
         kOwner,
         0775,
         kOwner,
         0664,
         kNobody,
         4096,
         Step::Write,
         "ulimit -f",
         {}},
        {"read-only file", kOwner, 0775, kOwner, 0444, 0, 0, Step::ReadOnly, "読み取り専用", {}},
        {"read-only folder",
         kOwner,
         0555,
         kOwner,
         0664,
         0,
         0,
         Step::FolderReadOnly,
         "フォルダ が 読み取り専用",
         {}},
        {"a file the member may not write",
         kOwner,
         0775,
         kOwner,
         0644,
         kNobody,
         0,
         Step::ReadOnly,
         "書き込む 権利 が ユーザー 「nobody」 に ありません（持ち主 「1234」、 グループ 「1234」、 "
         "モード 0644）",
         {}},
        {"a folder the member may not write",
         0,
         0755,
         kOwner,
         0666,
         kNobody,
         0,
         Step::Create,
         "フォルダ に 書き込めません",
         {}},
        // Nor can the owner keep the group: root alone may make it.
        {"an old owner outside the group would be locked out",
         kOwner,
         0775,
         kDaemon,
         0664,
         kNobody,
         0,
         Step::Owner,
         "変わってしまうため、 書き換えません。 root が",
         {}},
        // In a folder that gives its new files the group (set-group-id) the owner keeps it, in
        // the group or not: the owner may make the write, and is named beside root.
        {"an owner outside the group, in a set-group-id folder",
         kOwner,
         02775,
         kDaemon,
         0664,
         kNobody,
         0,
         Step::Owner,
         "変わってしまうため、 書き換えません。 ファイル の 持ち主 daemon か root が",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(FileOwnership::give(dir.path(), 0, 0, 0755));
        const QString folder = dir.filePath("Ini");
        const QString path = folder + "/OrvPrint.ini";
        ASSERT_TRUE(QDir().mkdir(folder));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        ASSERT_TRUE(FileOwnership::give(path, c.fileOwner, kGroup, c.fileMode));
        ASSERT_TRUE(FileOwnership::give(folder, c.folderOwner, kGroup, c.folderMode));
        const Seen before = seen(path);

        KeptFileReplace::Failure failure;
        bool written = false;
        {
            LimitForThisProcess limit(c.sizeLimit ? c.sizeLimit : RLIM_INFINITY);
            if (c.writer != 0) {
                FileOwnership::AsUser member(c.writer, c.writerGroup);
                ASSERT_TRUE(member.ok());
                written = KeptFileReplace::write(path, next, &failure);
            } else {
                written = KeptFileReplace::write(path, next, &failure);
            }
        }
        EXPECT_EQ(written, c.failsAt == Step::None) << failure.text().toStdString();
        EXPECT_EQ(failure.step, c.failsAt);
        EXPECT_TRUE(failure.text().contains(QString::fromUtf8(c.says)))
            << failure.text().toStdString();
        const Seen after = seen(path);
        if (written) {
            EXPECT_NE(after.inode, before.inode) << "a new file, never the old one written over";
            EXPECT_EQ(after.shape, c.after);
            EXPECT_EQ(bytesOf(path), next);
        } else {
            EXPECT_EQ(after.inode, before.inode);
            EXPECT_EQ(after.shape, before.shape);
            EXPECT_EQ(bytesOf(path), old);
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot),
                  QStringList{"OrvPrint.ini"});
        FileOwnership::give(folder, 0, 0, 0755);
    }
}

// Every box names the true cause of a failed write.
TEST(KeptFileReplaceTest, EachCauseIsNamed) {
    using Step = KeptFileReplace::Failure::Step;
    const QString file = QStringLiteral("/srv/orv/Ini/OrvPrint.ini");
    const struct {
        Step step;
        int error;
        const char* says;
    } cases[] = {
        {Step::Write, ENOSPC, "空き容量"},          {Step::Create, ENOSPC, "空き容量"},
        {Step::Write, EDQUOT, "空き容量"},          {Step::Rename, EBUSY, "使用中"},
        {Step::Create, EROFS, "読み取り専用"},      {Step::Walk, ENOENT, "ありません"},
        {Step::Write, EIO, "書き込めませんでした"}, {Step::NotRegular, EINVAL, "通常の"},
    };
    for (const auto& c : cases) {
        const KeptFileReplace::Failure failure{c.step, c.error, file, QString()};
        const QString line = failure.text();
        EXPECT_TRUE(line.contains(QString::fromUtf8(c.says))) << line.toStdString();
        EXPECT_TRUE(line.contains(file)) << line.toStdString();
    }
    // Too large for the size limit of the moment, or for the file system itself.
    const KeptFileReplace::Failure limited{Step::Write, EFBIG, file, QString(), 4096 * 1024};
    EXPECT_TRUE(limited.text().contains(QStringLiteral("4,096 KB")))
        << limited.text().toStdString();
    const KeptFileReplace::Failure tooLarge{Step::Write, EFBIG, file, QString(), -1};
    EXPECT_FALSE(tooLarge.text().contains(QStringLiteral("ulimit")));
}

}  // namespace
