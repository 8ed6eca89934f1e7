// A start-up whose compaction is stopped by the limit on the size of a file names the limit, not
// the disk, and leaves the data file as it was, with no work file or journal beside it.
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "common/LiveDatabase.h"
#include "storekeep/DBCtl.h"
#include "tests/InstallationFixture.h"
#include "tests/LimitForThisProcess.h"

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

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

TEST_F(LiveDatabaseRoomTest, ACompactionStoppedByAFileSizeLimitNamesTheLimitAndTheFile) {
    ASSERT_GT(m_used, 512 * 1024);
    const QByteArray before = bytesOf(dbPath());
    const QStringList folder =
        QDir(orvPath() + "/DB").entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    // Not a whole number of pages: the write that reaches it is cut short.
    const qint64 limitBytes = m_used / 2 + 100;
    std::unique_ptr<DBCtl> db;
    {
        LimitForThisProcess limit(static_cast<rlim_t>(limitBytes));
        ASSERT_TRUE(limit.ok());
        db = LiveDatabase::Open(orvPath());
    }
    EXPECT_EQ(db, nullptr);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]["title"].toString(), "ファイルサイズの制限を超えます");
    EXPECT_EQ(shown[0]["icon"].toString(), "critical");
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    EXPECT_EQ(shown[0]["text"].toString(),
              "データファイル｢" + dbPath() + "｣（約 " +
                  japanese.toString((QFileInfo(dbPath()).size() + 1023) / 1024) +
                  " KB）を整理（圧縮）できません。\r\n\r\n"
                  "このプログラムが書けるファイルの大きさは " +
                  japanese.toString(limitBytes / 1024) +
                  " KB までに制限されています（ulimit -f）。\r\n\r\n"
                  "ファイルサイズの制限を解除するか広げてから、もう一度起動して下さい。");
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
