// A scan refused because the disk is full says so in one box, naming the code.
#include "main/ScanRecorder.h"

#include <sys/resource.h>

#include <QFileInfo>
#include <QLocale>

#include "platform/FileSizeLimit.h"
#include "tests/FaultyDisk.h"
#include "tests/main/ScanRecorderTestSupport.h"

namespace {

using Kind = ScanRecorder::Kind;

// What a receipt of P1 that the failing disk stopped says.
const QString kIoErrorBoxP1 = QStringLiteral(
    "データファイルを 読み書きできなかったため（装置の読み書きに失敗しました）、"
    "\r\nコード 「 P1 」 の入荷を 記録できませんでした。"
    "\r\n\r\n　ディスクや 装置を 確かめてから、再度、入力して下さい。　　");

class ScanRecorderDiskFullTest : public scantest::StockDb {
protected:
    // The file may not grow by a page: the engine's own limit stands in for a disk that
    // is full. Each movement table holds one row that fills its page, so the scan's row
    // needs a new one.
    void fillTheDisk() {
        for (const char* table : {"InpTB", "OutTB"})
            raw().insert(table, {{"Code", "OLD"},
                                 {"InpDate", QString("20240101000000")},
                                 {"Bikou", QString(4000, QChar(u'x'))}});
        ASSERT_EQ(db().CurOpen("PRAGMA page_count"), 0);
        const QString pages = db().DBCur()->Field(0);
        db().CurClose();
        db().SQLData("PRAGMA max_page_count=" + pages);
        ASSERT_EQ(db().Status(), 0);
    }
};

TEST_F(ScanRecorderDiskFullTest, AScanRefusedForAFullDiskNamesItsCodeAndTheDisk) {
    addProduct("P1", "商品", "3", "2", "0", true, "10");  // no stock warning on the way
    fillTheDisk();
    ScanRecorder recorder(db(), m_listIni);
    const struct {
        Kind kind;
        const char* code;
        QString title;
        QString what;
    } cases[] = {
        {Kind::Receipt, "p1", "入荷の記録エラー", "入荷"},
        {Kind::Shipment, "P1", "出荷の記録エラー", "出荷"},
    };
    int second = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        QFile::remove(m_log);
        Clock::setFixed(at("20240501103000").addSecs(++second));
        const auto r = recorder.record(c.kind, c.code, {"先", "S1"}, {"担当", "T1"});
        EXPECT_EQ(r.outcome, ScanRecorder::Outcome::InsertFailed);
        // One box: the store's English one and the table's go, as this one names the cause.
        const auto log = boxes();
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0]["title"].toString(), c.title);
        EXPECT_EQ(log[0]["icon"].toString(), "critical");
        EXPECT_EQ(log[0]["text"].toString(),
                  "ディスクの空き容量が 不足しているため、\r\nコード 「 " + QString(c.code) +
                      " 」 の" + c.what +
                      "を 記録できませんでした。\r\n\r\n"
                      "　空き容量を 増やしてから、再度、入力して下さい。　　");
    }
    EXPECT_EQ(committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P1'")[0]["ZaikoSuu"], "10");
    EXPECT_EQ(committed("SELECT COUNT(*) AS n FROM InpTB")[0]["n"], "1");
    EXPECT_EQ(committed("SELECT COUNT(*) AS n FROM OutTB")[0]["n"], "1");

    // Room again: the next scan is stored, with no word of a full disk.
    db().SQLData("PRAGMA max_page_count=1000000");
    QFile::remove(m_log);
    Clock::setFixed(at("20240501103010"));
    EXPECT_EQ(recorder.record(Kind::Receipt, "P1", {"先", "S1"}, {"担当", "T1"}).outcome,
              ScanRecorder::Outcome::Recorded);
    EXPECT_TRUE(boxes().isEmpty());
}

