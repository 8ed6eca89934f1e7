// Files the engine opens beside a database (its journal, write-ahead log and shared memory):
// a FIFO, a folder or a link planted under one of those names is refused at once by name, at
// every open the engine makes, and no operation waits in an open.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <functional>

#include "../InterruptedCommit.h"
#include "HistoryTestSupport.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/HistoryTransfer.h"
#include "storekeep/SideFileGuard.h"
#include "storekeep/WriteTurn.h"

namespace {

// How long an operation may take before it counts as waiting for good: far more than any of
// them needs, even on a busy machine under the sanitizers.
constexpr int kDeadlineMs = 30000;

struct Result {
    bool returned = false;
    int number = 0;
    QString text;
};

// Runs `op` in a child process and waits for its answer until the deadline: an open that
// waits for good is killed there and fails the test, instead of holding the whole run.
Result runWatched(const std::function<EngineError()>& op) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::alarm(kDeadlineMs / 1000 + 5);
        const EngineError err = op();
        const QByteArray out = QByteArray::number(err.number) + '\n' + err.description.toUtf8();
        qint64 sent = 0;
        while (sent < out.size()) {
            const ssize_t n = ::write(fds[1], out.constData() + sent, size_t(out.size() - sent));
            if (n <= 0) break;
            sent += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray got;
    bool ended = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, kDeadlineMs) <= 0) break;
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        got.append(buf, n);
    }
    ::close(fds[0]);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    Result r;
    const qsizetype nl = got.indexOf('\n');
    r.returned = ended && WIFEXITED(status) && nl > 0;
    if (r.returned) {
        r.number = got.left(nl).toInt();
        r.text = QString::fromUtf8(got.mid(nl + 1));
    }
    return r;
}

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<none>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

enum class Planted { Fifo, Folder, LinkToFile, DanglingLink };

struct Kind {
    Planted planted;
    const char* name;
    const char* word;  // what the refusal calls it
};

const Kind kKinds[] = {
    {Planted::Fifo, "FIFO", "名前付きパイプ"},
    {Planted::Folder, "folder", "フォルダ"},
    {Planted::LinkToFile, "link to a regular file", "リンク"},
    {Planted::DanglingLink, "dangling link", "リンク"},
};

const char* const kSides[] = {"-journal", "-wal", "-shm"};

}  // namespace

class SideFileGuardTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        if (HasFatalFailure()) return;
        history = dir.filePath("RRK20240101-20240131.mdb");
        backup = dir.filePath("backup.orv");
        templ = orvPath + "/DB/orvorg.mdb";
        elsewhere = dir.filePath("elsewhere");
        for (const QString& copy : {history, backup, templ})
            ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, copy));
        {
            auto db = openDb();
            HistoryRows::receipt(*db, "20240105090000", "A", "20240105", "0000003");
            db->DBCommite();
        }
        QFile other(elsewhere);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(QByteArray(4096, 'x'));
    }

    void plant(const QString& path, Planted what) {
        const QByteArray name = QFile::encodeName(path);
        switch (what) {
            case Planted::Fifo:
                ASSERT_EQ(::mkfifo(name.constData(), 0666), 0);
                break;
            case Planted::Folder:
                ASSERT_TRUE(QDir().mkdir(path));
                break;
            case Planted::LinkToFile:
                ASSERT_TRUE(QFile::link(elsewhere, path));
                break;
            case Planted::DanglingLink:
                ASSERT_TRUE(QFile::link(dir.filePath("nothing-here"), path));
                break;
        }
    }

    static void unplant(const QString& path) {
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir().rmdir(path);
        else
            QFile::remove(path);
    }

    // The live data file opened as a program's start opens it.
    EngineError openLive() const {
        DBCtl db;
        db.setDBErrorMsgFlg(false);
        if (db.DBInit() == 0) return {};
        const bool named = db.openFault() == DBCtl::OpenFault::NotAFile;
        return EngineError{db.DBErrorNo().toInt(),
                           named ? db.DBErrorText() : QStringLiteral("<not NotAFile>")};
    }

    // A history file's rows read into the live tables, as the history load does.
    EngineError loadHistory() const {
        DBCtl live;
        live.setDBErrorMsgFlg(false);
        if (live.DBInit() != 0) return EngineError{-1, QStringLiteral("live did not open")};
        HistoryTransfer t(live);
        if (!t.open(history) || t.copyBack(HistoryTransfer::Table::Inp) < 0) return t.error();
        t.close();
        live.DBRollback();
        return {};
    }

    // A history file started from the template, as the history save does.
    EngineError startFromTemplate() const {
        DBCtl live;
        live.setDBErrorMsgFlg(false);
        if (live.DBInit() != 0) return EngineError{-1, QStringLiteral("live did not open")};
        HistoryTransfer t(live);
        if (!t.create(templ)) return t.error();
        return {};
    }

    EngineError restore() const { return DbFileReplace::replace(backup, dbPath); }

    struct Operation {
        const char* name;
        QString besideOf;  // the database file the planted name lies beside
        std::function<EngineError()> run;
        bool opensLive = false;  // besides the one it lies beside
    };

    QList<Operation> operations() const {
        return {
            {"start-up open of the live data file", dbPath, [this] { return openLive(); }},
            {"history load", history, [this] { return loadHistory(); }, true},
            {"restore of a backup", backup, [this] { return restore(); }},
            {"history file from the template", templ, [this] { return startFromTemplate(); }, true},
        };
    }

    QString history, backup, templ, elsewhere;
};

