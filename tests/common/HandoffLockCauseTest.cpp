// Who holds the hand-off's folder lock, read from a lock table laid out as /proc/locks, and the
// words a box opens with: a hand-off of this suite only where the holder is Main or Invoxa.
#include "common/HandoffLockCause.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/LockHolder.h"

namespace {

// Device fe:00 (254:0), inode 247066, as the kernel prints them (major and minor in hex).
const QByteArray kTable =
    "1: POSIX  ADVISORY  WRITE 300 fe:00:247066 0 EOF\n"
    "2: FLOCK  ADVISORY  WRITE 4321 fe:00:247066 0 EOF\n"
    "2: -> FLOCK  ADVISORY  WRITE 5555 fe:00:247066 0 EOF\n"
    "3: FLOCK  ADVISORY  READ 777 fe:01:247066 0 EOF\n"
    "4: FLOCK  ADVISORY  READ 888 fe:00:2470661 0 EOF\n"
    "5: FLOCK  ADVISORY  READ 999 103:02:12 0 EOF\n";

// Only FLOCK rows whose device and inode match exactly are counted. The POSIX row, the "->" row,
// the row on minor 01 and inode 2470661 (which merely starts with 247066) are all skipped. Major
// "103" is read as hex, hence 0x103. Lines that cannot be parsed give nothing.
TEST(HandoffLockCauseTest, OnlyFlockHoldersOfTheSameFileAreListed) {
    EXPECT_EQ(LockHolder::flockHolders(kTable, 254, 0, 247066), QList<qint64>{4321});
    EXPECT_EQ(LockHolder::flockHolders(kTable, 0x103, 2, 12), QList<qint64>{999});
    EXPECT_TRUE(LockHolder::flockHolders(kTable, 254, 0, 1).isEmpty());
    EXPECT_TRUE(LockHolder::flockHolders("garbage\n\n1: FLOCK\n", 254, 0, 247066).isEmpty());
}

// The holder found through a /proc laid out for the test: its number and program name.
TEST(HandoffLockCauseTest, TheHolderIsNamedFromItsProcessEntry) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    struct stat st {};
    // The real device and inode of the folder let the lock line below match it. They are printed
    // as the kernel prints them, with major and minor as two hex digits.
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    const QString proc = dir.filePath("proc");
    ASSERT_TRUE(QDir().mkpath(proc + "/4321"));
    QFile locks(proc + "/locks");
    ASSERT_TRUE(locks.open(QIODevice::WriteOnly));
    locks.write(QStringLiteral("1: FLOCK  ADVISORY  WRITE 4321 %1:%2:%3 0 EOF\n")
                    .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                    .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                    .arg(st.st_ino)
                    .toLatin1());
    locks.close();
    QFile comm(proc + "/4321/comm");
    ASSERT_TRUE(comm.open(QIODevice::WriteOnly));
    // The trailing newline of comm must be dropped, so the program reads "sqlite3".
    comm.write("sqlite3\n");
    comm.close();

    const auto holder = LockHolder::ofPath(folder, proc);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, 4321);
    EXPECT_EQ(holder->program, "sqlite3");
    // The parent folder has its own inode, so no row of the table names it.
    EXPECT_FALSE(LockHolder::ofPath(dir.path(), proc)) << "nobody holds the parent";
}

// Only the exact names Main and Invoxa count as another station's hand-off, so MainX is named as a
// program. The own process id wins whatever its name. An empty name drops the name but keeps the
// id. Id 0 and no holder at all both give the either-or wording.
TEST(HandoffLockCauseTest, TheWordsNameTheHolderTruly) {
    using H = LockHolder::Holder;
    const QString folder = "/orv/Ini";
    const struct {
        const char* what;
        std::optional<H> holder;
        QString words;
    } cases[] = {
        {"another station's Main", H{4321, "Main"},
         "他の 端末 の 「伝票」 の 受け渡し が 終わっていないため、"},
        {"another station's Invoxa", H{4321, "Invoxa"},
         "他の 端末 の 「伝票」 の 受け渡し が 終わっていないため、"},
        {"this program's own earlier hand-off", H{::getpid(), "whatever"},
         "この 端末 の 前回 の 「伝票」 の 受け渡し が 終わっていないため、"},
        {"another program", H{4321, "sqlite3"},
         "他の プログラム 「sqlite3」 （プロセス番号 4321） が 「/orv/Ini」 フォルダ を ロック "
         "しているため、"},
        {"a program named like ours but not it", H{4321, "MainX"},
         "他の プログラム 「MainX」 （プロセス番号 4321） が 「/orv/Ini」 フォルダ を ロック "
         "しているため、"},
        {"a process whose name cannot be read", H{4321, ""},
         "他の プログラム （プロセス番号 4321） が 「/orv/Ini」 フォルダ を ロック しているため、"},
        {"a process this one cannot see", H{0, ""},
         "他の 端末 の 「伝票」 の 受け渡し か 他の プログラム が 「/orv/Ini」 フォルダ を ロック "
         "しているため、"},
        {"no holder listed", std::nullopt,
         "他の 端末 の 「伝票」 の 受け渡し か 他の プログラム が 「/orv/Ini」 フォルダ を ロック "
         "しているため、"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HandoffLockCause::of(c.holder, folder), c.words);
    }
}

}  // namespace
