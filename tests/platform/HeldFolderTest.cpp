// Work folders a running program holds, and what a killed one left: cleared only when nobody
// holds them, and nothing else under a name like theirs.
#include "platform/HeldFolder.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A folder made as a program makes it, by a child killed while it works in it.
QString leftByAKill(const QString& stem) {
    int report[2];
    if (::pipe(report) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        HeldFolder folder;
        if (folder.create(stem)) {
            writeFile(folder.path() + "/orvsys.mdb", QByteArray(70000, 'c'));
            const QByteArray path = folder.path().toUtf8() + '\n';
            if (::write(report[1], path.constData(), path.size()) == path.size()) ::pause();
        }
        ::_exit(1);
    }
    ::close(report[1]);
    char buffer[4096] = {};
    const ssize_t n = ::read(report[0], buffer, sizeof buffer - 1);
    ::close(report[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return n > 0 ? QString::fromUtf8(buffer, int(n)).trimmed() : QString();
}

TEST(HeldFolderTest, AFolderIsPrivateHeldAndGoesWithItsMaker) {
    QTemporaryDir dir;
    const QString stem = dir.filePath(".orvsys.mdb.check-");
    QString path;
    {
        HeldFolder folder;
        ASSERT_TRUE(folder.create(stem));
        path = folder.path();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(".orvsys.mdb.check-"));
        EXPECT_EQ(QFileInfo(path).fileName().size(), QString(".orvsys.mdb.check-").size() + 6);
        EXPECT_EQ((QFileInfo(path).permissions() & 0x0077).toInt(), 0);  // nobody else's to read
        writeFile(path + "/orvsys.mdb", "copy");
        writeFile(path + "/orvsys.mdb-journal", "journal");
        HeldFolder::clearUnheld(stem);  // held by this live maker: it stays
        EXPECT_TRUE(QFileInfo::exists(path + "/orvsys.mdb"));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(HeldFolderTest, OnlyLeftoversOfThisUserNobodyHoldsAreCleared) {
    QTemporaryDir dir;
    const QString stem = dir.filePath(".orvsys.mdb.check-");
    const QString killed = leftByAKill(stem);
    ASSERT_FALSE(killed.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(killed + "/orvsys.mdb"));
    HeldFolder live;
    ASSERT_TRUE(live.create(stem));
    writeFile(live.path() + "/orvsys.mdb", "in use");

    // Names like the leftovers' that this class never made, or made by nobody it can tell.
    QTemporaryDir outside;
    writeFile(outside.filePath("keep"), "the user's");
    const QString kept[] = {
        dir.filePath(".orvsys.mdb.check-Link01"),   // a link to a folder
        dir.filePath(".orvsys.mdb.check-File01"),   // a file
        dir.filePath(".orvsys.mdb.check-Sub001"),   // a folder holding a folder
        dir.filePath(".orvsys.mdb.check-short"),    // not six letters
        dir.filePath(".orvsys.mdb.check-ab_cd!"),   // not letters
        dir.filePath(".orvsys.mdb.check-Abc1234"),  // seven
        dir.filePath(".other.mdb.check-Abc123"),    // another file's
    };
    ASSERT_TRUE(QFile::link(outside.path(), kept[0]));
    writeFile(kept[1], "file");
    ASSERT_TRUE(QDir().mkpath(kept[2] + "/inner"));
    writeFile(kept[2] + "/copy", "beside a folder");
    for (int i = 3; i < 7; ++i) {
        ASSERT_TRUE(QDir().mkpath(kept[i]));
        writeFile(kept[i] + "/f", "x");
    }
    // Another user's leftover: this user can neither look into it nor tell whether it is held.
    QString others;
    if (::geteuid() == 0) {
        others = dir.filePath(".orvsys.mdb.check-Other1");
        ASSERT_TRUE(QDir().mkpath(others));
        writeFile(others + "/orvsys.mdb", "theirs");
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    }

    HeldFolder::clearUnheld(stem);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(live.path() + "/orvsys.mdb"));
    EXPECT_TRUE(QFileInfo(kept[0]).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep")));
    EXPECT_TRUE(QFileInfo(kept[1]).isFile());
    EXPECT_TRUE(QFileInfo::exists(kept[2] + "/copy"));
    for (int i = 3; i < 7; ++i) EXPECT_TRUE(QFileInfo::exists(kept[i] + "/f")) << i;
    if (!others.isEmpty()) {
        EXPECT_TRUE(QFileInfo::exists(others + "/orvsys.mdb"));
    }
}

}  // namespace