// What the system answered a failed write of the scan is named in the scan's one box: a quota
// or the file system's largest file is no full disk, and an I/O error, also at the data file's
// sync, is named too. Nothing of the scan is stored, and the next scan is.
TEST_F(ScanRecorderDiskFullTest, AScanRefusedByAFailedWriteNamesWhatTheSystemAnswered) {
    using Op = FaultyDisk::Op;
    addProduct("P1", "商品", "3", "2", "0", true, "10");
    ScanRecorder recorder(db(), m_listIni);
    const struct {
        const char* file;
        Op op;
        int sysErrno;
        QString why;
        QString then;
    } cases[] = {
        {"-journal", Op::Write, ENOSPC, "ディスクの空き容量が 不足しているため、",
         "空き容量を 増やしてから、"},
        {"-journal", Op::Write, EDQUOT,
         "ディスクの使用量が このユーザーの上限（クォータ）に 達しているため、",
         "不要なファイルを 削除するか 上限を 広げてから、"},
        {".mdb", Op::Write, EFBIG,
         "データファイルが ファイルシステムの扱える大きさの上限に 達しているため、",
         "ディスクを 確認してから、"},
        {".mdb", Op::Write, EIO,
         "データファイルを 読み書きできなかったため（装置の読み書きに失敗しました）、",
         "ディスクや 装置を 確かめてから、"},
        {".mdb", Op::Sync, EIO,
         "データファイルを 読み書きできなかったため（装置の読み書きに失敗しました）、",
         "ディスクや 装置を 確かめてから、"},
    };
    int second = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why.toStdString() + c.file);
        QFile::remove(m_log);
        Clock::setFixed(at("20240501103000").addSecs(++second));
        {
            FaultyDisk disk(c.file, c.op, c.sysErrno);
            // At the stock posting (the journal) or at the commit (the data file).
            EXPECT_NE(recorder.record(Kind::Receipt, "P1", {"先", "S1"}, {"担当", "T1"}).outcome,
                      ScanRecorder::Outcome::Recorded);
            EXPECT_TRUE(disk.struck());
        }
        const auto log = boxes();
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0]["title"].toString(), "入荷の記録エラー");
        EXPECT_EQ(log[0]["text"].toString(),
                  c.why +
                      "\r\nコード 「 P1 」 の入荷を 記録できませんでした。"
                      "\r\n\r\n　" +
                      c.then + "再度、入力して下さい。　　");
        EXPECT_EQ(committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P1'")[0]["ZaikoSuu"], "10");
        EXPECT_EQ(committed("SELECT COUNT(*) AS n FROM InpTB")[0]["n"], "0");
    }
    QFile::remove(m_log);
    Clock::setFixed(at("20240501103100"));
    EXPECT_EQ(recorder.record(Kind::Receipt, "P1", {"先", "S1"}, {"担当", "T1"}).outcome,
              ScanRecorder::Outcome::Recorded);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(committed("SELECT NyuSuu, Henkyaku FROM InpTB")[0]["NyuSuu"], "0000003");
}

// After a rollback the failing disk refused, a scan's turn fails with the disk's I/O error: the
// scan's one box names it (no box of the store's before it), and the scan after the disk heals
// is stored.
TEST_F(ScanRecorderDiskFullTest, AScanWhoseTurnTheFailingDiskRefusesNamesTheIoError) {
    addProduct("P1", "商品", "3", "2", "0", true, "10");
    ScanRecorder recorder(db(), m_listIni);
    FailingWrites faults(m_dbPath);
    failARollback(faults);
    QFile::remove(m_log);
    EXPECT_EQ(recorder.record(Kind::Receipt, "P1", {"先", "S1"}, {"担当", "T1"}).outcome,
              ScanRecorder::Outcome::InsertFailed);
    const auto log = boxes();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0]["title"].toString(), "入荷の記録エラー");
    EXPECT_EQ(log[0]["text"].toString(), kIoErrorBoxP1);

    faults.heal();
    QFile::remove(m_log);
    Clock::setFixed(at("20240501103100"));
    EXPECT_EQ(recorder.record(Kind::Receipt, "P1", {"先", "S1"}, {"担当", "T1"}).outcome,
              ScanRecorder::Outcome::Recorded);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P1'")[0]["ZaikoSuu"], "13");
}

