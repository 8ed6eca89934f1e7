// The suite's own lock on a database file: an open connection, idle or not, keeps the file from
// being replaced; a linked file is replaced where it lies and the link stays.
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "AnotherProgram.h"
#include "OutsideConnection.h"
#include "StoreFixture.h"
#include "storekeep/DbFileReplace.h"

namespace {

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class DbFileLockTest : public StoreFixture {
protected:
    // A database of ours holding one product `code`, saved under `name` in the test folder.
    QString makeBackup(const QString& name, const QString& code) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(ORV_TEMPLATE_DB, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        DBCtl db;
        EXPECT_EQ(db.DBInit(path), 0);
        insert(db, code);
        db.DBCommite();
        db.Class_Terminate();
        return path;
    }

    static void insert(DBCtl& db, const QString& code) {
        db.SQLData(" INSERT INTO Master ( Code , Name  ) VALUES ( " + SqlText::literal(code) +
                   ",'n' ) ");
    }

    QString products(const QString& path) {
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        if (db.DBInit(path) != 0) return "<cannot open>";
        const QString codes =
            scalar(db, "SELECT group_concat(Code) FROM (SELECT Code FROM Master ORDER BY Code)");
        db.Class_Terminate();
        return codes;
    }
};

TEST_F(DbFileLockTest, RestoreIsRefusedWhileAnIdleConnectionHasTheFileOpen) {
    const QString backup = makeBackup("b.orv", "NEW");
    {
        SCOPED_TRACE("this process");  // the backup dialog's own connection, not yet closed
        auto idle = openDb();
        const QByteArray before = fileBytes(dbPath);
        EXPECT_EQ(DbFileReplace::replace(backup, dbPath).number, 3196);
        EXPECT_EQ(fileBytes(dbPath), before);
        insert(*idle, "MINE");
        EXPECT_EQ(idle->Status(), 0);
        idle->DBCommite();
        idle->Class_Terminate();
        EXPECT_EQ(products(dbPath), "MINE");
    }
    {
        SCOPED_TRACE("another program");
        OutsideConnection idle(OutsideConnection::Hold::Idle);
        ASSERT_TRUE(idle.held());
        const ino_t before = inodeOf(dbPath);
        EXPECT_EQ(DbFileReplace::replace(backup, dbPath).number, 3196);
        EXPECT_EQ(inodeOf(dbPath), before);
        EXPECT_EQ(stagingLeft(), QStringList{});
        EXPECT_EQ(idle.writeAndEnd(), 0);  // its write still reaches the database
        EXPECT_EQ(products(dbPath), "LATER,MINE");
    }
    EXPECT_EQ(DbFileReplace::replace(backup, dbPath).number, 0);  // nobody has it: it goes
    EXPECT_EQ(products(dbPath), "NEW");
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DbFileLockTest, AnotherFileOpenInThisProcessDoesNotStopACompaction) {
    // Main's history archive: the live database stays open while the history file is
    // compacted once more after its save.
    auto live = openDb();
    const QString history = makeBackup("h.rrk", "OLD");
    DBCtl rrk;
    ASSERT_EQ(rrk.DBInit(history), 0);
    rrk.DBRollback();
    rrk.DBClose();
    const ino_t historyBefore = inodeOf(history);
    const ino_t liveBefore = inodeOf(dbPath);
    EXPECT_EQ(rrk.DBCompact(), 0);
    EXPECT_NE(inodeOf(history), historyBefore);
    EXPECT_EQ(inodeOf(dbPath), liveBefore);
    rrk.Class_Terminate();
    insert(*live, "LIVE");
    live->DBCommite();
    live->Class_Terminate();
    EXPECT_EQ(products(dbPath), "LIVE");
    EXPECT_EQ(products(history), "OLD");
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DbFileLockTest, ASecondConnectionInThisProcessLeavesTheFirstOnesLocksInPlace) {
    auto first = openDb();
    insert(*first, "FIRST");  // uncommitted: the engine holds the file for writing
    ASSERT_EQ(first->Status(), 0);
    {
        DBCtl second;
        second.setDBErrorMsgFlg(false);
        EXPECT_EQ(second.DBInit(), 0);
        second.Class_Terminate();
    }
    // Were the first one's locks gone with a descriptor the second one closed, another program
    // could now write beside it.
    EXPECT_EQ(writeFromAnotherProgram(dbPath), "database is locked");
    first->DBCommite();
    first->Class_Terminate();
    EXPECT_EQ(products(dbPath), "FIRST");
}

// Through a chain of links: a whole chain leads to the file replaced and every link stays; a
// chain (or one link) whose end is missing is a missing file, and nothing is made or replaced
// anywhere on the way.
TEST_F(DbFileLockTest, RestoreThroughAChainOfLinks) {
    const QString backup = makeBackup("b.orv", "NEW");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("data")));
    const QString mid = dir.filePath("data/mid.mdb");
    const QString end = dir.filePath("data/real.mdb");
    const auto chain = [&](bool endThere) {
        QFile::remove(dbPath);
        QFile::remove(mid);
        QFile::remove(end);
        if (endThere) {
            EXPECT_TRUE(QFile::copy(ORV_TEMPLATE_DB, end));
            QFile::setPermissions(end, QFile::ReadOwner | QFile::WriteOwner);
        }
        EXPECT_TRUE(QFile::link(end, mid));
        EXPECT_TRUE(QFile::link(mid, dbPath));
    };
    chain(true);
    EXPECT_EQ(DbFileReplace::replace(backup, dbPath).number, 0);
    EXPECT_EQ(products(end), "NEW");
    EXPECT_EQ(QFileInfo(dbPath).symLinkTarget(), mid);
    EXPECT_EQ(QFileInfo(mid).symLinkTarget(), end);

    const struct {
        const char* name;
        std::function<void()> make;
    } dangling[] = {
        {"chain whose end is missing", [&] { chain(false); }},
        {"one link to nothing",
         [&] {
             QFile::remove(dbPath);
             EXPECT_TRUE(QFile::link(end, dbPath));
         }},
    };
    for (const auto& c : dangling) {
        SCOPED_TRACE(c.name);
        c.make();
        const QStringList before =
            QDir(dir.filePath("data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        const EngineError err = DbFileReplace::replace(backup, dbPath);
        EXPECT_EQ(err.number, 53);
        EXPECT_TRUE(err.description.contains(dbPath));
        EXPECT_EQ(
            QDir(dir.filePath("data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System),
            before);
        EXPECT_TRUE(QFileInfo(dbPath).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(end));
    }
    EXPECT_TRUE(QFileInfo(mid).isSymLink());
}

class DbFileLinkTest : public DbFileLockTest {
protected:
    void SetUp() override {
        DbFileLockTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(dir.filePath("data")));
        target = dir.filePath("data/real.mdb");
        ASSERT_TRUE(QFile::rename(dbPath, target));
        ASSERT_TRUE(QFile::link(target, dbPath));
    }

    void expectLinkKept() {
        EXPECT_TRUE(QFileInfo(dbPath).isSymLink());
        EXPECT_EQ(QFileInfo(dbPath).symLinkTarget(), target);
        EXPECT_FALSE(QFileInfo::exists(orvPath + "/DB/.orvsys.mdb.new"));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("data/.real.mdb.new")));
    }

    QString target;
};

TEST_F(DbFileLinkTest, CompactionReplacesTheLinkedFileAndKeepsTheLink) {
    {
        auto db = openDb();
        insert(*db, "KEPT");
        db->DBCommite();
        db->Class_Terminate();
    }
    const ino_t before = inodeOf(target);
    auto db = openDb();  // compacts
    EXPECT_NE(inodeOf(target), before);
    expectLinkKept();
    EXPECT_EQ(scalar(*db, "SELECT group_concat(Code) FROM Master"), "KEPT");
    db->Class_Terminate();
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DbFileLinkTest, RestoreReplacesTheLinkedFileAndKeepsTheLink) {
    const QString backup = makeBackup("b.orv", "NEW");
    EXPECT_EQ(DbFileReplace::replace(backup, dbPath).number, 0);
    expectLinkKept();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("data/.real.mdb.restore")));
    EXPECT_EQ(products(target), "NEW");
}

}  // namespace
