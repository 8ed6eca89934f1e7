// A commit that the engine refuses (another connection still reading) is caught: rolled back,
// told in a box, and the page's rows and flags stay as they were, ready for another try.
#include <sqlite3.h>

#include "tests/master/MasterFixture.h"

namespace {

class CommitFailureTest : public MasterFixture {
protected:
    // Another connection in the middle of a read: its lock keeps any commit from finishing.
    void holdReadLock() {
        ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &m_reader), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(m_reader, "BEGIN; SELECT count(*) FROM Master;", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
    }
    void releaseReadLock() {
        sqlite3_exec(m_reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(m_reader);
        m_reader = nullptr;
    }
    void TearDown() override {
        if (m_reader) releaseReadLock();
        MasterFixture::TearDown();
    }
    sqlite3* m_reader = nullptr;
};

TEST_F(CommitFailureTest, UpdateAndRegistrationSurviveARefusedCommit) {
    addProduct("P1", "一");
    showForm();
    ListPage& page = list(0);
    enter(0, QStringLiteral("P1"));
    edit(0, 2, 1, QStringLiteral("いち"));

    holdReadLock();
    answer({"yes"});
    page.cmdUpdate_Click();
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("データベースエラー"));
    EXPECT_FALSE(boxTitles().contains(QStringLiteral("更新の完了")));
    EXPECT_TRUE(page.Changed());
    EXPECT_EQ(g_DBCtl->TblMaster().rec_UpdFlg(1), QStringLiteral("U"));

    const int row = page.Sprd->MaxRows();
    const QStringList cells = {"P2", "二", "1", "1", "1", "1", "0", "個"};
    for (int c = 0; c < cells.size(); ++c) page.Sprd->SetText(c + 1, row, cells[c]);
    page.Sprd_Change(9, row);
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("データベースエラー"));
    EXPECT_EQ(g_DBCtl->TblMaster().Kensu(), 1);  // the unstored row left the buffer
    EXPECT_EQ(page.Sprd->MaxRows(), row);        // the entry row keeps what was typed
    releaseReadLock();

    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P1'"), QStringLiteral("一"));
    EXPECT_EQ(count("Master WHERE Code='P2'"), 0);
    answer({"yes", "ok"});
    page.cmdUpdate_Click();
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P1'"), QStringLiteral("いち"));
    page.Sprd_Change(9, row);
    EXPECT_EQ(count("Master WHERE Code='P2'"), 1);
    EXPECT_EQ(count("ZaikoTB WHERE Code='P2'"), 1);
}

}  // namespace
