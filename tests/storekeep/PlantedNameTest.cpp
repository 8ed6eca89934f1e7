// Things another user puts at the names the data store makes or once made: root's open with
// compaction, restore, reset, backup and history save never write, empty, chown or chmod what a
// link there names, never make a file where a dangling link points, never wait on a FIFO, and name
// a folder that is in the way.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "StoreFixture.h"
#include "storekeep/DbBackup.h"
#include "storekeep/DbFileReplace.h"
#include "storekeep/HistorySaveMark.h"
#include "storekeep/HistoryTransfer.h"

namespace {

constexpr uid_t kOther = 4321;  // the installation's owner, or any user who may write DB/
constexpr gid_t kOtherGroup = 4321;
// The bytes of the root-only file that every case checks afterwards; a write through a planted
// link would show up as a change here.
const QByteArray kSecret = "root's own file\n";

// Link and Dangling are planted as symbolic links, Fifo as a named pipe whose open waits for the
// other end, and Folder as a folder with an entry inside, so it is not empty.
enum class Kind { Link, Dangling, Fifo, Folder };

// Text for SCOPED_TRACE only; the switch covers all four kinds, so the final return is reached
// only for a value outside them.
const char* nameOf(Kind k) {
    switch (k) {
        case Kind::Link:
            return "link to a root-only file";
        case Kind::Dangling:
            return "dangling link into a root-only folder";
        case Kind::Fifo:
            return "FIFO";
        case Kind::Folder:
            return "folder";
    }
    return "";
}

// lstat, not stat, so a planted link is looked at itself and not at its target; on failure st_ino
// is set to 0, which the tests read as nothing being at that path.
struct stat lstatOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) st.st_ino = 0;
    return st;
}

class PlantedNameTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The skip comes after the base SetUp: giving files to another user and making a root-only
        // folder both need root.
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, as the programs run in the report";
        // rootOnly is a 0700 folder holding victim, a 0600 file of root's; danglingEnd names
        // nothing inside it, so a link to it dangles, and a file appearing there means the link
        // was followed.
        rootOnly = dir.filePath("rootonly");
        victim = rootOnly + "/secret";
        danglingEnd = rootOnly + "/made-by-link";
        backups = dir.filePath("backups");
        ASSERT_TRUE(QDir().mkpath(rootOnly));
        ASSERT_TRUE(QDir().mkpath(backups));
        ASSERT_EQ(::chmod(QFile::encodeName(rootOnly).constData(), 0700), 0);
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSecret);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
        // backup is a template copy that the restore case reads from; pristine holds the data
        // file's bytes before any case, and clean writes them back.
        backup = dir.filePath("b.orv");
        ASSERT_TRUE(QFile::copy(ORV_TEMPLATE_DB, backup));
        pristine = fileBytes(dbPath);
    }

    // Puts `kind` at `path` as the other user would.
    void plant(const QString& path, Kind kind) {
        const QByteArray name = QFile::encodeName(path);
        switch (kind) {
            case Kind::Link:
            case Kind::Dangling:
                // A link is handed over with lchown, so the link belongs to the other user while
                // its target stays root's; chown would follow the link, which is why this branch
                // returns before the chown below.
                ASSERT_EQ(
                    ::symlink(
                        QFile::encodeName(kind == Kind::Link ? victim : danglingEnd).constData(),
                        name.constData()),
                    0);
                ASSERT_EQ(::lchown(name.constData(), kOther, kOtherGroup), 0);
                return;
            case Kind::Fifo:
                // For a FIFO or a folder, chown below acts on the object itself, which then
                // belongs to the other user.
                ASSERT_EQ(::mkfifo(name.constData(), 0666), 0);
                break;
            case Kind::Folder:
                ASSERT_TRUE(QDir().mkpath(path + "/inner"));
                break;
        }
        ASSERT_EQ(::chown(name.constData(), kOther, kOtherGroup), 0);
    }

    // Runs `op` in a child that an alarm ends if it waits for good: 0 done, 1 refused, -1 hung.
    static int runGuarded(const std::function<bool()>& op) {
        // The fork keeps a hang out of the test: alarm(60) sends the child SIGALRM, whose default
        // action ends it, and the parent maps that to -1; any other abnormal end gives 2. _exit
        // keeps the child from running exit handlers or static destructors copied from the parent.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(60);
            ::_exit(op() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
    }

    // Puts everything back as before a case.
    void clean(const QString& planted) {
        // A real folder is removed with its contents; a link, even one to a folder, is only
        // unlinked, because QFileInfo::isDir follows links and removeRecursively would then empty
        // the target.
        if (QFileInfo(planted).isDir() && !QFileInfo(planted).isSymLink())
            QDir(planted).removeRecursively();
        else
            ::unlink(QFile::encodeName(planted).constData());
        // Every by-product a run could leave is removed as well: the backups folder is made anew,
        // the work file and anything at the dangling link's end are deleted, the data file gets
        // its original bytes back and the box log goes, so each case starts from the same state.
        QDir(backups).removeRecursively();
        QDir().mkpath(backups);
        ::unlink(QFile::encodeName(orvPath + "/DB/orvtmp.mdb").constData());
        ::unlink(QFile::encodeName(danglingEnd).constData());
        QFile f(dbPath);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(pristine);
        QFile::remove(boxLog);
    }

    // Nothing reached root's side: victim has the same bytes, is still root's and is still 0600,
    // and no file appeared at the dangling link's end (st_ino 0 from lstatOf).
    void expectVictimWhole() {
        EXPECT_EQ(fileBytes(victim), kSecret);
        const struct stat st = lstatOf(victim);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
        EXPECT_EQ(lstatOf(danglingEnd).st_ino, 0u) << "a file was made where the link points";
    }

    // Messages stay on here: the folder-in-the-way case expects its refusal as one message box
    // naming the path.
    bool openWithCompaction() {
        DBCtl db;
        const bool ok = db.DBInit() == 0;
        db.Class_Terminate();
        return ok;
    }

    bool saveHistory() {
        DBCtl live;
        if (live.DBInit() != 0) return false;
        // Leftover marks are cleared before the transfer, so a mark planted at a store name is met
        // as one a killed save left, before this save makes its own.
        HistorySaveMark::clearLeft(dbPath, [](const QString&, qint64) { return false; });
        HistoryTransfer t(live);
        const bool ok = t.create(ORV_TEMPLATE_DB) && t.writeFile(backups + "/RRK.rrk");
        live.Class_Terminate();
        return ok;
    }

    QString rootOnly, victim, danglingEnd, backups, backup;
    QByteArray pristine;
};

