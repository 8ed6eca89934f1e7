// Giving a finished file its name, on file systems with and without a rename that refuses to
// replace and without hard links: what stands at the name is never replaced or followed.
#include "platform/NoReplaceRename.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "tests/FileBytes.h"

namespace {

struct Neither {
    explicit Neither(bool on) { NoReplaceRename::pretendNeitherForTest(on); }
    ~Neither() { NoReplaceRename::pretendNeitherForTest(false); }
};

int move(const QString& from, const QString& to) {
    return NoReplaceRename::move(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                                 QFile::encodeName(to).constData());
}

TEST(NoReplaceRenameTest, AFreeNameIsTakenWithTheFileAsItWas) {
    for (const bool neither : {false, true}) {
        SCOPED_TRACE(neither ? "neither" : "the system's own");
        const Neither pretend(neither);
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral(".work"));
        const QString to = dir.filePath(QStringLiteral("final"));
        ASSERT_TRUE(writeFile(from, "done"));
        ASSERT_EQ(::chmod(QFile::encodeName(from).constData(), 0640), 0);
        EXPECT_EQ(move(from, to), 0);
        EXPECT_EQ(bytesOf(to), QByteArray("done"));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(to).constData(), &st), 0);
        EXPECT_EQ(st.st_mode, S_IFREG | 0640);  // the finished file's own mode
        EXPECT_EQ(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"final"});
    }
}

// Whatever stands at the name (a file, a link to another file, a dangling link, a FIFO, a
// folder) stays as it was and the move says EEXIST; the finished file stays where it was, and
// no placeholder is left.
TEST(NoReplaceRenameTest, WhatStandsAtTheNameIsNeverReplaced) {
    QTemporaryDir other;
    const QString victim = other.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(writeFile(victim, "keep"));
    const QString nowhere = other.filePath(QStringLiteral("nowhere"));
    const struct {
        const char* name;
        std::function<void(const QString&)> plant;
    } cases[] = {
        {"file", [](const QString& at) { ASSERT_TRUE(writeFile(at, "old")); }},
        {"link to a file", [&](const QString& at) { QFile::link(victim, at); }},
        {"dangling link", [&](const QString& at) { QFile::link(nowhere, at); }},
        {"fifo", [](const QString& at) { ::mkfifo(QFile::encodeName(at).constData(), 0600); }},
        {"folder", [](const QString& at) { QDir().mkdir(at); }},
    };
    for (const bool neither : {false, true}) {
        const Neither pretend(neither);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (neither ? ", neither" : ", the system's own"));
            QTemporaryDir dir;
            const QString from = dir.filePath(QStringLiteral(".work"));
            const QString to = dir.filePath(QStringLiteral("final"));
            ASSERT_TRUE(writeFile(from, "done"));
            c.plant(to);
            struct stat before {};
            ASSERT_EQ(::lstat(QFile::encodeName(to).constData(), &before), 0);
            EXPECT_EQ(move(from, to), EEXIST);
            struct stat after {};
            ASSERT_EQ(::lstat(QFile::encodeName(to).constData(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(bytesOf(from), QByteArray("done"));
        }
    }
    EXPECT_EQ(bytesOf(victim), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// A rename that fails after the name was taken gives the name back: no empty file is left.
TEST(NoReplaceRenameTest, AFailedRenameLeavesNoPlaceholder) {
    const Neither pretend(true);
    QTemporaryDir dir;
    const QString to = dir.filePath(QStringLiteral("final"));
    EXPECT_EQ(move(dir.filePath(QStringLiteral("missing")), to), ENOENT);
    EXPECT_FALSE(QFileInfo::exists(to));
}

}  // namespace
