#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "main/RirekiLoad.h"
#include "main/RirekiSave.h"
#include "main/ZaikoKuriUpdate.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/HistorySaveMark.h"
#include "storekeep/HistoryTransfer.h"
#include "tests/BoxWatch.h"
#include "tests/FaultyDisk.h"
#include "tests/FileOwnership.h"
#include "tests/main/HistoryJobFixture.h"
#include "tests/storekeep/HistoryTestSupport.h"

namespace {

using namespace HistoryRows;

const QString kStamp = QStringLiteral("20250301120000");
const QString kReceipts = QStringLiteral("SELECT * FROM InpTB ORDER BY InpDate");
const QString kShipments = QStringLiteral("SELECT * FROM OutTB ORDER BY InpDate");
const QString kStock = QStringLiteral("SELECT Code, KuriSuu, UpdDate FROM ZaikoTB ORDER BY Code");

class ZaikoKuriUpdateTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        live = openDb();
    }
    bool run() {
        HistoryTransfer t(*live);
        int steps = 0;
        const bool ok = ZaikoKuriUpdate::Run(*live, t, kStamp, [&] { ++steps; });
        if (ok) {
            EXPECT_EQ(steps, 4);
        }
        return ok;
    }
    std::unique_ptr<DBCtl> live;
};

TEST_F(ZaikoKuriUpdateTest, CarriedOverStockIsStockLessReceiptsPlusShipmentsPlusComponentUse) {
    stock(*live, "P", "10", "0");  // 10 - 3 - 2 + 4 = 9
    receipt(*live, "1", "P", "20250101", "0000003");
    receipt(*live, "2", "p", "20250102", "0000002");  // codes compare without case
    shipment(*live, "3", "P", "20250103", "0000004");
    stock(*live, "B", "20", "5");  // component of A, twice each: 20 + 3 x 2 = 26
    stock(*live, "A", "0", "0");   // 0 - 3 = -3
    component(*live, "A", "B", "2");
    receipt(*live, "4", "A", "20250104", "0000003");
    stock(*live, "F", "0.5", "0");  // fractions exactly: 0.5 - 1.5 + 0.2 x 3 = -0.4
    receipt(*live, "5", "F", "20250105", "0000001.5");
    stock(*live, "G", "0", "0");
    component(*live, "G", "F", "0.2");
    receipt(*live, "6", "G", "20250106", "0000003");
    stock(*live, "Q", "7", "99", "");                 // no movements, empty stamp: 7 and the stamp
    stock(*live, "N", "-1.5", "3", QString());        // no movements, NULL stamp
    receipt(*live, "7", "X", "20250107", "0000005");  // no stock row: changes nothing
    live->DBCommite();
    ASSERT_TRUE(run());
    EXPECT_EQ(dump(*live, kStock),
              (QStringList{"A|-3|" + kStamp, "B|26|" + kStamp, "F|-0.4|" + kStamp, "G|-3|" + kStamp,
                           "N|-1.5|" + kStamp, "P|9|" + kStamp, "Q|7|" + kStamp}));
    live->DBRollback();  // nothing was committed
    EXPECT_EQ(dump(*live, "SELECT KuriSuu FROM ZaikoTB WHERE Code = 'P'"), QStringList{"0"});
}

