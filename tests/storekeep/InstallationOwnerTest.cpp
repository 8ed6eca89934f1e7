// The files the store makes in an installation that belongs to another user stay that user's:
// made by root they take the folder's owner and group, replaced they keep the old file's, so the
// owner's own run can still replace or remove them.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "StoreFixture.h"
#include "storekeep/DbBackup.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/HistorySaveMark.h"
#include "storekeep/HistoryTransfer.h"
#include "tests/FileOwnership.h"

namespace {

constexpr uid_t kOwner = 1234;
constexpr gid_t kGroup = 1234;
constexpr uid_t kNobody = 65534;

using FileOwnership::AsUser;
using FileOwnership::give;
using FileOwnership::Shape;
using FileOwnership::shapeOf;

class InstallationOwnerTest : public StoreFixture {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
        StoreFixture::SetUp();
        m_mask = ::umask(022);
        // The installation is the owner's, its folders open to the owner's group.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        for (const QString& d : {orvPath, orvPath + "/DB", backups()}) {
            ASSERT_TRUE(QDir().mkpath(d));
            ASSERT_TRUE(give(d, kOwner, kGroup, 0775));
        }
        ASSERT_TRUE(give(dbPath, kOwner, kGroup, 0664));
        // A history save reads the template, also as another user: a copy that user can reach
        // wherever the build tree lies.
        ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, templateDb()));
        ASSERT_TRUE(give(templateDb(), 0, 0, 0644));
    }
    void TearDown() override {
        if (::geteuid() != 0) return;
        ::umask(m_mask);
        StoreFixture::TearDown();
    }

    QString backups() const { return dir.filePath("backups"); }
    QString templateDb() const { return dir.filePath("orvorg.mdb"); }
    QString workFile() const { return orvPath + "/DB/orvtmp.mdb"; }

    bool openAndClose() {
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        const bool opened = db.DBInit() == 0;
        db.Class_Terminate();
        return opened;
    }

    // The journal the engine makes for a write into the work file, looked at while it is there.
    std::optional<Shape> workFileJournal() {
        sqlite3* db = nullptr;
        std::optional<Shape> seen;
        if (sqlite3_open_v2(QFile::encodeName(workFile()).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "PRAGMA journal_mode=DELETE; BEGIN; CREATE TABLE t(x)", nullptr,
                         nullptr, nullptr) == SQLITE_OK)
            seen = shapeOf(workFile() + "-journal");
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        return seen;
    }

    bool saveHistory(const QString& file) {
        auto live = openDb();
        HistoryTransfer t(*live);
        return t.create(templateDb()) && t.writeFile(file);
    }

private:
    mode_t m_mask = 022;
};

TEST_F(InstallationOwnerTest, FilesMadeOrReplacedByRootStayTheOwners) {
    const QString backup = backups() + "/orv.bak";
    const QString kept = backups() + "/kept.bak";
    const QString history = backups() + "/RRK20250101-20250131.rrk";
    const QString restored = orvPath + "/DB/restored.mdb";
    const Shape owners{kOwner, kGroup, 0664};
    const struct Case {
        const char* what;
        std::function<void()> before;
        std::function<bool()> write;
        QString file;
        Shape expected;
    } cases[] = {
        {"work file of the compaction at open",
         {},
         [&] { return openAndClose(); },
         workFile(),
         owners},
        {"backup made new",
         {},
         [&] { return !DbBackup::save(dbPath, backup).isSet(); },
         backup,
         owners},
        {"backup over the owner's 0640 file",
         [&] {
             QFile f(kept);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.close();
             ASSERT_TRUE(give(kept, kOwner, kGroup, 0640));
         },
         [&] { return !DbBackup::save(dbPath, kept).isSet(); },
         kept,
         {kOwner, kGroup, 0640}},
        {"history save file", {}, [&] { return saveHistory(history); }, history, owners},
        {"data file restored where there was none",
         {},
         [&] { return !DbFileReplace::replace(dbPath, restored).isSet(); },
         restored,
         owners},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) c.before();
        ASSERT_TRUE(c.write());
        EXPECT_EQ(shapeOf(c.file), c.expected);
    }
    // What the engine adds to the work file takes the same owner. The mark a save keeps while
    // it runs stays root's, readable: only a mark of the user's own or of root is believed, and
    // the owner's next save still reads and clears one a killed save of root left.
    EXPECT_EQ(workFileJournal(), owners);
    HistorySaveMark running(dbPath);
    ASSERT_EQ(running.begin(history + ".2", history + ".tmp"), 0);
    const auto mark = shapeOf(running.path());
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->uid, 0u);
    EXPECT_EQ(mark->mode, mode_t(0644));
}

// A member of the folder's group who is not root cannot give a file away: it stays the user's,
// with the folder's group, which may write it.
TEST_F(InstallationOwnerTest, AGroupMemberKeepsTheFileWithTheGroupsWriteBit) {
    const QString backup = backups() + "/orv.bak";
    const QString history = backups() + "/RRK.rrk";
    {
        AsUser member(kNobody, kGroup);
        ASSERT_TRUE(member.ok());
        ASSERT_FALSE(DbBackup::save(dbPath, backup).isSet());
        ASSERT_TRUE(saveHistory(history));
    }
    EXPECT_EQ(shapeOf(backup), (Shape{kNobody, kGroup, 0664}));
    EXPECT_EQ(shapeOf(history), (Shape{kNobody, kGroup, 0664}));
}

}  // namespace