// Whichever read of the data file the disk refuses in a scan (the turn, the second's stamp, the
// product, its bill of materials, its stock), the scan's one box names the I/O error and the
// code: never a damaged file in the store's English box, nor an unknown code. Nothing is stored,
// and once the disk reads again the scan is.
TEST_F(ScanRecorderDiskFullTest, AScanWhoseReadTheDiskRefusesNamesTheIoError) {
    addProduct("P1", "商品", "3", "2", "0", true, "10");
    addProduct("C1", "部品", "1", "1", "0", true, "50");
    addComponent("P1", 1, "C1", "2");
    ScanRecorder recorder(db(), m_listIni);
    int second = 0;
    int nth = 1;
    for (; nth < 60; ++nth) {
        SCOPED_TRACE(nth);
        // Another program's commit: the scan reads every page from the disk again.
        raw().exec("UPDATE Master SET Name = Name");
        QFile::remove(m_log);
        Clock::setFixed(at("20240501103000").addSecs(++second));
        ScanRecorder::Outcome outcome;
        bool struck;
        {
            FaultyDisk disk(".mdb", FaultyDisk::Op::Read, EIO, nth);
            outcome = recorder.record(Kind::Receipt, "P1", {"先", "S1"}, {"担当", "T1"}).outcome;
            struck = disk.struck();
        }
        if (!struck) {
            EXPECT_EQ(outcome, ScanRecorder::Outcome::Recorded);
            break;
        }
        EXPECT_NE(outcome, ScanRecorder::Outcome::Recorded);
        const auto log = boxes();
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0]["title"].toString(), "入荷の記録エラー");
        EXPECT_EQ(log[0]["text"].toString(), kIoErrorBoxP1);
        EXPECT_EQ(committed("SELECT COUNT(*) AS n FROM InpTB")[0]["n"], "0");
    }
    EXPECT_GT(nth, 3);  // several reads were refused, each in its turn
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P1'")[0]["ZaikoSuu"], "13");
    EXPECT_EQ(committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='C1'")[0]["ZaikoSuu"], "44");
    EXPECT_EQ(committed("PRAGMA integrity_check")[0].begin()->second, "ok");
}