// The carried-over stock starts from the movements as the stock posting moved them: a
// receipt's returns came off it, and so off its components; a shipment's returns moved
// nothing. Stock less the live movements' net effect gives the carry-over, whatever they hold.
TEST_F(ZaikoKuriUpdateTest, ReturnsOfALiveReceiptComeOffItAndOffItsComponents) {
    struct Case {
        const char* name;
        std::function<void()> rows;
        QStringList kuri;  // Code|KuriSuu
    };
    const QList<Case> cases = {
        {"receipts with returns, one of a product made of another",
         [&] {
             stock(*live, "A", "10", "0");  // 10 - (3 - 1) + 1 = 9
             receipt(*live, "1", "A", "20250201", "0000003", "a", "", "0000001");
             shipment(*live, "2", "A", "20250202", "0000001");  // its returns move nothing
             stock(*live, "B", "4", "0");                       // 4 - (2 - 1) = 3
             receipt(*live, "3", "B", "20250203", "0000002", "b", "", "0000001");
             stock(*live, "C", "20", "0");  // 20 + (2 - 1) x 2 = 22
             component(*live, "B", "C", "2");
         },
         {"A|9", "B|3", "C|22"}},
        {"fractions exactly",
         [&] {
             stock(*live, "F", "1", "0");  // 1 - (2.5 - 0.5) = -1
             receipt(*live, "1", "F", "20250201", "0000002.5", "f", "", "0000000.5");
             stock(*live, "G", "0", "0");  // 0 + 2 x 0.2 = 0.4
             component(*live, "F", "G", "0.2");
         },
         {"F|-1", "G|0.4"}},
        {"all returned, and returns empty or NULL count nothing",
         [&] {
             stock(*live, "P", "5", "0");  // 5 - 0 - 4 - 1 = 0
             receipt(*live, "1", "P", "20250201", "0000002", "p", "", "0000002");
             receipt(*live, "2", "P", "20250202", "0000004", "p", "", "");
             receipt(*live, "3", "P", "20250203", "0000001", "p", "", QString());
         },
         {"P|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"ZaikoTB", "InpTB", "OutTB", "HSeihinTB"})
            live->SQLData(QStringLiteral("DELETE FROM ") + table);
        c.rows();
        live->DBCommite();
        ASSERT_TRUE(run());
        EXPECT_EQ(dump(*live, "SELECT Code, KuriSuu FROM ZaikoTB ORDER BY Code"), c.kuri);
        live->DBRollback();
    }
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ZaikoKuriUpdateTest, AFigureThatIsNoNumberFailsWithItsBoxAndRollsBack) {
    struct Case {
        const char* zaiko;
        const char* qty;
        const char* perUnit;
        const char* value;
        const char* returned = "0000000";
    };
    for (const Case& c :
         {Case{"abc", "0000001", "1", "abc"}, Case{"1", "1x", "1", "1x"},
          Case{"1", "0000001", "two", "two"}, Case{"1", "0000001", "1", "1-", "1-"}}) {
        SCOPED_TRACE(c.value);
        live->SQLData("DELETE FROM ZaikoTB");
        live->SQLData("DELETE FROM InpTB");
        live->SQLData("DELETE FROM HSeihinTB");
        stock(*live, "A", "1", "1");
        stock(*live, "B", c.zaiko, "1");
        component(*live, "A", "B", c.perUnit);
        receipt(*live, "1", "A", "20250101", c.qty, "a", "", c.returned);
        live->DBCommite();
        const qsizetype before = boxes().size();
        EXPECT_FALSE(run());
        ASSERT_EQ(boxes().size(), before + 1);
        EXPECT_EQ(boxes().back().value("title").toString(), QStringLiteral(" 数値エラー"));
        EXPECT_TRUE(boxes().back().value("text").toString().contains(c.value));
        EXPECT_EQ(dump(*live, "SELECT KuriSuu FROM ZaikoTB ORDER BY Code"),
                  (QStringList{"1", "1"}));
    }
}

// A live database holding January and February: one name with an apostrophe, one fractional
// quantity, a receipt of a product made of a component.
class RirekiSaveLoadTest : public HistoryJobFixture {
protected:
    void SetUp() override {
        HistoryJobFixture::SetUp();
        stock(*live, "A", "10", "0");
        stock(*live, "B", "20", "0");
        component(*live, "A", "B", "2");
        receipt(*live, "20250105080000", "A", "20250105", "0000003", "Joe's kit");
        receipt(*live, "20250131180000", "B", "20250131", "0000000.5");
        receipt(*live, "20250201080000", "A", "20250201", "0000001");
        shipment(*live, "20250110090000", "A", "20250110", "0000002");
        shipment(*live, "20250210090000", "B", "20250210", "0000001");
        live->DBCommite();
        start = state();
    }

    QStringList state() {
        return dump(*live, kReceipts) + dump(*live, kShipments) +
               dump(*live, "SELECT Code, ZaikoSuu FROM ZaikoTB ORDER BY Code") +
               dump(*live, "SELECT * FROM RirekiTB ORDER BY DateFrom");
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
    int save(RirekiSave& job) {
        return job.Save(ORV_TEMPLATE_DB, "20250101", "20250131", folder, kFile, "rrk");
    }

    QStringList start;
};

TEST_F(RirekiSaveLoadTest, SaveMovesThePeriodAndLoadPutsEveryRowBack) {
    QList<int> progress;
    RirekiSave saver(*live, listIni, {nullptr, [&](int v) { progress << v; }});
    ASSERT_EQ(save(saver), 0);
    EXPECT_EQ(progress.last(), 14);
    EXPECT_EQ(files(), QStringList{kFile});
    const QString path = folder + "/" + kFile;
    EXPECT_EQ(dump(*live, kReceipts).size(), 1);
    EXPECT_EQ(dump(*live, kShipments).size(), 1);
    // Carried over: A 10 - 1 = 9; B 20 + 1 (shipment) + 1 x 2 (component of A) = 23.
    EXPECT_EQ(dump(*live, "SELECT Code, KuriSuu FROM ZaikoTB ORDER BY Code"),
              (QStringList{"A|9", "B|23"}));
    const QStringList reg = dump(*live, "SELECT * FROM RirekiTB");
    ASSERT_EQ(reg.size(), 1);
    const QStringList f = reg[0].split('|');
    EXPECT_EQ(f.mid(0, 3), (QStringList{"20250101", "20250131", "rrk"}));
    EXPECT_EQ(f[3], QString::number(QFileInfo(path).size()));
    EXPECT_EQ(f[4], QFileInfo(path).lastModified().toString("yyyyMMddHHmmss"));
    EXPECT_EQ(listIni.RirekiPath(), folder);
    EXPECT_EQ(listIni.MainDate(), QStringLiteral("20250131"));
    live->DBRollback();
    EXPECT_EQ(dump(*live, kReceipts).size(), 1);  // committed
    const QStringList held = dumpFile(path, kReceipts);
    ASSERT_EQ(held.size(), 2);
    EXPECT_TRUE(held[0].contains("Joe's kit"));
    EXPECT_TRUE(held[1].contains("0000000.5"));

    QList<int> loadProgress;
    RirekiLoad loader(*live, listIni, {nullptr, [&](int v) { loadProgress << v; }});
    ASSERT_TRUE(loader.FindRegistered("RRK20250101-20250131", "rrk"));
    ASSERT_EQ(loader.Load(path, folder), 0);
    EXPECT_EQ(loadProgress.last(), 11);
    EXPECT_TRUE(files().isEmpty());
    live->DBRollback();
    EXPECT_EQ(state(), start);
    // Every movement live again: A 10 - 3 - 1 + 2 = 8; B 20 - 0.5 + 1 + (3 + 1) x 2 = 28.5.
    EXPECT_EQ(dump(*live, "SELECT Code, KuriSuu FROM ZaikoTB ORDER BY Code"),
              (QStringList{"A|8", "B|28.5"}));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(RirekiSaveLoadTest, AFailedSaveLeavesTheLiveDataAndNoFile) {
    struct Case {
        const char* name;
        std::function<int(RirekiSave&)> run;
        const char* title;
    };
    const QList<Case> cases = {
        {"template missing",
         [&](RirekiSave& s) {
             return s.Save(dir.filePath("none.mdb"), "20250101", "20250131", folder, kFile, "rrk");
         },
         " 履歴の保存 エラー"},
        {"commit fails",
         [&](RirekiSave& s) {
             s.failCommitForTest();
             return save(s);
         },
         " 履歴の保存 エラー"},
        {"rename fails",
         [&](RirekiSave& s) {
             s.failRenameForTest();
             return save(s);
         },
         " 履歴の保存 エラー"},
        {"figure no number",
         [&](RirekiSave& s) {
             live->SQLData("UPDATE ZaikoTB SET ZaikoSuu = '1,5' WHERE Code = 'B'");
             return save(s);
         },
         " 数値エラー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RirekiSave saver(*live, listIni);
        const qsizetype before = boxes().size();
        EXPECT_EQ(c.run(saver), -1);
        ASSERT_GT(boxes().size(), before);
        EXPECT_EQ(boxes()[before].value("title").toString(), QString::fromUtf8(c.title));
        EXPECT_TRUE(files().isEmpty()) << files().join(",").toStdString();
        live->DBRollback();
        EXPECT_EQ(state(), start);
        EXPECT_EQ(listIni.RirekiPath(), QString());
    }
    // The fault box names the error and its hint.
    EXPECT_EQ(boxes()[0].value("text").toString(),
              QStringLiteral("「 履歴の保存 」 に失敗しました。　(Err=53)　　　　　　　　　　　　　"
                             "\r\n\r\n　　　準備 ・ 確認した後に、再度、実行して下さい。"));
    EXPECT_TRUE(boxes()[2].value("text").toString().contains("空き容量が不足しています。"));
}

// The folder a save goes to is remembered in the shared settings, and may be one another user
// chose: a save into a folder this user may not write keeps its number and names the folder and
// who may write it.
TEST_F(RirekiSaveLoadTest, ASaveIntoAFolderTheUserMayNotWriteNamesTheFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
    for (const QString& d : {dir.path(), orvPath, folder})
        ASSERT_TRUE(FileOwnership::give(d, 0, 0, 0755));
    ASSERT_TRUE(FileOwnership::give(orvPath + "/DB", 0, 0, 0777));
    ASSERT_TRUE(FileOwnership::give(dbPath, 0, 0, 0666));
    QFile log(boxLog);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append));
    log.close();
    ASSERT_TRUE(FileOwnership::give(boxLog, 0, 0, 0666));
    // The build's template may lie where nobody cannot reach (a checkout in root's home).
    const QString templ = dir.path() + "/orvorg.mdb";
    ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, templ));
    ASSERT_TRUE(FileOwnership::give(templ, 0, 0, 0644));
    int result = 0;
    {
        FileOwnership::AsUser nobody(65534, 65534);
        ASSERT_TRUE(nobody.ok());
        RirekiSave saver(*live, listIni);
        result = saver.Save(templ, "20250101", "20250131", folder, kFile, "rrk");
    }
    EXPECT_EQ(result, -1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].value("text").toString(),
              QStringLiteral("「 履歴の保存 」 に失敗しました。　(Err=70)　　　　　　　　　　　　　"
                             "\r\n\r\n　　　書き込み禁止になっています。\r\n　　　フォルダ 「") +
                  folder +
                  QStringLiteral("」 を 書き込む 権利 が ユーザー 「nobody」 に ありません（持ち主 "
                                 "「root」、 グループ 「root」、 モード 0755）。\r\n\r\n"
                                 "　　　準備 ・ 確認した後に、再度、実行して下さい。"));
    EXPECT_TRUE(files().isEmpty());
    live->DBRollback();
    EXPECT_EQ(state(), start);
}

