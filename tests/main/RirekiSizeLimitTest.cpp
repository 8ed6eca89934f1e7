// A history save or load that the limit on the size of a file this program may write stops names
// the limit and the file it could not write, and leaves everything as it was.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "main/RirekiLoad.h"
#include "main/RirekiSave.h"
#include "tests/LimitForThisProcess.h"
#include "tests/main/HistoryJobFixture.h"
#include "tests/storekeep/HistoryTestSupport.h"

namespace {

using namespace HistoryRows;

const QString kReceipts = QStringLiteral("SELECT * FROM InpTB ORDER BY InpDate");

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot read>");
}

QString limitBox(qint64 limit, const QString& file, const QString& work) {
    return "このプログラムが書けるファイルの大きさが " +
           QLocale(QLocale::Japanese, QLocale::Japan).toString(limit / 1024) +
           " KB までに 制限されているため（ulimit -f）、\r\n" + file +
           " 」 を 書けませんでした。\r\n「 " + work +
           " 」 に失敗しました。\r\n\r\n　制限を 解除するか広げてから、再度、実行して下さい。　　";
}

// January holds many receipts with long remarks: its history file, and the data file once they
// come back, need many pages.
class RirekiSizeLimitTest : public HistoryJobFixture {
protected:
    void SetUp() override {
        HistoryJobFixture::SetUp();
        stock(*live, "A", "1000", "0");
        stock(*live, "B", "1000", "0");
        component(*live, "A", "B", "2");
        // Two receipts a day at most, each at its own minute.
        for (int i = 0; i < 60; ++i) {
            const QString day = "202501" + QString::number(i % 28 + 1).rightJustified(2, '0');
            receipt(*live, day + "08" + QString::number(i).rightJustified(2, '0') + "00",
                    i % 2 ? "A" : "B", day, "0000001", "Item",
                    QString(1500, QChar('a' + i % 26)) + QString::number(i));
        }
        receipt(*live, "20250201080000", "A", "20250201", "0000001");
        live->DBCommite();
    }

    QStringList state() {
        return dump(*live, kReceipts) +
               dump(*live, "SELECT Code, ZaikoSuu, KuriSuu FROM ZaikoTB ORDER BY Code") +
               dump(*live, "SELECT * FROM RirekiTB ORDER BY DateFrom");
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
    int save() {
        RirekiSave saver(*live, listIni);
        return saver.Save(ORV_TEMPLATE_DB, "20250101", "20250131", folder, kFile, "rrk");
    }
    int load(const std::function<void()>& before = {}) {
        RirekiLoad loader(*live, listIni);
        if (!loader.FindRegistered("RRK20250101-20250131", "rrk")) return 99;
        if (before) before();
        return loader.Load(folder + "/" + kFile, folder);
    }
    // The data file compacted, as the program's start leaves it: the rows a save took out leave
    // no free pages a load could fill without growing the file.
    void compact() {
        live.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        live = openDb();
    }
};

TEST_F(RirekiSizeLimitTest, ASaveTheLimitStopsOnTheHistoryFileNamesItAndKeepsEverything) {
    // The size the history file needs, from a save that is then loaded back.
    ASSERT_EQ(save(), 0);
    const qint64 needed = QFileInfo(folder + "/" + kFile).size();
    ASSERT_GT(needed, 8 * 4096);
    ASSERT_EQ(load(), 0);
    ASSERT_TRUE(files().isEmpty());
    live->DBRollback();
    const QStringList start = state();
    ASSERT_EQ(start.size(), 61 + 2);
    const QByteArray data = contents(dbPath);
    QFile::remove(boxLog);

    const qint64 limit = needed - 1;
    {
        LimitForThisProcess small(static_cast<rlim_t>(limit));
        ASSERT_TRUE(small.ok());
        EXPECT_EQ(save(), -1);
    }
    const auto log = boxes();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0]["title"].toString(), " 履歴の保存 エラー");
    EXPECT_EQ(log[0]["text"].toString(),
              limitBox(limit, "履歴ファイル 「 " + folder + "/" + kFile, "履歴の保存"));
    EXPECT_TRUE(files().isEmpty()) << files().join(',').toStdString();
    EXPECT_EQ(contents(dbPath), data);
    EXPECT_FALSE(QFileInfo::exists(dbPath + "-journal"));
    live->DBRollback();
    EXPECT_EQ(state(), start);

    // Without the limit the same save is stored, once.
    QFile::remove(boxLog);
    ASSERT_EQ(save(), 0);
    EXPECT_EQ(files(), QStringList{kFile});
    EXPECT_EQ(QFileInfo(folder + "/" + kFile).size(), needed);
    EXPECT_EQ(dump(*live, "SELECT COUNT(*) FROM RirekiTB WHERE DateFrom = '20250101'"),
              QStringList{"1"});
    EXPECT_TRUE(boxes().isEmpty());
}

