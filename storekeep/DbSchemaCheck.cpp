#include "storekeep/DbSchemaCheck.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QHash>
#include <QList>
#include <QStringList>
#include <cerrno>
#include <cstring>

#include "platform/FilePlace.h"
#include "platform/OtherProgramWait.h"
#include "storekeep/BusyPause.h"
#include "storekeep/JournalledCopy.h"
#include "storekeep/SideFileGuard.h"
#include "storekeep/SizeLimitWatch.h"
#include "storekeep/SqliteDb.h"

namespace {

const char kSchema[] =
#include "schema.inc"
    ;

// As long as an open's own reads wait for another connection's lock.
constexpr int kReadWaitMs = 2000;

using Fault = DbSchemaCheck::Fault;
using Kind = DbSchemaCheck::Fault::Kind;

// One entry of a database's schema table.
struct Object {
    QString type;
    QString name;
    QString table;
    QString sql;  // blanks and case folded; empty for the engine's own indexes
};

// A definition as written, without the blanks and letter case that do not change it.
QString folded(const QString& sql) {
    QString s = sql.simplified().toLower();
    for (const char* tight : {"(", ")", ","}) {
        s.replace(QLatin1Char(' ') + QLatin1String(tight), QLatin1String(tight));
        s.replace(QLatin1String(tight) + QLatin1Char(' '), QLatin1String(tight));
    }
    return s;
}

QString columnText(sqlite3_stmt* stmt, int i) {
    const unsigned char* text = sqlite3_column_text(stmt, i);
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// Every row of the schema table in the order it was made; the engine's error code on failure.
int readObjects(sqlite3* db, QList<Object>* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc =
        sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid",
                           -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out->append(Object{columnText(stmt, 0), columnText(stmt, 1), columnText(stmt, 2),
                               folded(columnText(stmt, 3))});
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// One column of a table as the engine reads its definition.
struct Column {
    QString name;
    QString type;
    QString collation;
    bool notNull = false;
    QString defaultValue;
    int key = 0;  // its place in the primary key, 0 for none
};

QString collationOf(sqlite3* db, const QString& table, const QString& column) {
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(db, "main", table.toUtf8().constData(),
                                      column.toUtf8().constData(), nullptr, &collation, nullptr,
                                      nullptr, nullptr) != SQLITE_OK ||
        !collation)
        return QString();
    return QString::fromUtf8(collation).toUpper();
}

QList<Column> columnsOf(sqlite3* db, const QString& table) {
    QList<Column> columns;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name, type, \"notnull\", dflt_value, pk "
                           "FROM pragma_table_info(?1)",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(stmt, 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            columns.append(Column{columnText(stmt, 0), columnText(stmt, 1).toUpper(), QString(),
                                  sqlite3_column_int(stmt, 2) != 0, columnText(stmt, 3),
                                  sqlite3_column_int(stmt, 4)});
    }
    sqlite3_finalize(stmt);
    for (Column& c : columns) c.collation = collationOf(db, table, c.name);
    return columns;
}

// The programs' schema, made once in memory from the compiled text.
struct Reference {
    QList<Object> objects;
    QHash<QString, QList<Column>> columns;  // by table name, lower case
};

const Reference& reference() {
    static const Reference ref = [] {
        Reference r;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
            readObjects(db, &r.objects) == SQLITE_OK) {
            for (const Object& o : r.objects)
                if (o.type == QLatin1String("table"))
                    r.columns[o.name.toLower()] = columnsOf(db, o.name);
        }
        sqlite3_close_v2(db);
        // A schema that does not build is the build's own fault: nothing would ever pass.
        Q_ASSERT(!r.objects.isEmpty());
        return r;
    }();
    return ref;
}

const Object* find(const QList<Object>& objects, const QString& name) {
    for (const Object& o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

Fault fault(Kind kind, const QString& table, const QString& name, int number, const QString& text) {
    Fault f;
    f.kind = kind;
    f.table = table;
    f.name = name;
    f.error = EngineError{number, text};
    return f;
}

int indexOf(const QList<Column>& columns, const QString& name) {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

Fault columnFault(const QString& table, const Column& ours, Fault::Aspect aspect,
                  const QString& expected, const QString& found) {
    Fault f = fault(Kind::ColumnDiffers, table, ours.name, EngineErr::NotADatabase,
                    QStringLiteral("The column '%1.%2' is not defined as this system defines it: "
                                   "'%3' where this system has '%4'.")
                        .arg(table, ours.name, found, expected));
    f.aspect = aspect;
    f.expected = expected;
    f.found = found;
    return f;
}

QString notNullText(bool notNull) { return notNull ? QStringLiteral("NOT NULL") : QString(); }

// How one column of ours is defined otherwise in the file; an unset fault when it is not.
Fault columnDiffers(const QString& table, const Column& ours, const Column& theirs) {
    using Aspect = Fault::Aspect;
    if (ours.type != theirs.type)
        return columnFault(table, ours, Aspect::Type, ours.type, theirs.type);
    if (ours.collation != theirs.collation)
        return columnFault(table, ours, Aspect::Collation, ours.collation, theirs.collation);
    if (ours.notNull != theirs.notNull)
        return columnFault(table, ours, Aspect::NotNull, notNullText(ours.notNull),
                           notNullText(theirs.notNull));
    if (ours.defaultValue != theirs.defaultValue)
        return columnFault(table, ours, Aspect::Default, ours.defaultValue, theirs.defaultValue);
    if (ours.key != theirs.key)
        return columnFault(table, ours, Aspect::Key, QString::number(ours.key),
                           QString::number(theirs.key));
    return {};
}

// How a table of ours differs in `db`: a column missing or extra, a column defined otherwise,
// the columns in another order, or else a constraint of the table itself.
Fault tableFault(sqlite3* db, const Object& ours) {
    const QList<Column> have = columnsOf(db, ours.name);
    const QList<Column> want = reference().columns.value(ours.name.toLower());
    for (const Column& column : want)
        if (indexOf(have, column.name) < 0)
            return fault(
                Kind::MissingColumn, ours.name, column.name, EngineErr::NotADatabase,
                QStringLiteral("The column '%1.%2' is missing.").arg(ours.name, column.name));
    for (const Column& column : have)
        if (indexOf(want, column.name) < 0)
            return fault(Kind::ExtraColumn, ours.name, column.name, EngineErr::NotADatabase,
                         QStringLiteral("The table '%1' has the column '%2', which is not this "
                                        "system's.")
                             .arg(ours.name, column.name));
    for (int i = 0; i < want.size(); ++i) {
        const Fault f = columnDiffers(ours.name, want[i], have[indexOf(have, want[i].name)]);
        if (f.isSet()) return f;
    }
    for (int i = 0; i < want.size(); ++i)
        if (indexOf(have, want[i].name) != i)
            return columnFault(ours.name, want[i], Fault::Aspect::Position, QString::number(i + 1),
                               QString::number(indexOf(have, want[i].name) + 1));
    return fault(
        Kind::TableDiffers, ours.name, QString(), EngineErr::NotADatabase,
        QStringLiteral("The table '%1' is not defined as this system defines it.").arg(ours.name));
}

Fault missing(const Object& ours) {
    if (ours.type == QLatin1String("table"))
        return fault(Kind::MissingTable, ours.name, QString(), EngineErr::NotADatabase,
                     QStringLiteral("The table '%1' is missing.").arg(ours.name));
    return fault(Kind::MissingIndex, ours.table, ours.name, EngineErr::NotADatabase,
                 QStringLiteral("The index '%1' is missing.").arg(ours.name));
}

Fault differs(sqlite3* db, const Object& ours) {
    if (ours.type == QLatin1String("table")) return tableFault(db, ours);
    return fault(
        Kind::IndexDiffers, ours.table, ours.name, EngineErr::NotADatabase,
        QStringLiteral("The index '%1' is not defined as this system defines it.").arg(ours.name));
}

Fault extra(const Object& theirs) {
    Fault f = fault(Kind::ExtraObject, theirs.table, theirs.name, EngineErr::NotADatabase,
                    QStringLiteral("The database holds the %1 '%2', which is not this system's.")
                        .arg(theirs.type, theirs.name));
    f.objectType = theirs.type;
    return f;
}

Fault unreadable(const EngineError& err) {
    Fault f;
    const bool notADatabase =
        err.number == EngineErr::NotADatabase || err.number == EngineErr::Corrupt;
    f.kind = notADatabase ? Kind::NotADatabase : Kind::Unreadable;
    f.error = err;
    return f;
}

// The statistics tables the engine's ANALYZE writes (stat2 and stat3 by older engines), as it
// defines them: they hold no code and change no row, only how the engine plans its reads.
bool isEngineStatistics(const Object& o) {
    static const QHash<QString, QString> definitions = {
        {QStringLiteral("sqlite_stat1"), QStringLiteral("create table sqlite_stat1(tbl,idx,stat)")},
        {QStringLiteral("sqlite_stat2"),
         QStringLiteral("create table sqlite_stat2(tbl,idx,sampleno,sample)")},
        {QStringLiteral("sqlite_stat3"),
         QStringLiteral("create table sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample)")},
        {QStringLiteral("sqlite_stat4"),
         QStringLiteral("create table sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)")},
    };
    const QString name = o.name.toLower();
    return o.type == QLatin1String("table") && o.table.toLower() == name && !o.sql.isEmpty() &&
           definitions.value(name) == o.sql;
}

Fault compareObjects(sqlite3* db, const QList<Object>& theirs) {
    for (const Object& ours : reference().objects) {
        const Object* same = find(theirs, ours.name);
        if (!same) return missing(ours);
        if (same->type != ours.type || same->sql != ours.sql ||
            same->table.compare(ours.table, Qt::CaseInsensitive) != 0)
            return differs(db, ours);
    }
    for (const Object& other : theirs)
        if (!find(reference().objects, other.name) && !isEngineStatistics(other))
            return extra(other);
    return {};
}

// Opens `path` with `flags` and compares its schema; the engine's code when it cannot read it.
int compareFile(const QString& path, int flags, Fault* out) {
    SizeLimitWatch::clear();
    SideFileGuard::install();
    SideFileGuard::clear();
    sqlite3* db = nullptr;
    BusyPause wait;
    const OtherProgramWait::Scope waiting(kReadWaitMs);
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        wait.install(db, kReadWaitMs);
        QList<Object> theirs;
        rc = readObjects(db, &theirs);
        if (rc == SQLITE_OK) *out = compareObjects(db, theirs);
    }
    if (rc != SQLITE_OK) *out = unreadable(SqliteDb::errorFor(db, rc));
    sqlite3_close_v2(db);
    return rc;
}

// The rollback would write into the file: it is made on a private copy of the file and its
// journal, so a file that is refused keeps every byte. One that passes is rolled back by the
// open that follows, as always.
Fault checkCopy(const QString& path) {
    JournalledCopy copy;
    const EngineError err = copy.make(path);
    if (err.isSet()) return unreadable(err);
    Fault f;
    compareFile(copy.path(), SQLITE_OPEN_READWRITE, &f);
    return f;
}

}  // namespace

DbSchemaCheck::Fault DbSchemaCheck::lookAt(const QString& path) {
    struct stat st {};
    const FilePlace::Kind kind = FilePlace::kindOf(path, &st);
    if (kind == FilePlace::Kind::NoAccess) {
        const int number = errno == ENOENT || errno == ENOTDIR ? EngineErr::CannotFindFile
                                                               : EngineErr::PathFileAccess;
        return unreadable(
            EngineError{number, QStringLiteral("Could not find file '%1': %2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)))});
    }
    if (kind == FilePlace::Kind::Refused) {
        Fault f = unreadable(EngineError{EngineErr::NotAFile, FilePlace::refusedLink(path)});
        f.kind = Kind::NotAFile;
        return f;
    }
    if (kind == FilePlace::Kind::NotRegular) {
        Fault f = unreadable(
            EngineError{EngineErr::NotADatabase,
                        QStringLiteral("'%1' is not a regular file (a pipe, a device or a folder).")
                            .arg(path)});
        f.kind = Kind::NotAFile;
        return f;
    }
    if (st.st_size == 0)  // the engine would take it for an empty database
        return unreadable(
            EngineError{EngineErr::NotADatabase,
                        QStringLiteral("Unrecognized database format '%1'.").arg(path)});
    return {};
}

QString DbSchemaCheck::schemaText() { return QString::fromUtf8(kSchema); }

DbSchemaCheck::Fault DbSchemaCheck::compare(sqlite3* db) {
    SizeLimitWatch::clear();
    QList<Object> theirs;
    const int rc = readObjects(db, &theirs);
    if (rc != SQLITE_OK) return unreadable(SqliteDb::errorFor(db, rc));
    return compareObjects(db, theirs);
}

DbSchemaCheck::Fault DbSchemaCheck::checkAsIs(const QString& path) {
    Fault f = lookAt(path);
    if (f.isSet()) return f;
    // A journal to roll back first makes the read-only open fail: Unreadable.
    compareFile(path, SQLITE_OPEN_READONLY, &f);
    return f;
}

bool DbSchemaCheck::isSchemaFault(const Fault& f) {
    switch (f.kind) {
        case Kind::None:
        case Kind::NotAFile:
        case Kind::NotADatabase:
        case Kind::Unreadable:
            return false;
        default:
            return true;
    }
}

DbSchemaCheck::Fault DbSchemaCheck::checkFile(const QString& path) {
    Fault f = lookAt(path);
    if (f.isSet()) return f;
    const int rc = compareFile(path, SQLITE_OPEN_READONLY, &f);
    // A commit cut short left its journal: the engine rolls it back before anything is read,
    // which a read-only open may not do.
    if (rc == SQLITE_READONLY_ROLLBACK) f = checkCopy(path);
    return f;
}