TEST_F(PlantedNameTest, NothingPlantedAtANameTheStoreUsesIsWrittenFollowedOrWaitedOn) {
    const QString db = orvPath + "/DB/";
    const QString work = db + "orvtmp.mdb";
    struct Operation {
        const char* what;
        std::function<bool()> run;
    };
    const Operation open{"open with compaction", [&] { return openWithCompaction(); }};
    const Operation restore{"restore",
                            [&] { return !DbFileReplace::replace(backup, dbPath).isSet(); }};
    const Operation reset{"reset",
                          [&] { return !DbFileReplace::replace(ORV_TEMPLATE_DB, dbPath).isSet(); }};
    const Operation save{"backup",
                         [&] { return !DbBackup::save(dbPath, backups + "/data1.orv").isSet(); }};
    const Operation copy{
        "copy of the data file",
        [&] { return !DbFileReplace::saveCopy(dbPath, backups + "/data1.orv").isSet(); }};
    const Operation history{"history save", [&] { return saveHistory(); }};
    // Each name the store uses, with the operations that touch it.
    const struct Name {
        QString path;
        QList<Operation> operations;
        // The open puts its result at orvtmp.mdb, so after a run that name need not hold what was
        // planted.
        bool workFile;  // the compaction file: replaced at the end, or in the way when a folder
    } names[] = {
        {db + ".orvsys.mdb.new", {open}, false},
        {work, {open}, true},
        {db + ".orvsys.mdb.restore", {restore, reset}, false},
        {db + ".orvsys.mdb.history", {history}, false},
        {backups + "/.data1.orv.new", {copy}, false},
        {db + ".orvtmp.mdb.compact-Abc123", {open}, false},
        {db + ".orvsys.mdb.check-Abc123", {open}, false},
        {db + ".orvsys.mdb.copy-Abc123", {open}, false},
        {db + ".orvsys.mdb.restore-Abc123", {restore}, false},
    };
    // Every name, operation and kind is tried from a clean state: the table has 10 name-operation
    // pairs (restore and reset share one name), and with 4 kinds that gives 40 runs.
    for (const Name& n : names) {
        for (const Operation& op : n.operations) {
            for (const Kind kind : {Kind::Link, Kind::Dangling, Kind::Fifo, Kind::Folder}) {
                SCOPED_TRACE(QStringLiteral("%1 at %2, %3")
                                 .arg(QString::fromLatin1(nameOf(kind)), n.path,
                                      QString::fromLatin1(op.what))
                                 .toStdString());
                plant(n.path, kind);
                // Inode, owner and mode are taken before the run so that afterwards the planted
                // thing can be shown neither replaced nor changed.
                const struct stat planted = lstatOf(n.path);
                const int outcome = runGuarded(op.run);
                // ASSERT returns from the test, so one hang ends all the remaining runs.
                ASSERT_NE(outcome, -1) << "the operation waited for good";
                expectVictimWhole();
                // Only a folder at the work file's name blocks an operation: outcome 1, exactly
                // one box whose text names that path, and the data file unchanged. Every other
                // case must succeed with no box.
                const bool inTheWay = n.workFile && kind == Kind::Folder;
                if (inTheWay) {
                    EXPECT_EQ(outcome, 1);
                    const auto log = boxes();
                    ASSERT_EQ(log.size(), 1);
                    EXPECT_TRUE(log[0]["text"].toString().contains(n.path))
                        << log[0]["text"].toString().toStdString();
                    EXPECT_EQ(fileBytes(dbPath), pristine);
                } else {
                    EXPECT_EQ(outcome, 0);
                    EXPECT_TRUE(boxes().isEmpty());
                }
                // What the other user put there stays as it was, but what takes the compaction
                // file's name in the end.
                if (!n.workFile || inTheWay) {
                    const struct stat now = lstatOf(n.path);
                    EXPECT_EQ(now.st_ino, planted.st_ino);
                    EXPECT_EQ(now.st_uid, kOther);
                    EXPECT_EQ(now.st_mode, planted.st_mode);
                }
                clean(n.path);
            }
        }
    }
}

