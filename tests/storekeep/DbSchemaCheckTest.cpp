// The check of a data file's schema against the programs' own: what passes, what is refused
// and why, and that the check leaves the file as it was.
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "StoreFixture.h"
#include "storekeep/DbBackup.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/DbSchemaCheck.h"
#include "storekeep/SqliteDb.h"
#include "tests/InterruptedCommit.h"

namespace {

using Kind = DbSchemaCheck::Fault::Kind;

// Builds database files in the test folder, from the template or from schema text alone, to hand
// to DbSchemaCheck::checkFile; every helper names its file through the fixture's `dir`.
class DbSchemaCheckTest : public StoreFixture {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A copy of the template with `statements` run on it.
    QString altered(const QString& name, const QStringList& statements) {
        const QString file = path(name);
        // QFile::copy does not overwrite an existing file, so a file left under the same name is
        // removed first or the copy would fail.
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(ORV_TEMPLATE_DB, file));
        // The copy keeps the template's permissions, so it is made writable here; otherwise the
        // statements below could not change it.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        SqliteDb db;
        EngineError err;
        EXPECT_TRUE(db.open(file, &err)) << err.description.toStdString();
        // A failing statement is reported with its text and the engine's error, and the loop goes
        // on with the next one.
        for (const QString& sql : statements)
            EXPECT_TRUE(db.exec(sql, &err)) << sql.toStdString() << err.description.toStdString();
        return file;
    }

    // A database made from `schema` text alone.
    QString madeFrom(const QString& name, const QString& schema) {
        const QString file = path(name);
        EngineError err;
        // Nothing is removed first, so each case needs its own file name.
        EXPECT_TRUE(SqliteDb::createFromSchema(file, schema, &err))
            << err.description.toStdString();
        return file;
    }

    // The programs' schema with one definition written otherwise.
    QString schemaWith(const QString& from, const QString& to) {
        // Works on a copy of the programs' schema text, and QString::replace changes every
        // occurrence of `from`.
        QString text = DbSchemaCheck::schemaText();
        // If `from` is absent, replace changes nothing and the case would quietly test the
        // unaltered schema; this expectation makes that visible.
        EXPECT_TRUE(text.contains(from)) << from.toStdString();
        return text.replace(from, to);
    }
};

