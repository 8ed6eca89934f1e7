// A commit that the engine refuses (another connection still reading) is caught: rolled back,
// told in a box that says another program is using the data, and the page's rows and flags stay
// as they were, ready for another try.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "tests/BoxWatch.h"
#include "tests/FailingWrites.h"
#include "tests/FaultyDisk.h"
#include "tests/ReadLockHolder.h"
#include "tests/master/MasterFixture.h"

namespace {

class CommitFailureTest : public MasterFixture {
protected:
    // Another program's commit: the page's next unit reads every page from the disk again.
    void commitFromOutside() {
        QCoreApplication::processEvents();  // the page's idle read lets go of the file
        sqlite3* other = nullptr;
        ASSERT_EQ(
            sqlite3_open_v2(dbPath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "UPDATE UsrTB SET Name = Name; UPDATE Master SET Unit = Unit",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close_v2(other);
    }
};

TEST_F(CommitFailureTest, UpdateAndRegistrationSurviveARefusedCommit) {
    addProduct("P1", "一");
    showForm();
    ListPage& page = list(0);
    enter(0, QStringLiteral("P1"));
    edit(0, 2, 1, QStringLiteral("いち"));

    ReadLockHolder reader(dbPath(), "Master");
    ASSERT_TRUE(reader.held());
    answer({"yes"});
    page.cmdUpdate_Click();
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("更新エラー"));
    EXPECT_FALSE(boxTitles().contains(QStringLiteral("更新の完了")));
    EXPECT_TRUE(page.Changed());
    EXPECT_EQ(g_DBCtl->TblMaster().rec_UpdFlg(1), QStringLiteral("U"));

    const int row = page.Sprd->MaxRows();
    const QStringList cells = {"P2", "二", "1", "1", "1", "1", "0", "個"};
    for (int c = 0; c < cells.size(); ++c) page.Sprd->SetText(c + 1, row, cells[c]);
    page.Sprd_Change(9, row);
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("登録エラー"));
    EXPECT_EQ(g_DBCtl->TblMaster().Kensu(), 1);  // the unstored row left the buffer
    EXPECT_EQ(page.Sprd->MaxRows(), row);        // the entry row keeps what was typed
    reader.release();

    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P1'"), QStringLiteral("一"));
    EXPECT_EQ(count("Master WHERE Code='P2'"), 0);
    answer({"yes", "ok"});
    page.cmdUpdate_Click();
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P1'"), QStringLiteral("いち"));
    page.Sprd_Change(9, row);
    EXPECT_EQ(count("Master WHERE Code='P2'"), 1);
    EXPECT_EQ(count("ZaikoTB WHERE Code='P2'"), 1);
}

// A statement the data store refuses in a registration, an update or a delete shows its box
// only once the page has given its write turn back: meanwhile other programs can write.
TEST_F(CommitFailureTest, ARefusedStatementShowsItsBoxOnceTheTurnIsGivenBack) {
    addProduct("P1", "一");
    showForm();
    ListPage& page = list(0);
    enter(0, QStringLiteral("P1"));
    const auto refuse = [&](const char* when) {
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON Master "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(when));
    };
    {
        SCOPED_TRACE("registration");
        refuse("INSERT");
        const int row = page.Sprd->MaxRows();
        const QStringList cells = {"P2", "二", "1", "1", "1", "1", "0", "個"};
        for (int c = 0; c < cells.size(); ++c) page.Sprd->SetText(c + 1, row, cells[c]);
        BoxWatch watch(dbPath());
        page.Sprd_Change(9, row);
        EXPECT_EQ(watch.titles(), (QStringList{"Storekeep", "データベースエラー"}));
        EXPECT_EQ(watch.heldUp(), QStringList{});
        exec("DROP TRIGGER refuse");
    }
    {
        SCOPED_TRACE("update");
        refuse("UPDATE");
        edit(0, 2, 1, QStringLiteral("いち"));
        answer({"yes"});
        BoxWatch watch(dbPath());
        page.cmdUpdate_Click();
        EXPECT_EQ(watch.titles(), (QStringList{"更新の確認", "Storekeep"}));
        EXPECT_EQ(watch.heldUp(), QStringList{});
        exec("DROP TRIGGER refuse");
    }
    {
        SCOPED_TRACE("delete");
        refuse("DELETE");
        page.Sprd->SetActiveCell(1, 1);
        answer({"yes"});
        BoxWatch watch(dbPath());
        page.cmdDelete_Click();
        EXPECT_EQ(watch.titles(), (QStringList{"削除の確認", "Storekeep"}));
        EXPECT_EQ(watch.heldUp(), QStringList{});
        exec("DROP TRIGGER refuse");
    }
    EXPECT_EQ(count("Master WHERE Code='P1'"), 1);
    EXPECT_FALSE(g_DBCtl->holdsWriteLock());
}

// A registration the disk refuses (an I/O error, from the data file's second write on) is told
// in one Japanese box naming the cause; once the disk takes writes, the same registration is
// stored without a restart.
TEST_F(CommitFailureTest, ARegistrationTheDiskRefusedNamesTheIoErrorAndIsStoredOnceItAllows) {
    showForm();
    ListPage& page = list(0);
    const int row = page.Sprd->MaxRows();
    const QStringList cells = {"P2", "二", "1", "1", "1", "1", "0", "個"};
    for (int c = 0; c < cells.size(); ++c) page.Sprd->SetText(c + 1, row, cells[c]);
    FailingWrites faults(dbPath());
    faults.fail(1);
    page.Sprd_Change(9, row);
    EXPECT_GT(faults.failed(), 0);
    EXPECT_EQ(boxTitles(), QStringList{"登録エラー"});
    const QString text = boxes().isEmpty() ? QString() : boxes().last()["text"].toString();
    EXPECT_TRUE(text.contains(u"装置の読み書きに失敗しました")) << text.toStdString();
    faults.heal();
    EXPECT_EQ(count("Master WHERE Code='P2'"), 0);
    page.Sprd_Change(9, row);
    EXPECT_EQ(count("Master WHERE Code='P2'"), 1);
    EXPECT_EQ(count("ZaikoTB WHERE Code='P2'"), 1);
}

// An 更新 whose read of the data file the disk refuses, whichever read of the unit it is (its
// turn, the rows it checks and writes), is told in one Japanese box naming the I/O error and the
// data folder, never as a damaged file in the store's English box; the edit stays unsaved, and
// the 更新 once the disk reads again stores it.
TEST_F(CommitFailureTest, AnUpdateWhoseReadTheDiskRefusesNamesTheIoErrorAndKeepsTheEdit) {
    addProduct("P1", "一");
    showForm();
    ListPage& page = list(0);
    enter(0, QStringLiteral("P1"));
    edit(0, 2, 1, QStringLiteral("いち"));
    int nth = 1;
    for (; nth < 40; ++nth) {
        SCOPED_TRACE(nth);
        commitFromOutside();
        QFile::remove(boxLog());
        answer({"yes", "ok"});
        bool struck = false;
        {
            FaultyDisk disk(".mdb", FaultyDisk::Op::Read, EIO, nth);
            page.cmdUpdate_Click();
            struck = disk.struck();
        }
        if (!struck) {
            EXPECT_EQ(boxTitles(), (QStringList{"更新の確認", "更新の完了"}));
            break;
        }
        EXPECT_EQ(boxTitles(), (QStringList{"更新の確認", "更新エラー"}));
        EXPECT_EQ(
            boxes().isEmpty() ? QString() : boxes().last()["text"].toString(),
            "フォルダ 「" + QFileInfo(dbPath()).absolutePath() +
                "」 の データファイルを 読み書きできなかったため（装置の読み書きに失敗しました）、"
                "\r\n「 " +
                g_ListIniFileIO->MasTab(0) +
                " 」 の更新ができませんでした。\r\n\r\n　ディスクや 装置を "
                "確かめてから、再度 「更新」 を押して下さい。　　");
        EXPECT_TRUE(page.Changed());
        EXPECT_FALSE(g_DBCtl->holdsWriteLock());
        EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P1'"), QStringLiteral("一"));
    }
    EXPECT_GT(nth, 1);
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P1'"), QStringLiteral("いち"));
    EXPECT_FALSE(page.Changed());
}

}  // namespace