// Sets the limit on the size of a file this process may write, and puts the old one back.
class FileSizeLimitScope {
public:
    explicit FileSizeLimitScope(qint64 bytes) {
        FileSizeLimit::failWritesInsteadOfEnding();
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimitScope() { setrlimit(RLIMIT_FSIZE, &m_old); }
    FileSizeLimitScope(const FileSizeLimitScope&) = delete;
    FileSizeLimitScope& operator=(const FileSizeLimitScope&) = delete;

private:
    rlimit m_old{};
};

// A limit on the size of a file (`ulimit -f`) is reported as a full disk by the engine: the
// scan names the limit, not the disk, keeps its code in the box and stores nothing.
TEST_F(ScanRecorderDiskFullTest, AScanRefusedByTheFileSizeLimitNamesTheLimit) {
    addProduct("P1", "商品", "3", "2", "0", true, "10");
    for (const char* table : {"InpTB", "OutTB"})
        raw().insert(table, {{"Code", "OLD"},
                             {"InpDate", QString("20240101000000")},
                             {"Bikou", QString(4000, QChar(u'x'))}});
    ScanRecorder recorder(db(), m_listIni);
    const qint64 size = QFileInfo(m_dbPath).size();
    {
        FileSizeLimitScope limit(size);  // the file may not grow by a page
        const auto r = recorder.record(Kind::Shipment, "p1", {"先", "S1"}, {"担当", "T1"});
        EXPECT_EQ(r.outcome, ScanRecorder::Outcome::InsertFailed);
    }
    const auto log = boxes();
    ASSERT_FALSE(log.isEmpty());
    for (const auto& box : log)
        EXPECT_FALSE(box["text"].toString().contains("ディスク"))
            << box["text"].toString().toStdString();
    EXPECT_EQ(log.last()["title"].toString(), "出荷の記録エラー");
    EXPECT_EQ(log.last()["icon"].toString(), "critical");
    EXPECT_EQ(log.last()["text"].toString(),
              "このプログラムが書けるファイルの大きさが " +
                  QLocale(QLocale::Japanese, QLocale::Japan).toString(size / 1024) +
                  " KB までに 制限されているため（ulimit -f）、\r\nコード 「 p1 」 の出荷を "
                  "記録できませんでした。\r\n\r\n　制限を "
                  "解除するか広げてから、再度、入力して下さい。　　");
    EXPECT_EQ(committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P1'")[0]["ZaikoSuu"], "10");
    EXPECT_EQ(committed("SELECT COUNT(*) AS n FROM OutTB")[0]["n"], "1");

    // Without the limit the same scan is stored.
    QFile::remove(m_log);
    Clock::setFixed(at("20240501103001"));
    EXPECT_EQ(recorder.record(Kind::Shipment, "p1", {"先", "S1"}, {"担当", "T1"}).outcome,
              ScanRecorder::Outcome::Recorded);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='P1'")[0]["ZaikoSuu"], "8");
}

}  // namespace

namespace {

// A receipt of a product with a bill of materials whose commit needs several pages (a long name
// copied into the movement row, the components' stock) names the limit too, when the limit leaves
// room for a page and a half: the room for one page is no sign of the room a commit needs.
TEST_F(ScanRecorderDiskFullTest, AScanNeedingManyPagesPastTheLimitNamesTheLimit) {
    addProduct("FIN", QString(6000, QChar(u'名')), "3", "2", "0", true, "10");
    for (const char* part : {"C1", "C2", "C3"}) {
        addProduct(part, "部品", "1", "1", "0", true, "50");
        addComponent("FIN", QString(part).mid(1).toInt(), part, "2");
    }
    raw().insert("InpTB", {{"Code", "OLD"},
                           {"InpDate", QString("20240101000000")},
                           {"Bikou", QString(4000, QChar(u'x'))}});
    ScanRecorder recorder(db(), m_listIni);
    const auto stocks = [&] {
        QStringList out;
        for (const char* code : {"FIN", "C1", "C2", "C3"})
            out << committed(
                QString("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='%1'").arg(code))[0]["ZaikoSuu"];
        return out;
    };
    const QStringList before = stocks();
    const qint64 size = QFileInfo(m_dbPath).size();
    const qint64 limitBytes = size + 6000;
    {
        FileSizeLimitScope limit(limitBytes);
        const auto r = recorder.record(Kind::Receipt, "FIN", {"先", "S1"}, {"担当", "T1"});
        EXPECT_EQ(r.outcome, ScanRecorder::Outcome::InsertFailed);
    }
    const auto log = boxes();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last()["title"].toString(), "入荷の記録エラー");
    EXPECT_EQ(log.last()["text"].toString(),
              "このプログラムが書けるファイルの大きさが " +
                  QLocale(QLocale::Japanese, QLocale::Japan).toString(limitBytes / 1024) +
                  " KB までに 制限されているため（ulimit -f）、\r\nコード 「 FIN 」 の入荷を "
                  "記録できませんでした。\r\n\r\n　制限を "
                  "解除するか広げてから、再度、入力して下さい。　　");
    for (const auto& box : log)
        EXPECT_FALSE(box["text"].toString().contains("ディスク"))
            << box["text"].toString().toStdString();
    EXPECT_EQ(stocks(), before);
    EXPECT_EQ(committed("SELECT COUNT(*) AS n FROM InpTB")[0]["n"], "1");

    // Without the limit the same scan is stored once, and the file grew past the room.
    QFile::remove(m_log);
    Clock::setFixed(at("20240501103001"));
    EXPECT_EQ(recorder.record(Kind::Receipt, "FIN", {"先", "S1"}, {"担当", "T1"}).outcome,
              ScanRecorder::Outcome::Recorded);
    EXPECT_EQ(committed("SELECT COUNT(*) AS n FROM InpTB")[0]["n"], "2");
    EXPECT_NE(stocks(), before);
    EXPECT_GT(QFileInfo(m_dbPath).size(), limitBytes);
}

}  // namespace
