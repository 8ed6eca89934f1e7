// A statement that finds the data file held by another program waits through OtherProgramWait:
// the program's shower gets the pauses (one wait, begun once and ended once), the statement goes
// on as soon as the file is free, fails after the same total wait as before when it is not, and
// no statement may start from inside a pause.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <optional>
#include <thread>

#include "platform/OtherProgramWait.h"
#include "storekeep/DbFileLock.h"
#include "storekeep/SqliteDb.h"
#include "tests/storekeep/LockHolder.h"
#include "tests/storekeep/StoreFixture.h"

namespace {

// Records what a wait did; `onPause` runs in each pause, after the time has passed.
class RecordingShower : public OtherProgramWait::Shower {
public:
    void begin(int longestMs) override {
        ++begins;
        longest = longestMs;
    }
    void pause(int ms) override {
        ++pauses;
        paused += ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (onPause) onPause();
    }
    void end() override { ++ends; }

    int begins = 0, ends = 0, pauses = 0, paused = 0, longest = 0;
    std::function<void()> onPause;
};

class StatementWaitTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        OtherProgramWait::install(&shower);
    }
    void TearDown() override {
        OtherProgramWait::install(nullptr);
        StoreFixture::TearDown();
    }

    int argc = 1;
    char name[18] = "StatementWaitTest";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    RecordingShower shower;
};

const QString kInsert = QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('A', 'a')");

TEST_F(StatementWaitTest, AStatementOnAHeldFileGoesOnOnceTheOtherProgramLetsGo) {
    std::unique_ptr<DBCtl> db = openDb();
    db->setDBErrorMsgFlg(false);
    std::optional<LockHolder> other;
    other.emplace(dbPath, LockHolder::UntilFinish);
    ASSERT_TRUE(other->holding());
    shower.onPause = [&] {
        if (other && shower.paused >= 300) {
            EXPECT_EQ(other->finish(), 0);
            other.reset();
        }
    };
    QElapsedTimer took;
    took.start();
    db->SQLData(kInsert);
    EXPECT_EQ(db->Status(), 0) << db->DBErrorText().toStdString();
    EXPECT_LT(took.elapsed(), SqliteDb::BusyWaitMs);
    // One wait, however many pauses, told how long it may last.
    EXPECT_EQ(shower.begins, 1);
    EXPECT_EQ(shower.ends, 1);
    EXPECT_GT(shower.pauses, 3);
    EXPECT_EQ(shower.longest, SqliteDb::BusyWaitMs);
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM Master WHERE Code = 'A'")),
              QStringLiteral("1"));
    db->Class_Terminate();
}

TEST_F(StatementWaitTest, AStatementOnAFileHeldForGoodFailsAfterTheSameWaitAsBefore) {
    std::unique_ptr<DBCtl> db = openDb();
    db->setDBErrorMsgFlg(false);
    LockHolder other(dbPath, LockHolder::UntilFinish);
    ASSERT_TRUE(other.holding());
    QElapsedTimer took;
    took.start();
    db->SQLData(kInsert);
    const qint64 ms = took.elapsed();
    EXPECT_EQ(db->DBErrorNo(), QString::number(EngineErr::Locked));
    // The same total as before, not twice it (a busy machine runs late), and spent in pauses.
    EXPECT_GE(ms, SqliteDb::BusyWaitMs);
    EXPECT_LT(ms, 2 * SqliteDb::BusyWaitMs);
    EXPECT_GE(shower.paused, SqliteDb::BusyWaitMs / 2);
    EXPECT_EQ(shower.begins, 1);
    EXPECT_EQ(shower.ends, 1);
    EXPECT_EQ(other.finish(), 0);
    db->Class_Terminate();
}

// What the wait lets run (a queued call, a box's handler) finds the store closed to it, on this
// connection and on any other; work held back for after the wait runs once it is over.
TEST_F(StatementWaitTest, NoStatementStartsInsideAWaitAndHeldWorkRunsAfterIt) {
    std::unique_ptr<DBCtl> db = openDb();
    db->setDBErrorMsgFlg(false);
    std::unique_ptr<DBCtl> second = openDb();
    second->setDBErrorMsgFlg(false);
    std::optional<LockHolder> other;
    other.emplace(dbPath, LockHolder::UntilFinish);
    ASSERT_TRUE(other->holding());
    QStringList inside;
    bool heldRan = false;
    shower.onPause = [&] {
        if (!other) return;
        second->SQLData(QStringLiteral("DELETE FROM Master"));
        inside << second->DBErrorNo();
        EXPECT_NE(second->CurOpen(QStringLiteral("SELECT Code FROM Master")), 0);
        inside << second->DBErrorNo();
        EXPECT_TRUE(OtherProgramWait::afterWait([&] { heldRan = true; }));
        EXPECT_EQ(other->finish(), 0);
        other.reset();
    };
    db->SQLData(kInsert);
    EXPECT_EQ(db->Status(), 0) << db->DBErrorText().toStdString();
    EXPECT_EQ(inside, QStringList({QString::number(EngineErr::InvalidOperation),
                                   QString::number(EngineErr::InvalidOperation)}));
    EXPECT_FALSE(heldRan);  // queued for the event loop, after the wait
    QCoreApplication::processEvents();
    EXPECT_TRUE(heldRan);
    // Out of the wait, the store takes statements again.
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT COUNT(*) FROM Master")), QStringLiteral("1"));
    EXPECT_EQ(scalar(*second, QStringLiteral("SELECT COUNT(*) FROM ZaikoTB")), QStringLiteral("0"));
    db->Class_Terminate();
    second->Class_Terminate();
}

// The suite's own lock on the file (a compaction's, a restore's) waits the same way.
TEST_F(StatementWaitTest, TheFileLockWaitsThroughTheShower) {
    DbFileLock shared;
    std::optional<QProcess> holder;
    holder.emplace();
    holder->start(QStringLiteral("flock"), {QStringLiteral("-s"), dbPath, QStringLiteral("cat")});
    ASSERT_TRUE(holder->waitForStarted());
    // Held once `flock` runs `cat`: an exclusive take that does not wait says so.
    DbFileLock probe;
    for (int i = 0; i < 500 && probe.take(dbPath, DbFileLock::Mode::Exclusive, 0).number == 0;
         ++i) {
        probe.release();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    probe.release();
    shower.onPause = [&] {
        if (holder && shower.paused >= 100) {
            holder->closeWriteChannel();
            EXPECT_TRUE(holder->waitForFinished(10000));
            holder.reset();
        }
    };
    DbFileLock lock;
    EXPECT_EQ(lock.take(dbPath, DbFileLock::Mode::Exclusive, 5000).number, 0);
    EXPECT_EQ(shower.begins, 1);
    EXPECT_EQ(shower.ends, 1);
    EXPECT_EQ(shower.longest, 5000);
}

}  // namespace
