// A start-up whose compaction finds no room on the disk says so, with the room it needs, and
// leaves the data file as it was.
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QDir>
#include <QRegularExpression>

#include "common/LiveDatabase.h"
#include "storekeep/DBCtl.h"
#include "tests/InstallationFixture.h"

namespace {

class LiveDatabaseRoomTest : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        if (HasFatalFailure()) return;
        writeSystemIniWith(QString());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray fill =
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO Master (Code, Name) SELECT 'P' || i, printf('%.200c', 'x') FROM n;"
            "COMMIT;";
        EXPECT_EQ(sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The bytes a compacted copy takes: the pages in use.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT (page_count - freelist_count) * page_size FROM "
                           "pragma_page_count, pragma_freelist_count, pragma_page_size",
                           -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        m_used = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    qint64 m_used = 0;
};

// A size limit on every file this process writes stops the compacted copy half way, as a disk
// that fills up does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

TEST_F(LiveDatabaseRoomTest, ACompactionWithoutRoomSaysTheDiskIsFullAndTheRoomItNeeds) {
    ASSERT_GT(m_used, 512 * 1024);
    const QByteArray before = bytesOf(dbPath());
    const QStringList folder =
        QDir(orvPath() + "/DB").entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    std::unique_ptr<DBCtl> db;
    {
        // Not a whole number of pages: the write that reaches it is cut short.
        FileSizeLimit limit(static_cast<rlim_t>(m_used / 2 + 100));
        ASSERT_TRUE(limit.ok());
        db = LiveDatabase::Open(orvPath());
    }
    EXPECT_EQ(db, nullptr);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]["title"].toString(), "ディスクの空き容量が不足しています");
    EXPECT_EQ(shown[0]["icon"].toString(), "critical");
    const QString text = shown[0]["text"].toString();
    const QRegularExpression said(
        "^データファイル｢" + QRegularExpression::escape(dbPath()) +
        "｣を整理（圧縮）する 空き容量が ディスクにありません。\r\n\r\n"
        "整理には 約 (\\d+) MB の空き容量が必要です（現在の空き容量 約 \\d+ [KM]B）。\r\n\r\n"
        "不要なファイルを削除して空き容量を増やしてから、もう一度起動して下さい。$");
    const auto m = said.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    // The work file and the copy beside the data file, both as large as the pages in use.
    const qint64 mb = 1024 * 1024;
    EXPECT_EQ(m.captured(1).toLongLong(), (2 * m_used + mb - 1) / mb);
    EXPECT_EQ(bytesOf(dbPath()), before);
    EXPECT_EQ(QDir(orvPath() + "/DB").entryList(QDir::AllEntries | QDir::Hidden | QDir::System),
              folder);

    // With room again it opens.
    QFile::remove(boxLog());
    db = LiveDatabase::Open(orvPath());
    ASSERT_NE(db, nullptr);
    db->Class_Terminate();
    EXPECT_TRUE(boxes().isEmpty());
}

}  // namespace