// The marks a killed save leaves are believed only when they are this user's or root's: one that
// another user put there, naming root's file with its true identity as a work file to clear, or a
// staged backup copy that is a link, takes nothing away, and stays.
TEST_F(PlantedNameTest, AMarkAnotherUserForgedClearsNothing) {
    const QString db = orvPath + "/DB/";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &st), 0);
    // A history mark as the store reads it: percent-encoded final and temp names and the temp's
    // device and inode, one per line. It names victim with its real identity, so device and inode
    // alone would not tell it from a true mark; only its owner does.
    const QByteArray forgedHistory = "final " +
                                     QFile::encodeName(victim + ".rrk").toPercentEncoding() +
                                     "\ntemp " + QFile::encodeName(victim).toPercentEncoding() +
                                     "\ntemp-id " + QByteArray::number(qulonglong(st.st_dev)) +
                                     ' ' + QByteArray::number(qulonglong(st.st_ino)) + '\n';
    // The backup case plants a .saving marker that names the .new copy, and the .new copy is a
    // link to victim; the run must neither remove the link nor write through it.
    const QString backupStem = backups + "/.data1.orv.abc123";
    const struct Case {
        const char* what;
        QStringList planted;
        std::function<void()> forge;
        std::function<bool()> run;
    } cases[] = {
        {"history mark at its old name",
         {db + ".orvsys.mdb.history"},
         [&] {
             QFile f(db + ".orvsys.mdb.history");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(forgedHistory);
         },
         [&] { return saveHistory(); }},
        {"history mark under a random name",
         {db + ".orvsys.mdb.x1y2z3.history"},
         [&] {
             QFile f(db + ".orvsys.mdb.x1y2z3.history");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(forgedHistory);
         },
         [&] { return saveHistory(); }},
        {"backup marker naming a link as its copy",
         {backupStem + ".saving", backupStem + ".new"},
         [&] {
             QFile f(backupStem + ".saving");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("OrvSys backup staging\n.data1.orv.abc123.new\n");
             f.close();
             ASSERT_TRUE(QFile::link(victim, backupStem + ".new"));
         },
         [&] { return !DbBackup::save(dbPath, backups + "/data1.orv").isSet(); }},
    };
    // forge writes as root, then lchown hands each planted path to the other user, as if that user
    // had made it; the inodes taken after that are compared after the run, so any removal or
    // replacement shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.forge();
        QList<struct stat> before;
        for (const QString& p : c.planted) {
            ASSERT_EQ(::lchown(QFile::encodeName(p).constData(), kOther, kOtherGroup), 0);
            before << lstatOf(p);
        }
        // 0: the operation still completes with the forged mark in place.
        EXPECT_EQ(runGuarded(c.run), 0);
        expectVictimWhole();
        for (int i = 0; i < c.planted.size(); ++i)
            EXPECT_EQ(lstatOf(c.planted[i]).st_ino, before[i].st_ino) << c.planted[i].toStdString();
        for (const QString& p : c.planted) clean(p);
    }
}

}  // namespace
