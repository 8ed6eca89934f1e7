#include "main/ScanRecorder.h"
#include "tests/BoxWatch.h"
#include "tests/main/ScanRecorderTestSupport.h"
#include "tests/storekeep/LockHolder.h"

namespace {

using Outcome = ScanRecorder::Outcome;

class ScanRecorderBusyTest : public scantest::StockDb {
protected:
    ScanRecorder::Result receive(ScanRecorder& recorder, const QString& code) {
        return recorder.record(ScanRecorder::Kind::Receipt, code, {"仕入先一", "S001"},
                               {"担当一", "T001"});
    }
    ScanRecorder::Result ship(ScanRecorder& recorder, const QString& code) {
        return recorder.record(ScanRecorder::Kind::Shipment, code, {"得意先一", "C001"},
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
        {LockHolder::UntilFinish, Outcome::InUse, "316", 2},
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

// A scan refused (a code nobody registered) keeps no write lock: the user who goes to register
// that code in Master, or any other program, can write at once.
TEST_F(ScanRecorderBusyTest, ARefusedScanLeavesTheFileFreeForOtherPrograms) {
    addProduct("FIN", "完成品", "3", "1", "0", true, "10");
    ScanRecorder recorder(db(), m_listIni);
    Clock::setFixed(at("20240501103000"));
    EXPECT_EQ(receive(recorder, "NEW").outcome, Outcome::NotRegistered);
    EXPECT_FALSE(db().holdsWriteLock());
    {
        LockHolder other(m_dbPath, 0);
        ASSERT_TRUE(other.holding());
        EXPECT_EQ(other.finish(), 0) << "the other program's commit went through";
    }
    EXPECT_EQ(committedStock(), "110");
    EXPECT_EQ(receive(recorder, "FIN").outcome, Outcome::Recorded);
    EXPECT_EQ(committedStock(), "113");
}

// A write turn that fails for a reason of the store's own is told in the store's box, not
// blamed on another program.
TEST_F(ScanRecorderBusyTest, AFailedTurnOfTheStoresOwnIsNotBlamedOnAnotherProgram) {
    addProduct("FIN", "完成品", "3", "1", "0", true, "10");
    ScanRecorder recorder(db(), m_listIni);
    db().DBClose();
    EXPECT_EQ(receive(recorder, "FIN").outcome, Outcome::InsertFailed);
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[0]["title"].toString(), "Storekeep");
    EXPECT_EQ(boxes()[1]["title"].toString(), "入荷の記録エラー");
    EXPECT_TRUE(boxes()[1]["text"].toString().startsWith("コード 「 FIN 」 の入荷を"));
}

// No box of a scan waits while the data file is locked: a stock warning shows once the scan is
// committed; a scan that fails shows its boxes (the store's own too) after its rollback,
// without the warnings of the postings it undid.
TEST_F(ScanRecorderBusyTest, BoxesOfAScanShowOnlyOnceTheFileIsFree) {
    addProduct("LOW", "少品", "1", "1", "5", true, "5");  // minimum 5
    addProduct("FIN", "完成品", "1", "1", "0", true, "0");
    addProduct("C1", "部品一", "1", "1", "0", true, "0");
    addProduct("C2", "部品二", "1", "1", "0", true, "99999999999999");
    addComponent("FIN", 1, "C1", "1");   // falls below zero: a warning
    addComponent("FIN", 2, "C2", "-1");  // grows past fourteen digits: refused
    ScanRecorder recorder(db(), m_listIni);
    // A file with a trigger is not opened: the table refuses its rows from here on.
    raw().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON InpTB WHEN NEW.Code = 'LOW' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    int storedAtBox = -1;
    BoxWatch watch(m_dbPath, [&](const QString&) {
        storedAtBox =
            int(committed("SELECT * FROM OutTB").size() + committed("SELECT * FROM InpTB").size());
    });
    const struct {
        bool receipt;
        const char* code;
        Outcome outcome;
        QStringList titles;
        int stored;  // movements committed when the last box showed
    } cases[] = {
        {false, "LOW", Outcome::Recorded, {" 最低在庫数 未満"}, 1},
        {true, "FIN", Outcome::PostingFailed, {"桁あふれエラー", "入荷の記録エラー"}, 1},
        {true,
         "LOW",
         Outcome::InsertFailed,
         {"Storekeep", "データベースエラー", "入荷の記録エラー"},
         1},
    };
    int second = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Clock::setFixed(at("20240501103000").addSecs(++second * 2 - 1));
        const qsizetype before = watch.titles().size();
        const auto r = c.receipt ? receive(recorder, c.code) : ship(recorder, c.code);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(watch.titles().mid(before), c.titles);
        EXPECT_EQ(storedAtBox, c.stored);
    }
    EXPECT_TRUE(watch.heldUp().isEmpty()) << watch.heldUp().join(", ").toStdString();
    EXPECT_EQ(committedStock(), "0");
    EXPECT_EQ(committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='C1'")[0].at("ZaikoSuu"), "0");
}

}  // namespace