// A failing save or load rolls the live data back before any of its boxes: while the user
// reads them, other programs can write.
TEST_F(RirekiSaveLoadTest, AFailedSaveOrLoadShowsItsBoxesOnceTheLiveDataIsFree) {
    struct Case {
        const char* name;
        std::function<int()> run;
        const char* title;
    };
    const auto saveWith = [&](const std::function<void(RirekiSave&)>& prepare) {
        RirekiSave saver(*live, listIni);
        if (prepare) prepare(saver);
        return save(saver);
    };
    const QList<Case> cases = {
        {"save: commit fails",
         [&] { return saveWith([](RirekiSave& s) { s.failCommitForTest(); }); },
         " 履歴の保存 エラー"},
        {"save: rename fails",
         [&] { return saveWith([](RirekiSave& s) { s.failRenameForTest(); }); },
         " 履歴の保存 エラー"},
        {"save: figure no number",
         [&] {
             live->SQLData("UPDATE ZaikoTB SET ZaikoSuu = '1,5' WHERE Code = 'B'");
             return saveWith(nullptr);
         },
         " 数値エラー"},
        {"save: register row refused",
         [&] {
             live->SQLData(
                 "CREATE TRIGGER refuse BEFORE INSERT ON RirekiTB "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
             return saveWith(nullptr);
         },
         "Storekeep"},
        {"load: commit fails",
         [&] {
             if (saveWith(nullptr) != 0) return 0;
             live->DBRollback();
             RirekiLoad loader(*live, listIni);
             if (!loader.FindRegistered("RRK20250101-20250131", "rrk")) return 0;
             loader.failCommitForTest();
             return loader.Load(folder + "/" + kFile, folder);
         },
         " 履歴の読込 エラー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxWatch watch(dbPath);
        EXPECT_EQ(c.run(), -1);
        EXPECT_EQ(watch.titles(), QStringList{QString::fromUtf8(c.title)});
        EXPECT_EQ(watch.heldUp(), QStringList{});
        EXPECT_FALSE(live->holdsWriteLock());
    }
}

// The extension is stored at once and once: when another program's first save stored one
// since this program looked, that one holds and no second settings row is written.
TEST_F(RirekiSaveLoadTest, TheExtensionIsStoredOnceWhoeverStoresItFirst) {
    const QString settings = "SELECT KakuTyo FROM RirekiTB WHERE DateFrom = 'Orv'";
    QString ext = QStringLiteral("abc");
    ASSERT_TRUE(RirekiSave::StoreSettingsRow(*live, &ext));
    EXPECT_FALSE(live->holdsWriteLock());
    live->DBRollback();
    EXPECT_EQ(dump(*live, settings), QStringList{"abc"});  // committed
    ext = QStringLiteral("xyz");
    ASSERT_TRUE(RirekiSave::StoreSettingsRow(*live, &ext));
    EXPECT_EQ(ext, QStringLiteral("abc"));
    live->DBRollback();
    EXPECT_EQ(dump(*live, settings), QStringList{"abc"});
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(RirekiSaveLoadTest, LoadRefusesWhatIsNotRegisteredAndKeepsTheFileOnAnyFailure) {
    RirekiSave saver(*live, listIni);
    ASSERT_EQ(save(saver), 0);
    const QString path = folder + "/" + kFile;
    const QStringList saved = state();

    RirekiLoad loader(*live, listIni);
    EXPECT_FALSE(loader.FindRegistered("RRK20250301-20250331", "rrk"));  // a renamed file
    EXPECT_FALSE(loader.FindRegistered("RRK20250101-20250131", "old"));  // other extension
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[0].value("title").toString(),
              QStringLiteral(" 履歴ファイル 管理不整合エラー"));
    EXPECT_TRUE(boxes()[0].value("text").toString().contains(
        QStringLiteral("「 RRK20250301-20250331 . rrk 」 は")));

    ASSERT_TRUE(loader.FindRegistered("RRK20250101-20250131", "rrk"));
    loader.failCommitForTest();
    EXPECT_EQ(loader.Load(path, folder), -1);
    EXPECT_TRUE(QFileInfo::exists(path));
    live->DBRollback();
    EXPECT_EQ(state(), saved);

    // A live row with the key of a saved one but other values: the load fails, nothing lost.
    receipt(*live, "20250105080000", "A", "20250105", "0000099", "Other");
    live->DBCommite();
    const QStringList clash = state();
    ASSERT_TRUE(loader.FindRegistered("RRK20250101-20250131", "rrk"));
    EXPECT_EQ(loader.Load(path, folder), -1);
    EXPECT_TRUE(QFileInfo::exists(path));
    live->DBRollback();
    EXPECT_EQ(state(), clash);
}

// A load whose read of the history file or of the data file the disk refuses (an I/O error) or
// gives short names that file and the cause in one box: no English box, no 「読込の失敗」 after
// it, the data and the file as they were. The load once the disk reads again puts the rows back.
TEST_F(RirekiSaveLoadTest, ALoadWhoseReadTheDiskRefusesNamesTheFileAndTheCauseOnce) {
    RirekiSave saver(*live, listIni);
    ASSERT_EQ(save(saver), 0);
    const QString path = folder + "/" + kFile;
    const QStringList saved = state();
    const QString dataFolder = QFileInfo(live->dbName()).absolutePath();
    const auto cause = [](int sysErrno) {
        return sysErrno == EIO ? QStringLiteral(
                                     "を 読み書きできなかったため（装置の読み書きに"
                                     "失敗しました）、")
                               : QStringLiteral(
                                     "を 読み込めなかったため（ディスクから 途中までし"
                                     "か 読めませんでした）、");
    };
    const auto notLoaded = QStringLiteral(
        "\r\n「 履歴の読込 」 に失敗しました。\r\n\r\n　ディスクや 装置を 確かめてから、再度、"
        "実行して下さい。　　");
    RirekiLoad loader(*live, listIni);
    for (const int sysErrno : {EIO, 0}) {
        SCOPED_TRACE(sysErrno);
        const struct {
            const char* file;
            QString text;
        } cases[] = {
            {".rrk", "フォルダ 「" + folder + "」 の 履歴ファイル 「" + kFile + "」 " +
                         cause(sysErrno) + notLoaded},
            {".mdb",
             "フォルダ 「" + dataFolder + "」 の データファイル" + cause(sysErrno) + notLoaded},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            live->DBRollback();
            QFile::remove(boxLog);
            {
                FaultyDisk disk(c.file, FaultyDisk::Op::Read, sysErrno);
                EXPECT_EQ(loader.Load(path, folder), 999);  // told: nothing more to say
                EXPECT_TRUE(disk.struck());
            }
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_EQ(boxes()[0].value("title").toString(), " 履歴の読込 エラー");
            EXPECT_EQ(boxes()[0].value("text").toString(), c.text);
            EXPECT_TRUE(QFileInfo::exists(path));
            live->DBRollback();
            EXPECT_EQ(state(), saved);
        }
        // Whether the file is registered could not be read: it is not called unregistered.
        live->DBRollback();
        QFile::remove(boxLog);
        {
            FaultyDisk disk(".mdb", FaultyDisk::Op::Read, sysErrno);
            EXPECT_FALSE(loader.FindRegistered("RRK20250101-20250131", "rrk"));
        }
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].value("title").toString(), "読込エラー");
        EXPECT_EQ(boxes()[0].value("text").toString(),
                  "フォルダ 「" + dataFolder + "」 の データファイル" + cause(sysErrno) +
                      "\r\n「 履歴 」 の読込ができませんでした。\r\n\r\n　ディスクや 装置を "
                      "確かめてから、再度、実行して下さい。　　");
    }
    QFile::remove(boxLog);
    live->DBRollback();
    ASSERT_TRUE(loader.FindRegistered("RRK20250101-20250131", "rrk"));
    EXPECT_EQ(loader.Load(path, folder), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    live->DBRollback();
    EXPECT_EQ(state(), start);
    EXPECT_TRUE(boxes().isEmpty());
}

// A history file another member saved into a shared folder with the sticky bit: a member who
// may not remove it is refused before anything changes, the file and its owner named, so its
// rows can never come back twice; its owner loads it and it goes.
TEST_F(RirekiSaveLoadTest, ALoadOfAFileThisUserMayNotRemoveIsRefusedFirst) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as other users";
    constexpr uid_t m1 = 1236, m2 = 1237;
    constexpr gid_t group = 1240;
    RirekiSave saver(*live, listIni);
    ASSERT_EQ(save(saver), 0);
    const QString path = folder + "/" + kFile;
    const QStringList saved = state();
    for (const QString& d : {dir.path(), orvPath}) ASSERT_TRUE(FileOwnership::give(d, 0, 0, 0755));
    ASSERT_TRUE(FileOwnership::give(orvPath + "/DB", 0, 0, 0777));
    ASSERT_TRUE(FileOwnership::give(dbPath, 0, 0, 0666));
    ASSERT_TRUE(FileOwnership::give(folder, 0, group, 03770));
    ASSERT_TRUE(FileOwnership::give(path, m1, group, 0660));
    QFile log(boxLog);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append));
    log.close();
    ASSERT_TRUE(FileOwnership::give(boxLog, 0, 0, 0666));
    const auto loadAs = [&](uid_t uid) {
        FileOwnership::AsUser user(uid, uid, {uid, group});
        EXPECT_TRUE(user.ok());
        RirekiLoad loader(*live, listIni);
        EXPECT_TRUE(loader.FindRegistered("RRK20250101-20250131", "rrk"));
        return loader.Load(path, folder);
    };
    EXPECT_EQ(loadAs(m2), RirekiDB::NothingDone);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].value("title").toString(), QStringLiteral("ファイル 読込エラー"));
    EXPECT_TRUE(boxes()[0].value("text").toString().contains(
        QStringLiteral("フォルダ 「%1」 には スティッキー ビット が 付いているため、 ユーザー "
                       "「%2」 の ファイル 「%3」 を ユーザー 「%4」 は 削除 できません（削除 "
                       "できるのは 「%2」 か フォルダ の 持ち主 「root」 か 管理者（root） "
                       "だけです）。")
            .arg(folder)
            .arg(m1)
            .arg(path)
            .arg(m2)))
        << boxes()[0].value("text").toString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    live->DBRollback();
    EXPECT_EQ(state(), saved);
    EXPECT_EQ(loadAs(m1), RirekiDB::Done);
    EXPECT_FALSE(QFileInfo::exists(path));
    live->DBRollback();
    EXPECT_EQ(state(), start);
}

