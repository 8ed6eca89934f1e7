/*
 * Tests for NewFile. createExact must fail with EEXIST and leave alone whatever kind of entry
 * already stands at the name. createBeside must make a 0600 file under a fresh hidden name next to
 * its target, and report nothing when that folder is missing. stillNamed must hold only while the
 * name leads to the descriptor's own file and no other.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/NewFile.h"

namespace {

// A failed open gives a marker rather than an empty array, so a missing file never matches
// expected empty content.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Whatever already stands at the exact name is left as it is and the make fails with EEXIST:
// a dangling link makes nothing where it points, a link to a file leaves that file whole.
TEST(NewFileTest, CreateExactNeverOpensWhatStandsAtTheName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString victim = dir.filePath(QStringLiteral("victim"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString dangling = dir.filePath(QStringLiteral("nowhere"));
    // Each case plants a different kind of entry at a name taken from the case's own label, so no
    // case disturbs another.
    const struct {
        const char* name;
        std::function<void(const QString&)> plant;
    } cases[] = {
        {"link to a file", [&](const QString& at) { QFile::link(victim, at); }},
        {"dangling link", [&](const QString& at) { QFile::link(dangling, at); }},
        {"fifo", [](const QString& at) { ::mkfifo(QFile::encodeName(at).constData(), 0600); }},
        {"folder", [](const QString& at) { QDir().mkdir(at); }},
        {"file", [](const QString& at) {
             QFile f(at);
             f.open(QIODevice::WriteOnly);
             f.write("old");
         }},
    };
    for (const auto& c : cases) {
        const QString at = dir.filePath(QString::fromLatin1(c.name));
        c.plant(at);
        // Cleared first so the EEXIST check sees only what createExact set.
        errno = 0;
        const int fd = NewFile::createExact(at, O_WRONLY);
        EXPECT_EQ(fd, -1) << c.name;
        EXPECT_EQ(errno, EEXIST) << c.name;
        // Only reached if createExact wrongly succeeded; closing keeps the loop from leaking
        // descriptors.
        if (fd >= 0) ::close(fd);
    }
    EXPECT_EQ(bytesOf(victim), QByteArray("keep"));
    // Had the dangling link been followed, its target would now exist.
    EXPECT_FALSE(QFileInfo::exists(dangling));
    EXPECT_EQ(bytesOf(dir.filePath(QStringLiteral("file"))), QByteArray("old"));
}

TEST(NewFileTest, CreateBesideMakesAPrivateFileUnderAFreshName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("orvsys.mdb"));
    QString first;
    QString second;
    // The same target and suffix are used twice: the second call must pick a name of its own, not
    // collide with or reuse the first.
    const int a = NewFile::createBeside(target, QStringLiteral("new"), &first);
    const int b = NewFile::createBeside(target, QStringLiteral("new"), &second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral(".orvsys.mdb.")));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".new")));
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(target).absolutePath());
    struct stat st {};
    ASSERT_EQ(::fstat(a, &st), 0);
    // Masking with 07777 drops the file-type bits and keeps the permission and special bits, which
    // must all be exactly owner read and write.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(QFileInfo::exists(target));
    ::close(a);
    ::close(b);
}

TEST(NewFileTest, CreateBesideInAMissingFolderFails) {
    QTemporaryDir dir;
    // Preset so the test can show a failed call leaves the out-parameter untouched.
    QString made = QStringLiteral("untouched");
    errno = 0;
    EXPECT_EQ(NewFile::createBeside(dir.filePath(QStringLiteral("no/such/file")),
                                    QStringLiteral("tmp"), &made),
              -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(made, QStringLiteral("untouched"));
}

}  // namespace

namespace {

// A file swapped in at the name, or a link to the very file, is not the file its maker holds.
TEST(NewFileTest, StillNamedOnlyWhileTheNameHoldsTheVeryFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString at = dir.filePath(QStringLiteral("made"));
    const int fd = NewFile::createExact(at, O_WRONLY);
    ASSERT_GE(fd, 0);
    const QByteArray name = QFile::encodeName(at);
    EXPECT_TRUE(NewFile::stillNamed(fd, AT_FDCWD, name));
    const QString kept = dir.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(QFile::rename(at, kept));
    // The name now resolves to the very file through a symlink, yet stillNamed must reject it.
    ASSERT_TRUE(QFile::link(kept, at));
    EXPECT_FALSE(NewFile::stillNamed(fd, AT_FDCWD, name));  // a link to it
    ASSERT_TRUE(QFile::remove(at));
    QFile other(at);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_FALSE(NewFile::stillNamed(fd, AT_FDCWD, name));  // another file
    // An invalid descriptor never counts as still named.
    EXPECT_FALSE(NewFile::stillNamed(-1, AT_FDCWD, name));
    ::close(fd);
}

}  // namespace