TEST_F(DbSchemaCheckTest, OnlyTheProgramsOwnSchemaPassesAndTheCheckLeavesTheFileAsItWas) {
    auto db = openDb();
    db->SQLData(" INSERT INTO Master ( Code , Name ) VALUES ( 'A','a' ) ");
    db->DBCommite();
    db->Class_Terminate();
    // A backup written by DbBackup::save must pass the same check as the live file it came from.
    ASSERT_EQ(DbBackup::save(dbPath, path("saved.orv")).number, 0);
    // Blanks and letter case in the definitions change nothing.
    const QString reflowed =
        DbSchemaCheck::schemaText()
            .replace(QStringLiteral("\n    "), QStringLiteral(" "))
            .replace(QStringLiteral("CREATE TABLE"), QStringLiteral("create table"))
            .replace(QStringLiteral(" ("), QStringLiteral("("));

    // `number` is the error number of the verdict: 0 when the file passes, 3343 for every refusal
    // listed. For the reflowed schema, "CREATE TABLE Master (\n    Code" becomes "create table
    // Master( Code", so only blanks and case differ. Every " (" is rewritten, not only the one
    // after a table name.
    const struct {
        const char* name;
        QString file;
        Kind kind;
        QString table;
        QString object;
        int number;
    } cases[] = {
        {"template", ORV_TEMPLATE_DB, Kind::None, {}, {}, 0},
        {"live data", dbPath, Kind::None, {}, {}, 0},
        {"saved backup", path("saved.orv"), Kind::None, {}, {}, 0},
        {"other blanks and case", madeFrom("reflowed.mdb", reflowed), Kind::None, {}, {}, 0},
        {"a foreign table only",
         madeFrom("foreign.mdb", "CREATE TABLE Stuff (a, b)"),
         Kind::MissingTable,
         "Master",
         {},
         3343},
        {"a table missing",
         altered("notable.mdb", {"DROP TABLE OutTB"}),
         Kind::MissingTable,
         "OutTB",
         {},
         3343},
        {"a column missing", altered("nocol.mdb", {"ALTER TABLE Master DROP COLUMN Unit"}),
         Kind::MissingColumn, "Master", "Unit", 3343},
        {"an extra column", altered("extracol.mdb", {"ALTER TABLE Master ADD COLUMN Memo TEXT"}),
         Kind::ExtraColumn, "Master", "Memo", 3343},
        {"a column of another type",
         madeFrom("type.mdb", schemaWith("    Stock TEXT,", "    Stock INTEGER,")),
         Kind::ColumnDiffers, "Master", "Stock", 3343},
        {"codes compared with case",
         madeFrom("case.mdb", schemaWith("CREATE TABLE UsrTB (\n    Code TEXT COLLATE NOCASE",
                                         "CREATE TABLE UsrTB (\n    Code TEXT")),
         Kind::ColumnDiffers, "UsrTB", "Code", 3343},
        {"a refusing constraint",
         madeFrom("check.mdb", schemaWith("    Stock TEXT,", "    Stock TEXT CHECK (0),")),
         Kind::TableDiffers,
         "Master",
         {},
         3343},
        {"an index missing", altered("noidx.mdb", {"DROP INDEX InpTB_Code"}), Kind::MissingIndex,
         "InpTB", "InpTB_Code", 3343},
        {"an index on other columns",
         altered("otheridx.mdb",
                 {"DROP INDEX InpTB_Code", "CREATE INDEX InpTB_Code ON InpTB (Name)"}),
         Kind::IndexDiffers, "InpTB", "InpTB_Code", 3343},
        {"a trigger",
         altered("trigger.mdb",
                 {"CREATE TRIGGER wipe AFTER INSERT ON InpTB BEGIN DELETE FROM Master; END"}),
         Kind::ExtraObject, "InpTB", "wipe", 3343},
        {"a view", altered("view.mdb", {"CREATE VIEW Master2 AS SELECT * FROM Master"}),
         Kind::ExtraObject, "Master2", "Master2", 3343},
        {"an extra table", altered("table.mdb", {"CREATE TABLE Notes (t TEXT)"}), Kind::ExtraObject,
         "Notes", "Notes", 3343},
        {"an extra index", altered("index.mdb", {"CREATE INDEX Master_Name ON Master (Name)"}),
         Kind::ExtraObject, "Master", "Master_Name", 3343},
        // What ANALYZE of any SQLite tool leaves: the engine's statistics, in its definitions.
        {"analyzed",
         altered("analyzed.mdb", {manyRowsInto("Master"), "ANALYZE"}),
         Kind::None,
         {},
         {},
         0},
        {"older engines' statistics",
         altered("stats.mdb",
                 {"PRAGMA writable_schema=ON", "CREATE TABLE sqlite_stat2(tbl,idx,sampleno,sample)",
                  "CREATE TABLE sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample)",
                  "CREATE TABLE sqlite_stat4(tbl, idx, neq, nlt, ndlt, sample)"}),
         Kind::None,
         {},
         {},
         0},
        {"a statistics table defined otherwise",
         altered("statx.mdb",
                 {"PRAGMA writable_schema=ON", "CREATE TABLE sqlite_stat1(tbl,idx,stat,extra)"}),
         Kind::ExtraObject, "sqlite_stat1", "sqlite_stat1", 3343},
        {"a trigger under a statistics table's name",
         altered(
             "stattrigger.mdb",
             {"PRAGMA writable_schema=ON",
              "CREATE TRIGGER sqlite_stat4 AFTER INSERT ON InpTB BEGIN DELETE FROM Master; END"}),
         Kind::ExtraObject, "InpTB", "sqlite_stat4", 3343},
        {"another of the engine's tables",
         altered("sequence.mdb", {"CREATE TABLE Notes (n INTEGER PRIMARY KEY AUTOINCREMENT)",
                                  "INSERT INTO Notes DEFAULT VALUES", "DROP TABLE Notes"}),
         Kind::ExtraObject, "sqlite_sequence", "sqlite_sequence", 3343},
    };
    // The bytes and the list of files beside each one are taken before the check, so a check that
    // wrote to the file or left a journal or temporary file beside it would fail the last two
    // expectations.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = fileBytes(c.file);
        const QStringList beside = QDir(QFileInfo(c.file).absolutePath()).entryList(QDir::Files);
        // The Fault carries the kind, the table, the object named in `name`, and the error whose
        // number the caller sees.
        const DbSchemaCheck::Fault f = DbSchemaCheck::checkFile(c.file);
        EXPECT_EQ(f.kind, c.kind) << f.error.description.toStdString();
        EXPECT_EQ(f.table, c.table);
        EXPECT_EQ(f.name, c.object);
        EXPECT_EQ(f.error.number, c.number);
        EXPECT_EQ(fileBytes(c.file), before);
        EXPECT_EQ(QDir(QFileInfo(c.file).absolutePath()).entryList(QDir::Files), beside);
    }
    // The trigger and view files were made by the table above and are checked again. Beyond the
    // kind, the fault also says which sort of extra object was found.
    EXPECT_EQ(DbSchemaCheck::checkFile(path("trigger.mdb")).objectType, "trigger");
    EXPECT_EQ(DbSchemaCheck::checkFile(path("view.mdb")).objectType, "view");
}