// After a save the limit stopped, saves that fail otherwise (a full disk at the rename, a
// failed commit) name their own cause, never the limit.
TEST_F(RirekiSizeLimitTest, AfterALimitStopOtherFailuresOfASaveAreNamedTruly) {
    ASSERT_EQ(save(), 0);
    const qint64 needed = QFileInfo(folder + "/" + kFile).size();
    ASSERT_EQ(load(), 0);
    live->DBRollback();
    const struct {
        const char* name;
        std::function<void(RirekiSave&)> arrange;
        const char* err;
    } cases[] = {
        {"a full disk", [](RirekiSave& s) { s.failRenameForTest(); }, "(Err=61)"},
        {"a failed commit", [](RirekiSave& s) { s.failCommitForTest(); }, "(Err=3043)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LimitForThisProcess small(static_cast<rlim_t>(needed - 1));
            ASSERT_TRUE(small.ok());
            ASSERT_EQ(save(), -1);
        }
        ASSERT_TRUE(boxes().last()["text"].toString().contains("ulimit -f"));
        QFile::remove(boxLog);
        RirekiSave saver(*live, listIni);
        c.arrange(saver);
        EXPECT_EQ(saver.Save(ORV_TEMPLATE_DB, "20250101", "20250131", folder, kFile, "rrk"), -1);
        const auto log = boxes();
        ASSERT_FALSE(log.isEmpty());
        for (const auto& box : log)
            EXPECT_FALSE(box["text"].toString().contains("ulimit"))
                << box["text"].toString().toStdString();
        EXPECT_TRUE(log.last()["text"].toString().contains(c.err))
            << log.last()["text"].toString().toStdString();
        live->DBRollback();
        QFile::remove(boxLog);
    }
}

// The data file meets the limit while the rows come back: at the commit, or earlier when the
// engine's cache is too small to hold them and spills.
TEST_F(RirekiSizeLimitTest, ALoadTheLimitStopsOnTheDataFileNamesItAndKeepsEverything) {
    const struct {
        const char* name;
        const char* cache;
    } cases[] = {
        {"at the commit", nullptr},
        {"while the rows are copied", "PRAGMA cache_size = 4"},
    };
    ASSERT_EQ(save(), 0);
    const QString history = folder + "/" + kFile;
    const QByteArray saved = contents(history);
    ASSERT_NO_FATAL_FAILURE(compact());
    const QStringList start = state();
    const qint64 size = QFileInfo(dbPath).size();
    const qint64 limit = size + 6000;  // room for a page, not for the rows
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = contents(dbPath);
        QFile::remove(boxLog);
        {
            LimitForThisProcess small(static_cast<rlim_t>(limit));
            ASSERT_TRUE(small.ok());
            EXPECT_EQ(load([&] {
                          if (c.cache) live->SQLData(c.cache);
                      }),
                      -1);
        }
        live->SQLData("PRAGMA cache_size = -2000");
        const auto log = boxes();
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0]["title"].toString(), " 履歴の読込 エラー");
        EXPECT_EQ(log[0]["text"].toString(),
                  limitBox(limit, "データファイル 「 " + live->dbName(), "履歴の読込"));
        EXPECT_EQ(contents(dbPath), data);
        EXPECT_FALSE(QFileInfo::exists(dbPath + "-journal"));
        EXPECT_EQ(contents(history), saved);
        live->DBRollback();
        EXPECT_EQ(state(), start);
    }

    // Without the limit the same load puts every row back, once, and needed more than the room.
    QFile::remove(boxLog);
    ASSERT_EQ(load(), 0);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(history));
    EXPECT_EQ(dump(*live, kReceipts).size(), 61);
    EXPECT_EQ(dump(*live, "SELECT COUNT(*) FROM RirekiTB WHERE DateFrom = '20250101'"),
              QStringList{"0"});
    EXPECT_GT(QFileInfo(dbPath).size(), limit);
}

}  // namespace
