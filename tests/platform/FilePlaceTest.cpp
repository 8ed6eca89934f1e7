// Why a file may not be written, as the user is told: the file before its folder, and nothing
// said of what is not read-only. Read-only is the owner's write bit, for root as well.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/FilePlace.h"

namespace {

constexpr auto kWritable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

TEST(FilePlaceTest, WhyNotWritableNamesTheFileBeforeItsFolder) {
    enum Names { None, File, Folder };
    const struct {
        const char* what;
        const char* path;  // below the test's folder; its folder is "dir"
        bool fileThere, fileReadOnly, folderReadOnly;
        Names named;
    } cases[] = {
        {"writable file", "dir/a.ini", true, false, false, None},
        {"missing file in a writable folder", "dir/a.ini", false, false, false, None},
        {"read-only file", "dir/a.ini", true, true, false, File},
        {"read-only file in a read-only folder", "dir/a.ini", true, true, true, File},
        {"writable file in a read-only folder", "dir/a.ini", true, false, true, Folder},
        {"missing file in a read-only folder", "dir/a.ini", false, false, true, Folder},
        {"missing folder", "nowhere/a.ini", false, false, false, None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("dir")));
        const QString folder = tmp.filePath(QStringLiteral("dir"));
        const QString path = tmp.filePath(QString::fromUtf8(c.path));
        if (c.fileThere) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        if (c.fileReadOnly) QFile::setPermissions(path, QFile::ReadOwner);
        if (c.folderReadOnly) QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);

        const QString expected =
            c.named == File
                ? QStringLiteral("「") + path + QStringLiteral("」 が 読み取り専用 です。")
            : c.named == Folder ? QStringLiteral("「") + folder +
                                      QStringLiteral("」 フォルダ が 読み取り専用 です。")
                                : QString();
        EXPECT_EQ(FilePlace::whyNotWritable(path), expected);
        EXPECT_EQ(FilePlace::isReadOnly(path), c.fileReadOnly);
        QFile::setPermissions(folder, kWritable);
    }
}

// Only a regular file is opened for reading, whatever leads to it: a FIFO would block the open
// (it waits for a writer) and /dev/zero would never end. Anything else is named as no file.
TEST(FilePlaceTest, OnlyARegularFileIsOpenedForReading) {
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bytes");
    f.close();
    const QString fifo = tmp.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto link = [&](const char* name, const QString& to) {
        const QString path = tmp.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::link(to, path));
        return path;
    };
    using K = FilePlace::Kind;
    const struct {
        const char* what;
        QString path;
        K kind;
    } cases[] = {
        {"regular file", file, K::Regular},
        {"link to a regular file", link("tofile", file), K::Regular},
        {"FIFO", fifo, K::NotRegular},
        {"link to a FIFO", link("tofifo", fifo), K::NotRegular},
        {"link to /dev/zero", link("tozero", QStringLiteral("/dev/zero")), K::NotRegular},
        {"device", QStringLiteral("/dev/null"), K::NotRegular},
        {"folder", tmp.path(), K::NotRegular},
        {"missing", tmp.filePath(QStringLiteral("none")), K::NoAccess},
        {"link to nothing", link("tonone", tmp.filePath(QStringLiteral("none"))), K::NoAccess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FilePlace::kindOf(c.path), c.kind);
        K kind = K::Regular;
        const int fd = FilePlace::openRegular(c.path, &kind);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(fd >= 0, c.kind == K::Regular);
        const auto read = FilePlace::readRegular(c.path, &kind, 3);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(read.value_or("(none)"), c.kind == K::Regular ? "byt" : "(none)");
        // Refused as no file to be written, before its write bits are looked at.
        const QString why = FilePlace::whyNotWritable(c.path);
        EXPECT_EQ(why, c.kind == K::NotRegular
                           ? QStringLiteral("「") + c.path +
                                 QStringLiteral("」 は 通常の ファイル では ありません。")
                           : QString());
        if (fd < 0) continue;
        char buffer[16] = {};
        EXPECT_EQ(::read(fd, buffer, sizeof buffer), 5);
        ::close(fd);
    }
}

}  // namespace