// A column defined otherwise is named with what differs: this system's definition and the file's.
TEST_F(DbSchemaCheckTest, AColumnDefinedOtherwiseIsNamedWithWhatDiffers) {
    using Aspect = DbSchemaCheck::Fault::Aspect;
    // `expected` is this system's definition and `found` is the file's. A missing primary key is
    // "1" against "0", and a moved column gives its position in each.
    const struct {
        const char* name;
        QString from;
        QString to;
        QString table;
        QString column;
        Aspect aspect;
        QString expected;
        QString found;
    } cases[] = {
        {"type", "    Stock TEXT,", "    Stock INTEGER,", "Master", "Stock", Aspect::Type, "TEXT",
         "INTEGER"},
        {"no type", "    Stock TEXT,", "    Stock,", "Master", "Stock", Aspect::Type, "TEXT", ""},
        {"collation", "CREATE TABLE UsrTB (\n    Code TEXT COLLATE NOCASE",
         "CREATE TABLE UsrTB (\n    Code TEXT", "UsrTB", "Code", Aspect::Collation, "NOCASE",
         "BINARY"},
        {"not null", "    Stock TEXT,", "    Stock TEXT NOT NULL,", "Master", "Stock",
         Aspect::NotNull, "", "NOT NULL"},
        {"default", "    Stock TEXT,", "    Stock TEXT DEFAULT '0',", "Master", "Stock",
         Aspect::Default, "", "'0'"},
        {"no primary key", "CREATE TABLE Master (\n    Code TEXT COLLATE NOCASE PRIMARY KEY,",
         "CREATE TABLE Master (\n    Code TEXT COLLATE NOCASE,", "Master", "Code", Aspect::Key, "1",
         "0"},
        {"another order", "    Name TEXT,\n    NameKN TEXT,", "    NameKN TEXT,\n    Name TEXT,",
         "Master", "Name", Aspect::Position, "2", "3"},
    };
    // Gives each case its own file, col0.mdb, col1.mdb and so on, since madeFrom does not clear a
    // name already used.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is made from the changed schema inside the call, so each case checks a fresh
        // database.
        const DbSchemaCheck::Fault f = DbSchemaCheck::checkFile(
            madeFrom(QStringLiteral("col%1.mdb").arg(n++), schemaWith(c.from, c.to)));
        EXPECT_EQ(f.kind, Kind::ColumnDiffers) << f.error.description.toStdString();
        EXPECT_EQ(f.table, c.table);
        EXPECT_EQ(f.name, c.column);
        EXPECT_EQ(f.aspect, c.aspect);
        EXPECT_EQ(f.expected, c.expected);
        EXPECT_EQ(f.found, c.found);
        EXPECT_EQ(f.error.number, 3343);
    }
}

