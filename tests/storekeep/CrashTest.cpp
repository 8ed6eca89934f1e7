#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "StoreFixture.h"

namespace {

// Kills a child process at random moments while it commits units of work or compacts the
// database, and checks that the file it leaves behind is sound and holds whole units only.
class CrashTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        auto db = openDb();
        db->SQLData(" INSERT INTO ZaikoTB ( Code , ZaikoSuu  ) VALUES ( 'P','0' ) ");
        db->DBCommite();
    }

    // One unit: a receipt, a shipment and the stock row, then the commit.
    static void unitOfWork(DBCtl& db, int n) {
        const QString stamp = QString("2024%1").arg(n, 10, 10, QChar('0'));
        db.SQLData(" INSERT INTO InpTB ( Code , InpDate  ) VALUES ( 'P','" + stamp + "' ) ");
        db.SQLData(" INSERT INTO OutTB ( Code , InpDate , Bikou  ) VALUES ( 'P','" + stamp + "','" +
                   QString(300, 'b') + "' ) ");
        db.SQLData(" UPDATE ZaikoTB SET  ZaikoSuu =  '" + QString::number(n) +
                   "' WHERE  Code = 'P'");
        db.DBCommite();
    }

    // Runs `work` in a child that reports each finished step on a pipe; kills it after
    // `steps` reports and a random pause. Returns the number of steps it reported.
    int runAndKill(const std::function<void(int step)>& work, int steps, int pauseMicros) {
        int fds[2];
        if (pipe(fds) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            for (int step = 1;; ++step) {
                work(step);
                const char c = 1;
                if (write(fds[1], &c, 1) != 1) _exit(3);
            }
        }
        close(fds[1]);
        int seen = 0;
        char c;
        while (seen < steps && read(fds[0], &c, 1) == 1) ++seen;
        usleep(static_cast<useconds_t>(pauseMicros));
        kill(pid, SIGKILL);
        while (read(fds[0], &c, 1) == 1) ++seen;  // steps finished before the kill landed
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
        return seen;
    }

    // Opens the file as the programs would (which recovers and compacts it) and reads it.
    void checkSound(int* units) {
        auto db = std::make_unique<DBCtl>();
        ASSERT_EQ(db->DBInit(dbPath), 0);
        EXPECT_EQ(scalar(*db, "PRAGMA integrity_check"), "ok");
        const QString in = scalar(*db, "SELECT Count (*) as num from InpTB");
        const QString out = scalar(*db, "SELECT Count (*) as num from OutTB");
        const QString stock = scalar(*db, "SELECT ZaikoSuu from ZaikoTB WHERE Code = 'P'");
        EXPECT_EQ(in, out);
        EXPECT_EQ(in, stock);
        *units = in.toInt();
    }
};

TEST_F(CrashTest, KilledWhileCommittingLeavesWholeUnitsOnly) {
    std::mt19937 rng(20240101);
    int committed = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const int base = committed;
        const int acknowledged = runAndKill(
            [&](int step) {
                static std::unique_ptr<DBCtl> child;
                if (!child) {
                    child = std::make_unique<DBCtl>();
                    child->setDBErrorMsgFlg(false);
                    if (child->DBInit(dbPath) != 0) _exit(4);
                }
                unitOfWork(*child, base + step);
            },
            5 + round, static_cast<int>(rng() % 4000));
        int units = 0;
        checkSound(&units);
        EXPECT_GE(units, base + acknowledged);      // nothing committed is lost
        EXPECT_LE(units, base + acknowledged + 1);  // at most the unit whose report was cut off
        committed = units;
    }
    EXPECT_GT(committed, 40);
}

TEST_F(CrashTest, KilledWhileCompactingLeavesTheOldOrTheNewFile) {
    {
        auto db = std::make_unique<DBCtl>();
        ASSERT_EQ(db->DBInit(dbPath), 0);
        for (int n = 1; n <= 300; ++n) unitOfWork(*db, n);
        db->SQLData("DELETE FROM OutTB WHERE InpDate > '20240000000150'");
        db->SQLData("DELETE FROM InpTB WHERE InpDate > '20240000000150'");
        db->SQLData(" UPDATE ZaikoTB SET  ZaikoSuu =  '150' WHERE  Code = 'P'");
        db->DBCommite();
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        runAndKill(
            [&](int) {
                DBCtl child;
                child.setDBErrorMsgFlg(false);
                if (child.DBInit(dbPath) != 0) _exit(4);
                child.Class_Terminate();
            },
            1 + round % 3, static_cast<int>(rng() % 20000));
        int units = 0;
        checkSound(&units);
        EXPECT_EQ(units, 150);
    }
}

}  // namespace