TEST_F(SideFileGuardTest, AnythingButARegularFileBesideADatabaseIsRefusedByNameAtOnce) {
    for (const Operation& op : operations()) {
        for (const char* side : kSides) {
            for (const Kind& kind : kKinds) {
                const QString planted = op.besideOf + side;
                SCOPED_TRACE(std::string(op.name) + ", " + side + " as a " + kind.name);
                plant(planted, kind.planted);
                const QByteArray liveBefore = digest(dbPath);
                const QByteArray besideBefore = digest(op.besideOf);
                const Result r = runWatched(op.run);
                unplant(planted);
                EXPECT_TRUE(r.returned) << "waited past the deadline";
                if (!r.returned) continue;
                EXPECT_EQ(r.number, EngineErr::NotAFile) << r.text.toStdString();
                EXPECT_TRUE(r.text.contains(u'「' + planted + u'」')) << r.text.toStdString();
                EXPECT_TRUE(r.text.contains(QString::fromUtf8(kind.word))) << r.text.toStdString();
                // A history operation opens, and so compacts, the live file as a start does.
                if (!op.opensLive) {
                    EXPECT_EQ(digest(dbPath), liveBefore);
                }
                EXPECT_EQ(digest(op.besideOf), besideBefore);
                EXPECT_EQ(QFileInfo(elsewhere).size(), 4096);
            }
        }
    }
}

// The journal is opened again at each transaction's first write, and the engine looks for a
// journal or a log at each read: what is planted once the data file is open holds no scan and
// is named, even a link that leads nowhere.
TEST_F(SideFileGuardTest, WhatIsPlantedOnceTheFileIsOpenStopsTheNextScanByName) {
    enum class Work { Write, Read, Turn };
    const struct {
        const char* side;
        Kind kind;
        Work work;
    } cases[] = {
        {"-journal", kKinds[0], Work::Write},  // FIFO, a scan's insert and commit
        {"-journal", kKinds[3], Work::Write},  // dangling link
        {"-journal", kKinds[0], Work::Read},   // FIFO, a read
        {"-wal", kKinds[3], Work::Read},       // dangling link, a read
        {"-journal", kKinds[0], Work::Turn},   // FIFO, the write turn a scan takes first
        {"-wal", kKinds[1], Work::Turn},       // folder
    };
    for (const auto& c : cases) {
        const QString planted = dbPath + c.side;
        SCOPED_TRACE(std::string(c.side) + " as a " + c.kind.name + ", work " +
                     std::to_string(int(c.work)));
        const Result r = runWatched([&]() -> EngineError {
            DBCtl db;
            db.setDBErrorMsgFlg(false);
            if (db.DBInit() != 0) return EngineError{-1, QStringLiteral("did not open")};
            plant(planted, c.kind.planted);
            const QByteArray before = digest(dbPath);
            if (c.work == Work::Turn) {
                // Told by name, not as a lock another program holds.
                const EngineError turn = WriteTurn::take(db);
                if (digest(dbPath) != before) return EngineError{-1, QStringLiteral("changed")};
                return turn;
            }
            if (c.work == Work::Write) {
                db.SQLData(
                    QStringLiteral("INSERT INTO OutTB (Code, SyuSuu, SyuDate, InpDate, UpdDate) "
                                   "VALUES ('A', '0000001', '20240106', '20240106100000', "
                                   "'20240106100000')"));
                if (db.Status() == 0) {
                    try {
                        db.DBCommite();
                    } catch (const OrvError&) {
                    }
                }
            } else if (db.CurOpen(QStringLiteral("SELECT Code FROM InpTB")) == 0) {
                db.CurClose();
                return {};
            }
            if (digest(dbPath) != before) return EngineError{-1, QStringLiteral("file changed")};
            return EngineError{db.DBErrorNo().toInt(), db.DBErrorText()};
        });
        unplant(planted);
        EXPECT_TRUE(r.returned) << "waited past the deadline";
        if (!r.returned) continue;
        EXPECT_EQ(r.number, EngineErr::NotAFile) << r.text.toStdString();
        EXPECT_TRUE(r.text.contains(u'「' + planted + u'」')) << r.text.toStdString();
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(c.kind.word))) << r.text.toStdString();
    }
    auto db = openDb();
    EXPECT_EQ(HistoryRows::dump(*db, "SELECT Code FROM OutTB"), QStringList{});
}

