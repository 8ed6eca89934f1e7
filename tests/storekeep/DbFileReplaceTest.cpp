#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <random>

#include "StoreFixture.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/JournalledCopy.h"

namespace {

class DbFileReplaceTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        {
            auto db = openDb();
            db->SQLData(" INSERT INTO Master ( Code , Name  ) VALUES ( 'LIVE','live data' ) ");
            db->DBCommite();
        }
        liveBytes = fileBytes(dbPath);
    }

    // A database of ours holding one product `code`, saved under `name` in the test folder.
    QString makeBackup(const QString& name, const QString& code) {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(ORV_TEMPLATE_DB, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        DBCtl db;
        EXPECT_EQ(db.DBInit(path), 0);
        db.SQLData(" INSERT INTO Master ( Code , Name  ) VALUES ( " + SqlText::literal(code) +
                   ",'n' ) ");
        db.DBCommite();
        db.Class_Terminate();
        return path;
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QFileInfo(name).isAbsolute() ? name : dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // Runs one statement on a database made from the template, for a foreign-schema case.
    QString alteredTemplate(const QString& name, const QString& sql) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(ORV_TEMPLATE_DB, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        EXPECT_EQ(db.DBInit(path), 0);
        db.SQLData(sql);
        EXPECT_EQ(db.Status(), 0) << sql.toStdString();
        db.DBCommite();
        db.Class_Terminate();
        return path;
    }

    QString liveProducts() {
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        if (db.DBInit(dbPath) != 0) return "<cannot open>";
        QStringList codes;
        if (db.CurOpen("SELECT Code from Master ORDER BY Code") == 0)
            for (; !db.DBCur()->atEnd(); db.DBCur()->MoveNext()) codes << db.DBCur()->Field(0);
        db.Class_Terminate();
        return codes.join(',');
    }

    // What a program stopped in the middle of a write leaves: the backup `name`, holding
    // product `code` committed, with the uncommitted rename of that product and a new product
    // HALF written into the file, and the hot journal of that write beside it.
    QString backupLeftMidWrite(const QString& name, const QString& code) {
        const QString clean = makeBackup("clean-" + name, code);
        const QString path = dir.filePath(name);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(clean.toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray write = "BEGIN; UPDATE Master SET Name = 'UNCOMMITTED' WHERE Code = '" +
                                 code.toUtf8() +
                                 "'; INSERT INTO Master (Code, Name) VALUES ('HALF', 'x');";
        EXPECT_EQ(sqlite3_exec(db, write.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_db_cacheflush(db), SQLITE_OK);  // the pages go into the file
        writeFile(path, fileBytes(clean));
        writeFile(path + "-journal", fileBytes(clean + "-journal"));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        EXPECT_TRUE(fileBytes(path).contains("UNCOMMITTED"));
        return path;
    }

    QString liveName(const QString& code) {
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        if (db.DBInit(dbPath) != 0) return "<cannot open>";
        const QString name = scalar(db, "SELECT Name FROM Master WHERE Code = '" + code + "'");
        db.Class_Terminate();
        return name;
    }

    QByteArray liveBytes;
};

// A backup that is no regular file once its links are followed is refused before a byte of it
// is read: a FIFO would block the restore, /dev/zero would fill the disk. So is a journal beside
// a backup that is none.
TEST_F(DbFileReplaceTest, ARestoreReadsOnlyRegularFiles) {
    const QString fifo = dir.filePath("fifo.orv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto link = [&](const QString& name, const QString& to) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::link(to, path));
        return path;
    };
    const QString sound = makeBackup("j.orv", "J");
    link("j.orv-journal", "/dev/zero");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.orv")));
    const struct {
        const char* name;
        QString source;
        QString named;  // what the refusal names
    } cases[] = {
        {"FIFO", fifo, fifo},
        {"link to a FIFO", link("tofifo.orv", fifo), fifo},
        {"link to /dev/zero", link("zero.orv", "/dev/zero"), "/dev/zero"},
        {"folder", dir.filePath("folder.orv"), dir.filePath("folder.orv")},
        {"journal that is a link to /dev/zero", sound, sound + "-journal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineError err = DbFileReplace::replace(c.source, dbPath);
        EXPECT_EQ(err.number, EngineErr::NotAFile) << err.description.toStdString();
        EXPECT_TRUE(err.description.startsWith(u'「' + c.named + u'」'))
            << err.description.toStdString();
        EXPECT_EQ(fileBytes(dbPath), liveBytes);
        EXPECT_EQ(stagingLeft(), QStringList{});
    }
}

// A backup beside the hot journal of a write that never committed is restored in its last
// committed state; the backup and its journal stay as they were, byte for byte.
TEST_F(DbFileReplaceTest, ABackupLeftMidWriteIsRestoredAsLastCommitted) {
    const QString backup = backupLeftMidWrite("hot.orv", "B");
    const QString journal = backup + "-journal";
    const QByteArray backupBytes = fileBytes(backup);
    const QByteArray journalBytes = fileBytes(journal);
    const QString linked = dir.filePath("linked.orv");
    ASSERT_TRUE(QFile::link(backup, linked));
    for (const QString& source : {backup, linked}) {  // a link's journal lies beside its end
        SCOPED_TRACE(source.toStdString());
        writeFile(dbPath, liveBytes);
        const EngineError err = DbFileReplace::replace(source, dbPath);
        EXPECT_EQ(err.number, 0) << err.description.toStdString();
        EXPECT_EQ(liveProducts(), "B");
        EXPECT_EQ(liveName("B"), "n");
        EXPECT_EQ(fileBytes(backup), backupBytes);
        EXPECT_EQ(fileBytes(journal), journalBytes);
        EXPECT_EQ(stagingLeft(), QStringList{});
        EXPECT_FALSE(QFileInfo::exists(dbPath + "-journal"));
    }
}

// What a killed restore left, its private folder with a half copy and that copy's journal, is
// never played into the next restore, and goes with it.
TEST_F(DbFileReplaceTest, AJournalAKilledRestoreLeftIsNotPlayedIntoTheNextOne) {
    const QString hot = backupLeftMidWrite("hot.orv", "B");
    const QString left = DbFileReplace::stagingStem(dbPath) + "Abc123";
    ASSERT_TRUE(QDir().mkdir(left));
    // The next restore's copy must not take these pages back.
    writeFile(left + "/orvsys.mdb", fileBytes(hot));
    writeFile(left + "/orvsys.mdb-journal", fileBytes(hot + "-journal"));
    const QString other = makeBackup("o.orv", "O");
    ASSERT_EQ(DbFileReplace::replace(other, dbPath).number, 0);
    EXPECT_EQ(fileBytes(dbPath), fileBytes(other));
    EXPECT_EQ(stagingLeft(), QStringList{});
    EXPECT_EQ(liveProducts(), "O");
}

TEST_F(DbFileReplaceTest, RestoreSourcesGiveTheirOwnNumberAndRefusalsLeaveTheLiveFile) {
    const QString backup = makeBackup("b.orv", "FROMBACKUP");
    QByteArray damaged = fileBytes(backup);
    ASSERT_GT(damaged.size(), 8192);
    for (int i = 4096; i < 8192; ++i) damaged[i] = static_cast<char>(0xA5 ^ i);  // page 2
    const QByteArray whole = fileBytes(backup);
    const struct {
        const char* name;
        QString source;
        int number;
        const char* products;  // after a successful restore
    } cases[] = {
        {"valid backup", backup, 0, "FROMBACKUP"},
        {"template", ORV_TEMPLATE_DB, 0, ""},
        {"text file", writeFile("t.orv", "name,qty\r\nA,1\r\n"), 3343, nullptr},
        {"empty file", writeFile("e.orv", ""), 3343, nullptr},
        {"foreign schema", alteredTemplate("f.orv", "DROP TABLE HSeihinTB"), 3343, nullptr},
        {"column missing", alteredTemplate("c.orv", "ALTER TABLE UsrTB DROP COLUMN Pwd"), 3343,
         nullptr},
        {"carries a trigger",
         alteredTemplate("trig.orv",
                         "CREATE TRIGGER wipe AFTER INSERT ON InpTB BEGIN DELETE FROM Master; END"),
         3343, nullptr},
        {"carries a view", alteredTemplate("view.orv", "CREATE VIEW v AS SELECT * FROM Master"),
         3343, nullptr},
        {"carries another table", alteredTemplate("tbl.orv", "CREATE TABLE Notes (t TEXT)"), 3343,
         nullptr},
        {"truncated", writeFile("cut.orv", whole.left(whole.size() - 4096)), 62, nullptr},
        {"cut mid-page", writeFile("cut2.orv", whole.left(whole.size() - 100)), 62, nullptr},
        {"damaged", writeFile("d.orv", damaged), 3049, nullptr},
        {"missing", dir.filePath("none.orv"), 53, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dbPath, liveBytes);
        const EngineError err = DbFileReplace::replace(c.source, dbPath);
        EXPECT_EQ(err.number, c.number) << err.description.toStdString();
        EXPECT_EQ(stagingLeft(), QStringList{});
        if (c.number != 0) {
            EXPECT_EQ(fileBytes(dbPath), liveBytes);
        } else {
            EXPECT_EQ(liveProducts(), c.products);
        }
    }
    EXPECT_TRUE(boxes().isEmpty());  // the caller shows the error, not the store
}

// A backup that is not this system's is refused before a byte of it is copied (a full disk would
// otherwise answer first), and the refusal says what differs.
TEST_F(DbFileReplaceTest, AForeignBackupIsNamedBeforeItIsCopied) {
    using Kind = DbSchemaCheck::Fault::Kind;
    const struct {
        const char* name;
        QString source;
        Kind kind;
        QString table;
        QString object;
    } cases[] = {
        {"column missing", alteredTemplate("c.orv", "ALTER TABLE UsrTB DROP COLUMN Pwd"),
         Kind::MissingColumn, "UsrTB", "Pwd"},
        {"extra column", alteredTemplate("x.orv", "ALTER TABLE KokyakuTB ADD COLUMN Memo TEXT"),
         Kind::ExtraColumn, "KokyakuTB", "Memo"},
        {"table missing", alteredTemplate("t.orv", "DROP TABLE HSeihinTB"), Kind::MissingTable,
         "HSeihinTB", ""},
    };
    int copies = 0;
    JournalledCopy::setAfterFileCopied([&] { ++copies; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DbSchemaCheck::Fault foreign;
        const EngineError err = DbFileReplace::replace(c.source, dbPath, nullptr, &foreign);
        EXPECT_EQ(err.number, 3343) << err.description.toStdString();
        EXPECT_EQ(foreign.kind, c.kind);
        EXPECT_EQ(foreign.table, c.table);
        EXPECT_EQ(foreign.name, c.object);
        EXPECT_EQ(fileBytes(dbPath), liveBytes);
        EXPECT_EQ(stagingLeft(), QStringList{});
    }
    EXPECT_EQ(copies, 0);
    // A backup of ours is copied as before.
    EXPECT_EQ(DbFileReplace::replace(makeBackup("b.orv", "B"), dbPath).number, 0);
    JournalledCopy::setAfterFileCopied(nullptr);
    EXPECT_EQ(copies, 1);
}

// What a restore or reset killed midway leaves beside the data file, its private folder with the
// staged copy, goes with the next restore or reset, whether that one succeeds or is refused.
TEST_F(DbFileReplaceTest, TheNextRestoreRemovesTheCopyAKilledOneLeft) {
    EXPECT_EQ(QFileInfo(DbFileReplace::stagingStem(dbPath)).fileName(), ".orvsys.mdb.restore-");
    const struct {
        const char* name;
        QString source;
        int number;
    } cases[] = {
        {"restore", makeBackup("b.orv", "B"), 0},
        {"reset", ORV_TEMPLATE_DB, 0},
        {"refused restore", writeFile("t.orv", "name,qty\r\n"), 3343},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString left = DbFileReplace::stagingStem(dbPath) + "Kill01";
        ASSERT_TRUE(QDir().mkdir(left));
        writeFile(left + "/orvsys.mdb", liveBytes.left(liveBytes.size() / 2));  // cut off
        EXPECT_EQ(DbFileReplace::replace(c.source, dbPath).number, c.number);
        EXPECT_EQ(stagingLeft(), QStringList{});
    }
}

TEST_F(DbFileReplaceTest, DatabaseHeldByAnotherConnectionIsInUseAndUntouched) {
    const QString backup = makeBackup("b.orv", "NEW");
    auto holder = openDb();
    ASSERT_EQ(holder->CurOpen("SELECT Code from Master"), 0);  // a read inside its transaction
    const QByteArray before = fileBytes(dbPath);
    const EngineError err = DbFileReplace::replace(backup, dbPath);
    EXPECT_EQ(err.number, 3196);
    EXPECT_EQ(fileBytes(dbPath), before);
    EXPECT_EQ(stagingLeft(), QStringList{});
    holder->Class_Terminate();
    holder.reset();
    EXPECT_EQ(DbFileReplace::replace(backup, dbPath).number, 0);  // free again: it goes
    EXPECT_EQ(liveProducts(), "NEW");
}

TEST_F(DbFileReplaceTest, RestoredFileKeepsTheLiveFilesPermissions) {
    const QString backup = makeBackup("b.orv", "NEW");
    QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ASSERT_EQ(DbFileReplace::replace(backup, dbPath).number, 0);
    const QFileDevice::Permissions perms = QFile::permissions(dbPath);
    EXPECT_TRUE(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(fileBytes(backup), fileBytes(dbPath));  // the check changed nothing in it
}

TEST_F(DbFileReplaceTest, SaveCopyReplacesAnOlderBackupOnlyWhenTheNewOneIsWhole) {
    const QString target = dir.filePath("bk/data1.orv");
    EXPECT_EQ(DbFileReplace::saveCopy(dbPath, target).number, 76);  // folder missing
    ASSERT_TRUE(QDir().mkpath(dir.filePath("bk")));
    EXPECT_EQ(DbFileReplace::saveCopy(dir.filePath("none.mdb"), target).number, 53);
    EXPECT_FALSE(QFileInfo::exists(target));

    const QByteArray old = "an older backup";
    writeFile("bk/data1.orv", old);
    // A disk that fills up half way: the file-size limit stops the write like a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const EngineError full = DbFileReplace::saveCopy(dbPath, target);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(full.number, 61) << full.description.toStdString();
    EXPECT_EQ(fileBytes(target), old);
    EXPECT_EQ(QDir(dir.filePath("bk")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    EXPECT_EQ(DbFileReplace::saveCopy(dbPath, target).number, 0);
    EXPECT_EQ(fileBytes(target), liveBytes);
    EXPECT_EQ(DbFileReplace::checkDatabase(target).number, 0);
}

TEST(DbFileErrorNumbers, SystemErrorsMapToTheBoxNumbers) {
    const struct {
        int sysErrno;
        bool naming;
        int number;
    } cases[] = {
        {ENOMEM, false, 7},  {ENXIO, false, 52},  {ENOMEDIUM, false, 52}, {ENOENT, false, 53},
        {ENOSPC, false, 61}, {EDQUOT, false, 61}, {EACCES, false, 70},    {EROFS, true, 70},
        {EPERM, false, 70},  {ENOENT, true, 76},  {ENOTDIR, false, 76},   {EISDIR, false, 75},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DbFileReplace::fileErrorNumber(c.sysErrno, c.naming), c.number) << c.sysErrno;
}

// Kills a child at random moments while it restores one backup and then another over the
// live file: whatever the moment, the file left is one of the two databases, whole.
TEST_F(DbFileReplaceTest, KilledDuringARestoreLeavesOldOrNewDataWhole) {
    const QString a = makeBackup("a.orv", "A");
    const QString b = makeBackup("b.orv", "B");
    ASSERT_EQ(DbFileReplace::replace(a, dbPath).number, 0);
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            for (int step = 0;; ++step) {
                const char c = 1;
                if (write(fds[1], &c, 1) != 1) _exit(3);
                if (DbFileReplace::replace(step % 2 ? a : b, dbPath).number != 0) _exit(4);
            }
        }
        close(fds[1]);
        char c;
        const int steps = 1 + static_cast<int>(rng() % 4);
        for (int seen = 0; seen < steps && read(fds[0], &c, 1) == 1;) ++seen;
        usleep(rng() % 20000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;
        EXPECT_EQ(DbFileReplace::checkDatabase(dbPath).number, 0);
        const QString left = liveProducts();
        EXPECT_TRUE(left == "A" || left == "B") << left.toStdString();
    }
}

}  // namespace