// A data file or backup that a SQLite tool analyzed is compacted, restored and checked again as
// any other file of this system.
TEST_F(DbSchemaCheckTest, AnAnalyzedFileIsCompactedRestoredAndStillPasses) {
    // ANALYZE leaves the engine's statistics tables behind, and the rows are then deleted, so the
    // file carries statistics but an empty Master.
    const QString analyzed =
        altered("analyzed.orv", {manyRowsInto("Master"), "ANALYZE", "DELETE FROM Master"});
    // Removed first because QFile::copy will not overwrite the live file.
    ASSERT_TRUE(QFile::remove(dbPath));
    ASSERT_TRUE(QFile::copy(analyzed, dbPath));

    // The analyzed file is opened and written to as live data, showing it is usable before it is
    // checked again.
    auto db = openDb();
    ASSERT_TRUE(db->isOpen());
    db->SQLData(" INSERT INTO Master ( Code , Name ) VALUES ( 'A','a' ) ");
    db->DBCommite();
    db->Class_Terminate();
    EXPECT_EQ(DbSchemaCheck::checkFile(dbPath).kind, Kind::None);

    // Restoring the analyzed file over the live one drops the row 'A' written above, so a count of
    // 0 proves the restored file is the analyzed one.
    ASSERT_EQ(DbFileReplace::replace(analyzed, dbPath).number, 0);
    EXPECT_EQ(DbSchemaCheck::checkFile(dbPath).kind, Kind::None);
    db = openDb();
    EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM Master"), "0");
    // No message box was shown along the way.
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DbSchemaCheckTest, AFileThatIsNoRegularFileIsRefusedWithoutBeingOpened) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    // A link to a device counts as no regular file once it is followed.
    ASSERT_TRUE(QFile::link("/dev/null", path("device")));
    // A link to the live file is followed and passes, so links as such are not refused.
    ASSERT_TRUE(QFile::link(dbPath, path("link")));
    QFile empty(path("empty"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile text(path("text"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Fifteen bytes repeated 100 times give 1500 bytes of text, so the refusal rests on the
    // content and not on an empty file.
    text.write(QByteArray("name,qty\r\nA,1\r\n").repeated(100));
    text.close();
    const struct {
        const char* name;
        Kind kind;
        int number;
    } cases[] = {
        {"fifo", Kind::NotAFile, 3343},      {"folder", Kind::NotAFile, 3343},
        {"device", Kind::NotAFile, 3343},    {"link", Kind::None, 0},
        {"empty", Kind::NotADatabase, 3343}, {"text", Kind::NotADatabase, 3343},
        {"none", Kind::Unreadable, 3024},
    };
    // "none" is never created, so it is the unreadable case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DbSchemaCheck::Fault f = DbSchemaCheck::checkFile(path(c.name));
        EXPECT_EQ(f.kind, c.kind) << f.error.description.toStdString();
        EXPECT_EQ(f.error.number, c.number);
    }
    // The check of an empty file leaves it at zero bytes and does not turn it into a database.
    EXPECT_EQ(fileBytes(path("empty")), QByteArray());
}

// A program killed in the middle of a commit leaves its journal. The check rolls it back on a
// private copy only: the file and its journal stay as they are, byte for byte, whatever the
// verdict, and nothing is left beside them. The open of a file that passes rolls it back.
TEST_F(DbSchemaCheckTest, AFileWithAnInterruptedCommitIsCheckedWithoutWritingToIt) {
    // A file of this system but for one trigger, whose interrupted commit must still not be rolled
    // back into it.
    const QString foreign = altered(
        "foreign.mdb", {"CREATE TRIGGER wipe AFTER INSERT ON InpTB BEGIN DELETE FROM Master; END"});
    // A schema of another program, whose table the interrupted insert fills.
    const QString other = madeFrom("other.mdb", "CREATE TABLE Stuff (Code, Name)");
    const struct {
        const char* name;
        QString file;
        QByteArray sql;
        Kind kind;
    } cases[] = {
        {"this system's", dbPath, manyRowsInto("Master"), Kind::None},
        {"with a trigger", foreign, manyRowsInto("Master"), Kind::ExtraObject},
        {"another program's", other, manyRowsInto("Stuff"), Kind::MissingTable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the file with the journal of a commit that never finished, then snapshots the
        // file and the journal.
        ASSERT_TRUE(leaveInterruptedCommit(c.file, c.sql.constData()));
        const QByteArray file = fileBytes(c.file);
        const QByteArray journal = fileBytes(c.file + "-journal");
        const QDir folder(QFileInfo(c.file).absolutePath());
        // Hidden entries are included so that a journal or temporary file the check left would
        // show up.
        const QStringList beside = folder.entryList(QDir::AllEntries | QDir::Hidden);

        const DbSchemaCheck::Fault f = DbSchemaCheck::checkFile(c.file);
        EXPECT_EQ(f.kind, c.kind) << f.error.description.toStdString();
        EXPECT_EQ(fileBytes(c.file), file);
        EXPECT_EQ(fileBytes(c.file + "-journal"), journal);
        EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden), beside);
    }

    // Opening the live file, which passed, rolls back its interrupted commit: the journal is gone
    // and none of the rows inserted by that commit remain in Master.
    auto db = openDb();
    EXPECT_FALSE(QFileInfo::exists(dbPath + "-journal"));
    EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM Master"), "0");
}

}  // namespace
