#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "main/ScanRecorder.h"
#include "tests/main/ScanRecorderTestSupport.h"

namespace {

using Outcome = ScanRecorder::Outcome;

// Another program that takes the write lock, changes FIN's stock by +100, holds the lock for
// `holdMs` and commits. Runs in a child process.
class LockHolder {
public:
    LockHolder(const QString& path, int holdMs) {
        if (::pipe(m_report) != 0) return;
        const QByteArray name = path.toUtf8();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_report[0]);
            ::_exit(run(name.constData(), holdMs, m_report[1]));
        }
        ::close(m_report[1]);
    }
    ~LockHolder() { finish(); }

    // Blocks until the child holds the write lock.
    bool holding() {
        char c = 0;
        return m_pid > 0 && ::read(m_report[0], &c, 1) == 1 && c == 'H';
    }
    // Waits for the child's commit; its exit code (0 committed).
    int finish() {
        if (m_pid <= 0) return -1;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        ::close(m_report[0]);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static int run(const char* path, int holdMs, int report) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
        sqlite3_busy_timeout(db, 20000);
        if (sqlite3_exec(db,
                         "BEGIN IMMEDIATE; UPDATE ZaikoTB SET ZaikoSuu = "
                         "CAST(ZaikoSuu AS INTEGER) + 100 WHERE Code = 'FIN'",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            return 3;
        const char c = 'H';
        if (::write(report, &c, 1) != 1) return 4;
        ::usleep(static_cast<useconds_t>(holdMs) * 1000);
        const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc == SQLITE_OK ? 0 : 5;
    }

    int m_report[2] = {-1, -1};
    pid_t m_pid = -1;
};

class ScanRecorderBusyTest : public scantest::StockDb {
protected:
    ScanRecorder::Result receive(ScanRecorder& recorder, const QString& code) {
        return recorder.record(ScanRecorder::Kind::Receipt, code, {"仕入先一", "S001"},
                               {"担当一", "T001"});
    }
    QString committedStock() {
        const auto rows = committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='FIN'");
        return rows.empty() ? QString() : rows[0].at("ZaikoSuu");
    }
    int committedReceipts() { return int(committed("SELECT * FROM InpTB").size()); }
};

// A scan made while another program holds the write lock for a moment waits for it and is
// stored on top of that program's change; a lock held past the wait refuses the scan with a
// box naming its code, stores nothing of it, and the next scan is stored again.
TEST_F(ScanRecorderBusyTest, AShortLockIsWaitedOutAndALongOneNamesTheScan) {
    addProduct("FIN", "完成品", "3", "1", "0", true, "10");
    ScanRecorder recorder(db(), m_listIni);
    struct Case {
        int holdMs;
        Outcome outcome;
        const char* stockAfter;  // committed, once the other program has ended
        int receipts;
    };
    const Case cases[] = {
        {300, Outcome::Recorded, "113", 1},
        {2000, Outcome::Recorded, "216", 2},
        {6500, Outcome::InUse, "316", 2},
    };
    int shown = 0;
    int tick = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holdMs);
        Clock::setFixed(at("20240501103000").addSecs(++tick));
        // Main has read since its last commit, as it has after any search or scan.
        EXPECT_FALSE(stock("FIN").isEmpty());
        LockHolder other(m_dbPath, c.holdMs);
        ASSERT_TRUE(other.holding());
        const ScanRecorder::Result r = receive(recorder, "FIN");
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(other.finish(), 0) << "the other program's commit went through";
        EXPECT_EQ(committedStock(), c.stockAfter);
        EXPECT_EQ(committedReceipts(), c.receipts);
        const auto shownNow = boxes();
        if (c.outcome == Outcome::Recorded) {
            EXPECT_EQ(shownNow.size(), shown);
        } else {
            ASSERT_EQ(shownNow.size(), shown + 1);
            EXPECT_EQ(shownNow.last()["title"].toString(), "入荷の記録エラー");
            EXPECT_TRUE(shownNow.last()["text"].toString().contains("コード 「 FIN 」 の入荷"))
                << shownNow.last()["text"].toString().toStdString();
        }
        shown = int(shownNow.size());
    }
    Clock::setFixed(at("20240501103100"));
    EXPECT_EQ(receive(recorder, "FIN").outcome, Outcome::Recorded);
    EXPECT_EQ(committedStock(), "319");
    EXPECT_EQ(committedReceipts(), 3);
}

}  // namespace