// A link planted where the engine would open a journal beside the history file or the template
// is named in the load's or save's own box; nothing is moved and both files are kept.
TEST_F(RirekiSaveLoadTest, ALinkBesideTheHistoryFileOrTheTemplateIsNamedInTheBox) {
    RirekiSave saver(*live, listIni);
    ASSERT_EQ(save(saver), 0);
    const QString path = folder + "/" + kFile;
    const QStringList saved = state();
    const QString journal = path + "-journal";
    ASSERT_TRUE(QFile::link(folder + "/nothing", journal));
    RirekiLoad loader(*live, listIni);
    ASSERT_TRUE(loader.FindRegistered("RRK20250101-20250131", "rrk"));
    EXPECT_EQ(loader.Load(path, folder), -1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].value("title").toString(), QStringLiteral(" 履歴の読込 エラー"));
    EXPECT_TRUE(boxes()[0].value("text").toString().contains(
        "「" + journal + "」 は 通常の ファイル では ありません（リンク）。"))
        << boxes()[0].value("text").toString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    live->DBRollback();
    EXPECT_EQ(state(), saved);
    QFile::remove(journal);

    const QString templ = folder + "/orvorg.mdb";
    ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, templ));
    ASSERT_TRUE(QFile::link(folder + "/nothing", templ + "-wal"));
    RirekiSave again(*live, listIni);
    EXPECT_EQ(again.Save(templ, "20250201", "20250228", folder, "RRK20250201-20250228.rrk", "rrk"),
              -1);
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[1].value("title").toString(), QStringLiteral(" 履歴の保存 エラー"));
    EXPECT_TRUE(boxes()[1].value("text").toString().contains(
        "「" + templ + "-wal」 は 通常の ファイル では ありません（リンク）。"))
        << boxes()[1].value("text").toString().toStdString();
    live->DBRollback();
    EXPECT_EQ(state(), saved);
}