// What the look before an open let through can be swapped before the engine opens it: the
// engine's own open of a FIFO returns at once, refused by name; a regular file opens as ever.
TEST_F(SideFileGuardTest, TheEnginesOwnOpenNeverWaitsForAFifoSwappedIn) {
    const QString fifo = dbPath + "-journal";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const Result r = runWatched([&]() -> EngineError {
        SideFileGuard::install();
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        const auto open =
            reinterpret_cast<int (*)(const char*, int, int)>(unix->xGetSystemCall(unix, "open"));
        const int file = open(QFile::encodeName(dbPath).constData(), O_RDWR | O_NOFOLLOW, 0);
        const bool waits = file >= 0 && (::fcntl(file, F_GETFL) & O_NONBLOCK);
        if (file < 0 || waits) return EngineError{-1, QStringLiteral("data file not opened")};
        ::close(file);
        for (const int flags : {O_RDONLY, O_RDWR | O_CREAT}) {
            SideFileGuard::clear();
            if (open(QFile::encodeName(fifo).constData(), flags | O_NOFOLLOW, 0644) >= 0)
                return EngineError{-1, QStringLiteral("FIFO opened")};
        }
        return SideFileGuard::take();
    });
    ASSERT_TRUE(r.returned) << "the open waited past the deadline";
    EXPECT_EQ(r.number, EngineErr::NotAFile) << r.text.toStdString();
    EXPECT_TRUE(
        r.text.startsWith(u'「' + fifo + "」 は 通常の ファイル では ありません（名前付きパイプ）"))
        << r.text.toStdString();
}

// A hot journal a killed commit left, and a file in write-ahead-log mode with its log and
// shared memory, are regular files: every operation takes them as before.
TEST_F(SideFileGuardTest, SoundCompanionsStillOpen) {
    const auto hotJournal = [](const QString& path) {
        ASSERT_TRUE(leaveInterruptedCommit(path, manyRowsInto("Master")));
    };
    const auto walMode = [](const QString& path) {
        // A program left the file in this mode, its log not yet folded in.
        const pid_t child = ::fork();
        if (child == 0) {
            sqlite3* db = nullptr;
            const bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
                            sqlite3_exec(db,
                                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                                         "INSERT INTO Master (Code, Name) VALUES ('W', 'w')",
                                         nullptr, nullptr, nullptr) == SQLITE_OK;
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(QFileInfo::exists(path + "-wal"));
        ASSERT_TRUE(QFileInfo::exists(path + "-shm"));
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        bool readOnlyToo;  // a read-only open cannot roll a journal back
    } states[] = {
        {"no companion", [](const QString&) {}, true},
        {"hot journal", hotJournal, false},
        {"write-ahead log", walMode, true},
    };
    const QStringList files = {dbPath, history, backup, templ};
    QHash<QString, QByteArray> pristine;
    for (const QString& f : files) {
        QFile in(f);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        pristine[f] = in.readAll();
    }
    for (const auto& state : states) {
        for (const Operation& op : operations()) {
            if (op.opensLive && !state.readOnlyToo) continue;
            SCOPED_TRACE(std::string(op.name) + " with " + state.name);
            for (const QString& f : files) {
                for (const char* side : kSides) QFile::remove(f + side);
                QFile out(f);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(pristine[f]);
            }
            state.make(op.besideOf);
            const Result r = runWatched(op.run);
            ASSERT_TRUE(r.returned) << "waited past the deadline";
            EXPECT_EQ(r.number, 0) << r.text.toStdString();
        }
    }
}
