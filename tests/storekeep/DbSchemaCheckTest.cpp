// The check of a data file's schema against the programs' own: what passes, what is refused
// and why, and that the check leaves the file as it was.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "StoreFixture.h"
#include "storekeep/DbBackup.h"
#include "storekeep/DbSchemaCheck.h"
#include "storekeep/SqliteDb.h"

namespace {

using Kind = DbSchemaCheck::Fault::Kind;

class DbSchemaCheckTest : public StoreFixture {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A copy of the template with `statements` run on it.
    QString altered(const QString& name, const QStringList& statements) {
        const QString file = path(name);
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(ORV_TEMPLATE_DB, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        SqliteDb db;
        EngineError err;
        EXPECT_TRUE(db.open(file, &err)) << err.description.toStdString();
        for (const QString& sql : statements)
            EXPECT_TRUE(db.exec(sql, &err)) << sql.toStdString() << err.description.toStdString();
        return file;
    }

    // A database made from `schema` text alone.
    QString madeFrom(const QString& name, const QString& schema) {
        const QString file = path(name);
        EngineError err;
        EXPECT_TRUE(SqliteDb::createFromSchema(file, schema, &err))
            << err.description.toStdString();
        return file;
    }

    // The programs' schema with one definition written otherwise.
    QString schemaWith(const QString& from, const QString& to) {
        QString text = DbSchemaCheck::schemaText();
        EXPECT_TRUE(text.contains(from)) << from.toStdString();
        return text.replace(from, to);
    }
};

TEST_F(DbSchemaCheckTest, OnlyTheProgramsOwnSchemaPassesAndTheCheckLeavesTheFileAsItWas) {
    auto db = openDb();
    db->SQLData(" INSERT INTO Master ( Code , Name ) VALUES ( 'A','a' ) ");
    db->DBCommite();
    db->Class_Terminate();
    ASSERT_EQ(DbBackup::save(dbPath, path("saved.orv")).number, 0);
    // Blanks and letter case in the definitions change nothing.
    const QString reflowed =
        DbSchemaCheck::schemaText()
            .replace(QStringLiteral("\n    "), QStringLiteral(" "))
            .replace(QStringLiteral("CREATE TABLE"), QStringLiteral("create table"))
            .replace(QStringLiteral(" ("), QStringLiteral("("));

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
         3078},
        {"a table missing",
         altered("notable.mdb", {"DROP TABLE OutTB"}),
         Kind::MissingTable,
         "OutTB",
         {},
         3078},
        {"a column missing", altered("nocol.mdb", {"ALTER TABLE Master DROP COLUMN Unit"}),
         Kind::MissingColumn, "Master", "Unit", 3061},
        {"a column of another type",
         madeFrom("type.mdb", schemaWith("    Stock TEXT,", "    Stock INTEGER,")),
         Kind::TableDiffers,
         "Master",
         {},
         3343},
        {"codes compared with case",
         madeFrom("case.mdb", schemaWith("CREATE TABLE UsrTB (\n    Code TEXT COLLATE NOCASE",
                                         "CREATE TABLE UsrTB (\n    Code TEXT")),
         Kind::TableDiffers,
         "UsrTB",
         {},
         3343},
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = fileBytes(c.file);
        const QStringList beside = QDir(QFileInfo(c.file).absolutePath()).entryList(QDir::Files);
        const DbSchemaCheck::Fault f = DbSchemaCheck::checkFile(c.file);
        EXPECT_EQ(f.kind, c.kind) << f.error.description.toStdString();
        EXPECT_EQ(f.table, c.table);
        EXPECT_EQ(f.name, c.object);
        EXPECT_EQ(f.error.number, c.number);
        EXPECT_EQ(fileBytes(c.file), before);
        EXPECT_EQ(QDir(QFileInfo(c.file).absolutePath()).entryList(QDir::Files), beside);
    }
    EXPECT_EQ(DbSchemaCheck::checkFile(path("trigger.mdb")).objectType, "trigger");
    EXPECT_EQ(DbSchemaCheck::checkFile(path("view.mdb")).objectType, "view");
}

TEST_F(DbSchemaCheckTest, AFileThatIsNoRegularFileIsRefusedWithoutBeingOpened) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    ASSERT_TRUE(QFile::link("/dev/null", path("device")));
    ASSERT_TRUE(QFile::link(dbPath, path("link")));
    QFile empty(path("empty"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile text(path("text"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DbSchemaCheck::Fault f = DbSchemaCheck::checkFile(path(c.name));
        EXPECT_EQ(f.kind, c.kind) << f.error.description.toStdString();
        EXPECT_EQ(f.error.number, c.number);
    }
    EXPECT_EQ(fileBytes(path("empty")), QByteArray());
}

// A program killed in the middle of a commit leaves its journal: the check passes the file,
// after the engine has rolled the commit back as any open would.
TEST_F(DbSchemaCheckTest, AFileWithAnInterruptedCommitIsCheckedAfterItsRollback) {
    const pid_t child = ::fork();
    if (child == 0) {
        SqliteDb db;
        EngineError err;
        bool ok =
            db.open(dbPath, &err) && db.exec("PRAGMA cache_size=1", &err) && db.exec("BEGIN", &err);
        for (int i = 0; ok && i < 300; ++i)
            ok = db.exec(QStringLiteral("INSERT INTO Master (Code, Name) VALUES ('C%1', '%2')")
                             .arg(i)
                             .arg(QString(200, u'x')),
                         &err);
        ::_exit(ok ? 0 : 1);  // no commit, no rollback
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFileInfo::exists(dbPath + "-journal"));

    const DbSchemaCheck::Fault f = DbSchemaCheck::checkFile(dbPath);
    EXPECT_EQ(f.kind, Kind::None) << f.error.description.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dbPath + "-journal"));
    auto db = openDb();
    ASSERT_EQ(db->CurOpen("SELECT COUNT(*) FROM Master"), 0);
    EXPECT_EQ(db->DBCur()->Field(0), "0");
}

}  // namespace
