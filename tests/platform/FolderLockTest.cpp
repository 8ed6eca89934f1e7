// The lock on a folder itself: writers exclude each other and readers, a wait ends in time, and
// a hold handed to a started program is taken over only where it is the folder's own.
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/MsgBox.h"

namespace {

using Mode = FolderLock::Mode;
using Result = FolderLock::Result;

TEST(FolderLockTest, HoldersOfOneFolderWaitForEachOther) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    FolderLock writer;
    ASSERT_EQ(writer.take(folder, Mode::Exclusive, 0), Result::Taken);
    // No lock file: the folder holds nothing new.
    EXPECT_TRUE(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    FolderLock other;
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(other.take(folder, Mode::Exclusive, 150), Result::Busy);
    EXPECT_GE(waited.elapsed(), 150);
    EXPECT_EQ(other.take(folder, Mode::Shared, 0), Result::Busy);

    // Let go within the wait (by another thread, as another program would; no timer of this
    // thread runs inside a wait): taken.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writer.release();
    });
    EXPECT_EQ(other.take(folder, Mode::Exclusive, 5000), Result::Taken);
    letGo.join();
    other.release();

    FolderLock readerA, readerB;
    EXPECT_EQ(readerA.take(folder, Mode::Shared, 0), Result::Taken);
    EXPECT_EQ(readerB.take(folder, Mode::Shared, 0), Result::Taken);
    EXPECT_EQ(writer.take(folder, Mode::Exclusive, 0), Result::Busy);

    EXPECT_EQ(other.take(dir.filePath("missing"), Mode::Exclusive, 0), Result::NoFolder);
    const QString file = dir.filePath("file");
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(other.take(file, Mode::Exclusive, 0), Result::Failed);
    EXPECT_FALSE(other.errorText().isEmpty());
}

// A hold passed down (a descriptor named in the environment) is taken over only when it is the
// folder itself and no one else holds the folder; any other descriptor is not trusted.
TEST(FolderLockTest, AnInheritedHoldIsTakenOverOnlyWhereItIsTheFolders) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Ini");
    const QString elsewhere = dir.filePath("other");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    const auto openDir = [](const QString& path) {
        return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    };
    FolderLock someoneElse;
    const struct {
        const char* what;
        std::function<int()> make;  // the descriptor named in the environment
        bool trusted;
    } cases[] = {
        {"the folder's own hold",
         [&] {
             const int fd = openDir(folder);
             ::flock(fd, LOCK_EX);
             return fd;
         },
         true},
        {"another folder", [&] { return openDir(elsewhere); }, false},
        {"the folder held by someone else",
         [&] {
             someoneElse.take(folder, Mode::Shared, 0);
             return openDir(folder);
         },
         false},
        {"no descriptor at that number", [] { return 999; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = c.make();
        qputenv(FolderLock::environmentName(), QByteArray::number(fd));
        FolderLock::takeInheritedDescriptor();
        EXPECT_TRUE(FolderLock::wasHandedOne());
        EXPECT_TRUE(qgetenv(FolderLock::environmentName()).isNull()) << "passed on to no one";
        FolderLock adopted;
        EXPECT_EQ(adopted.adoptInherited(folder), c.trusted);
        EXPECT_EQ(adopted.held(), c.trusted);
        if (c.trusted) {
            EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
            FolderLock probe;
            EXPECT_EQ(probe.take(folder, Mode::Shared, 0), Result::Busy);
            adopted.release();
            EXPECT_EQ(probe.take(folder, Mode::Exclusive, 0), Result::Taken);
        } else if (fd != 999) {
            ::close(fd);
        }
    }
}

// A copy made for a started program keeps the hold after this one leaves its own; a release
// ends it, whatever copies are left (a shell that started the program keeps one).
TEST(FolderLockTest, AnInheritableCopyKeepsTheHoldUntilReleased) {
    QTemporaryDir dir;
    FolderLock probe;
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "left" : "released");
        FolderLock lock;
        ASSERT_EQ(lock.take(dir.path(), Mode::Exclusive, 0), Result::Taken);
        const int copy = lock.inheritable();
        ASSERT_GE(copy, 0);
        EXPECT_FALSE(::fcntl(copy, F_GETFD) & FD_CLOEXEC);
        if (leave)
            lock.leave();
        else
            lock.release();
        EXPECT_EQ(probe.take(dir.path(), Mode::Shared, 0), leave ? Result::Busy : Result::Taken);
        probe.release();
        ::close(copy);
        EXPECT_EQ(probe.take(dir.path(), Mode::Shared, 0), Result::Taken);
        probe.release();
    }
}

// A program started with a hold lets it go before any box of its own: a box waits for the user,
// and the station that handed over (or another) must not wait with it. Every copy of the
// descriptor lets go, as the hold is unlocked.
TEST(FolderLockTest, AnInheritedHoldGoesBeforeAnyBox) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QByteArray log = QFile::encodeName(dir.filePath("boxes.jsonl"));
    qputenv("ORV_MSGBOX_LOG", log);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const int copy = ::dup(fd);  // as the starting program's own copy
    qputenv(FolderLock::environmentName(), QByteArray::number(fd));
    FolderLock::takeInheritedDescriptor();

    // Seen from inside the box: the keeper set before runs as the box opens.
    std::optional<Result> atTheBox;
    const MsgBoxKeeper before = MsgBoxSetKeeper([&](const QString&, int, const QString&) {
        FolderLock probe;
        atTheBox = probe.take(folder, Mode::Exclusive, 0);
        return false;
    });
    FolderLock::dropInheritedBeforeAnyBox();
    FolderLock probe;
    EXPECT_EQ(probe.take(folder, Mode::Shared, 0), Result::Busy) << "held until a box comes";
    MsgBox("box", vbOKOnly, "title");
    EXPECT_EQ(atTheBox, Result::Taken);
    FolderLock adopted;
    EXPECT_FALSE(adopted.adoptInherited(folder)) << "nothing is left to take over";

    MsgBoxSetKeeper(before);
    ::close(copy);
    qunsetenv("ORV_MSGBOX_LOG");
}

}  // namespace
