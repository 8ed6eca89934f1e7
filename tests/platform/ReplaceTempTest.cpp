// What killed rewrites leave beside a file goes with the next write of that file by the same
// user, and nothing else does: no live rewrite's file, no other user's, no link, nothing of
// another name.
#include "platform/ReplaceTemp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/KeptFileReplace.h"
#include "tests/FileBytes.h"
#include "tests/KilledAtRename.h"

namespace {

QStringList hiddenEntries(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .filter(QRegularExpression("^\\."));
}

TEST(ReplaceTempTest, NamesOfAFilesNewFiles) {
    const QByteArray name = "OrvPrint.ini";
    const struct {
        const char* entry;
        bool made;
    } cases[] = {
        {".OrvPrint.ini.a1b2c3d4e5f6.tmp", true},
        {".OrvPrint.ini.a1b2c3d4e5f.tmp", false},    // one letter short
        {".OrvPrint.ini.A1B2C3D4E5F6.tmp", false},   // capitals are never made
        {".OrvPrint.ini.a1b2c3d4e5f6.tmp~", false},  // another name altogether
        {".OrvPrint.ini.a1b2-3d4e5f6.tmp", false},
        {"OrvPrint.ini.a1b2c3d4e5f6.tmp", false},
        {".OrvList.ini.a1b2c3d4e5f6.tmp", false},  // another file's
        {".OrvPrint.ini.x.a1b2c3d4e5f6.tmp", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceTemp::isTempOf(c.entry, name), c.made) << c.entry;
}

TEST(ReplaceTempTest, TheNextWriteClearsOnlyWhatKilledRewritesOfThisUserLeft) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/OrvPrint.ini";
    ASSERT_TRUE(writeFile(path, "old"));

    // A live rewrite in the middle of its work.
    KeptFileReplace live;
    ASSERT_TRUE(live.stage(path, "live"));
    const QStringList held = hiddenEntries(folder);
    ASSERT_EQ(held.size(), 1);

    // Each kill leaves its new file, flushed whole beside the old one; the next write, killed
    // too, takes away the one before, never the live one.
    QStringList killed;
    for (int kill = 0; kill < 2; ++kill) {
        ASSERT_TRUE(killedAtRename(1, [&] { KeptFileReplace::write(path, "killed"); }));
        QStringList left = hiddenEntries(folder);
        left.removeOne(held[0]);
        ASSERT_EQ(left.size(), 1);
        EXPECT_FALSE(killed.contains(left[0]));
        EXPECT_EQ(bytesOf(folder + "/" + left[0]), "killed");
        killed << left[0];
    }
    EXPECT_EQ(bytesOf(path), "old");

    // Things at names like a leftover's that are none to remove.
    QTemporaryDir outside;
    const QString target = outside.filePath("keep");
    ASSERT_TRUE(writeFile(target, "the user's"));
    const QString link = folder + "/.OrvPrint.ini.link00000000.tmp";
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(QDir().mkdir(folder + "/.OrvPrint.ini.folder000000.tmp"));
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(folder + "/.OrvPrint.ini.fifo00000000.tmp").constData(), 0600),
        0);
    ASSERT_TRUE(writeFile(folder + "/.OrvList.ini.other0000000.tmp", "another file's"));
    ASSERT_TRUE(writeFile(folder + "/.OrvPrint.ini.short.tmp", "no name of ours"));
    QStringList kept = {".OrvPrint.ini.link00000000.tmp", ".OrvPrint.ini.folder000000.tmp",
                        ".OrvPrint.ini.fifo00000000.tmp", ".OrvList.ini.other0000000.tmp",
                        ".OrvPrint.ini.short.tmp"};
    if (::geteuid() == 0) {
        const QString others = folder + "/.OrvPrint.ini.nobody000000.tmp";
        ASSERT_TRUE(writeFile(others, "another user's"));
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
        kept << ".OrvPrint.ini.nobody000000.tmp";
    }

    ASSERT_TRUE(KeptFileReplace::write(path, "next"));
    EXPECT_EQ(bytesOf(path), "next");
    QStringList left = hiddenEntries(folder);
    for (const QString& name : killed) EXPECT_FALSE(left.contains(name)) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(left.contains(name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(target), "the user's");
    ASSERT_EQ(left.size(), kept.size() + 1);  // and the live one

    // The live rewrite ends as it would have.
    ASSERT_TRUE(live.commit());
    EXPECT_EQ(bytesOf(path), "live");
    left = hiddenEntries(folder);
    left.sort();
    kept.sort();
    EXPECT_EQ(left, kept);
}

// Root's rewrite gives its new file to the old file's owner (or, for a new file, the folder's)
// before the rename: what its killed rewrites leave belongs to that user, and root's next write
// clears it too. Still never a live rewrite's file, nor one of a third user.
TEST(ReplaceTempTest, RootClearsWhatItsKilledRewritesGaveAway) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives files away";
    constexpr uid_t kOwner = 4242, kThird = 4243;
    QTemporaryDir dir;
    const QString folder = dir.filePath("Ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOwner, kOwner), 0);
    const struct {
        const char* name;
        bool exists;  // a file of the owner's to replace, else a new one in the owner's folder
    } cases[] = {{"FileCsv.csv", true}, {"OrvPrint.ini", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + "/" + c.name;
        if (c.exists) {
            ASSERT_TRUE(writeFile(path, "owner's"));
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOwner, kOwner), 0);
        }
        const auto leftovers = [&] { return hiddenEntries(folder).filter(c.name); };

        KeptFileReplace live;  // another writer of the owner's file, in the middle of its work
        ASSERT_TRUE(live.stage(path, "live"));
        const QString third = folder + "/." + c.name + ".third0000000.tmp";
        ASSERT_TRUE(writeFile(third, "a third user's"));
        ASSERT_EQ(::chown(QFile::encodeName(third).constData(), kThird, kThird), 0);
        const int before = int(leftovers().size());

        for (int kill = 0; kill < 3; ++kill)
            ASSERT_TRUE(killedAtRename(1, [&] { KeptFileReplace::write(path, "killed"); }));
        QStringList left = leftovers();
        ASSERT_EQ(left.size(), before + 1) << "each write clears what the kill before left";
        struct stat st {};
        for (const QString& name : left) {
            ASSERT_EQ(::lstat(QFile::encodeName(folder + "/" + name).constData(), &st), 0);
            EXPECT_TRUE(st.st_uid == kOwner || st.st_uid == kThird) << name.toStdString();
        }

        ASSERT_TRUE(KeptFileReplace::write(path, "root's"));
        EXPECT_EQ(bytesOf(path), "root's");
        left = leftovers();
        EXPECT_EQ(left.size(), before) << left.join(" ").toStdString();
        EXPECT_TRUE(left.contains(QFileInfo(third).fileName()));
        ASSERT_TRUE(live.commit());
        EXPECT_EQ(bytesOf(path), "live");
        EXPECT_EQ(leftovers(), QStringList{QFileInfo(third).fileName()});
    }
}

// A rewrite that goes uncommitted takes its new file with it.
TEST(ReplaceTempTest, AnUncommittedRewriteLeavesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FileCsv.csv");
    ASSERT_TRUE(writeFile(path, "old"));
    {
        KeptFileReplace replace;
        ASSERT_TRUE(replace.stage(path, "first"));
        ASSERT_TRUE(replace.stage(path, "second"));  // the first one goes
        EXPECT_EQ(hiddenEntries(dir.path()).size(), 1);
    }
    EXPECT_EQ(hiddenEntries(dir.path()), QStringList());
    EXPECT_EQ(bytesOf(path), "old");
}

}  // namespace