// A save of this installation run in a child process that ends at once, as a kill ends it,
// at the instant `now` picks (given the progress so far); the child's exit: 0 when it died
// there, 3 when the save ran to its end first.
int saveKilledWhen(const std::function<bool(int progress)>& now, c_ListIniFileIO& listIni,
                   const QString& folder, const QString& fileName) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        if (db.DBInit() != 0) ::_exit(2);
        int progress = 0;
        RirekiSave job(db, listIni,
                       {[&] {
                            if (now(progress)) ::_exit(0);
                        },
                        [&](int v) {
                            progress = v;
                            if (now(progress)) ::_exit(0);
                        }});
        job.Save(ORV_TEMPLATE_DB, "20250101", "20250131", folder, fileName, "rrk");
        ::_exit(3);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A save cut off by a kill leaves the live data whole, before or after; what it left in the
// history folder (its hidden work file, a history file that got its name but was never
// registered) goes at the next save, so the period can be saved again. A file the save
// committed stays registered, and a file the user put there under that name stays as it is.
TEST_F(RirekiSaveLoadTest, WhatAKilledSaveLeftIsClearedAndThePeriodSavedAgain) {
    const QString path = folder + "/" + kFile;
    const auto marked = [&] { return !HistorySaveMark::marks(dbPath).isEmpty(); };
    const auto hiddenWork = [&] {
        return !QDir(folder).entryList({"." + kFile + ".*"}, QDir::Files | QDir::Hidden).isEmpty();
    };
    live->Class_Terminate();
    live.reset();
    const QString pristine = dir.filePath("pristine.mdb");
    ASSERT_TRUE(QFile::copy(dbPath, pristine));
    struct Case {
        const char* name;
        std::function<bool(int)> now;
        bool committed;
    };
    const QList<Case> cases = {
        {"while the work file is written", [&](int) { return hiddenWork(); }, false},
        {"once the file has its name", [](int p) { return p == 5; }, false},
        {"after the live rows left", [](int p) { return p == 8; }, false},
        {"after the commit", [](int p) { return p == 13; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbPath);
        ASSERT_TRUE(QFile::copy(pristine, dbPath));
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_EQ(saveKilledWhen(c.now, listIni, folder, kFile), 0);
        EXPECT_TRUE(marked());
        // A kill in the middle of the engine's writing leaves its journal of the work file.
        for (const QString& work :
             QDir(folder).entryList({"." + kFile + ".*"}, QDir::Files | QDir::Hidden)) {
            QFile journal(folder + "/" + work + "-journal");
            ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        }
        live = openDb();
        EXPECT_EQ(state() == start, !c.committed);
        RirekiSave::ClearInterrupted(*live);
        EXPECT_FALSE(marked());
        EXPECT_EQ(files(), c.committed ? QStringList{kFile} : QStringList{});
        EXPECT_EQ(dump(*live, "SELECT count(*) FROM RirekiTB").value(0), c.committed ? "1" : "0");
        if (!c.committed) {
            RirekiSave again(*live, listIni);
            EXPECT_EQ(save(again), 0);
            EXPECT_EQ(files(), QStringList{kFile});
        }
        live->Class_Terminate();
        live.reset();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    EXPECT_TRUE(boxes().isEmpty());

    // The user's own file of that name, also after the user replaced a killed save's file.
    QFile::remove(dbPath);
    ASSERT_TRUE(QFile::copy(pristine, dbPath));
    ASSERT_EQ(saveKilledWhen([](int p) { return p == 5; }, listIni, folder, kFile), 0);
    ASSERT_TRUE(QFile::remove(path));
    QFile mine(path);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    live = openDb();
    RirekiSave refused(*live, listIni);
    EXPECT_EQ(save(refused), -1);
    EXPECT_EQ(boxes().value(0).value("text").toString().contains("(Err=58)"), true);
    EXPECT_EQ(fileBytes(path), QByteArray("mine"));
    EXPECT_EQ(files(), QStringList{kFile});
    EXPECT_FALSE(marked());
    live->DBRollback();
    EXPECT_EQ(state(), start);
}

}  // namespace
