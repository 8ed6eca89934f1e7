// Saving and restoring a 50 MB database against a plain cp of the same file on the same
// disk, timed in the same run. The counters *_over_cp are the ratios.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "storekeep/DBCtl.h"
#include "storekeep/DbFileReplace.h"

// posix_spawnp below passes this process's environment to cp through it.
extern char** environ;

namespace {

// A build is accepted at 90% of this: 50 * 1024 * 1024 * 9 / 10 = 47185920 bytes.
constexpr qint64 kTargetBytes = 50LL * 1024 * 1024;

// A database of our schema grown to 50 MB by receipts with long remarks, in one statement.
QString makeDatabase(const QTemporaryDir& dir) {
    const QString path = dir.filePath("orvsys.mdb");
    QFile::copy(ORV_TEMPLATE_DB, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    DBCtl db;
    db.setDBErrorMsgFlg(false);
    // An empty path tells the caller the build failed.
    if (db.DBInit(path) != 0) return {};
    // 12500 rows, each with 2000 random bytes written as 4000 hex characters, make about
    // 50,000,000 characters of remarks. Codes repeat every 500 rows, and InpDate carries n in ten
    // digits so each one is distinct.
    db.SQLData(
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 12500) "
        "INSERT INTO InpTB (Code, InpDate, Bikou) SELECT printf('P%05d', n % 500), "
        "printf('2024%010d', n), hex(randomblob(2000)) FROM s");
    db.DBCommite();
    db.Class_Terminate();
    return path;
}

double millisOf(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    // Nanoseconds to milliseconds, e.g. 2,500,000 ns gives 2.5.
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void plainCp(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    char* argv[] = {const_cast<char*>("cp"), const_cast<char*>(a.constData()),
                    const_cast<char*>(b.constData()), nullptr};
    pid_t pid = 0;
    // cp is looked up on PATH; if it cannot be started, there is nothing to wait for.
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) return;
    int status = 0;
    waitpid(pid, &status, 0);
}

void BM_BackupAndRestore50MB(benchmark::State& state) {
    QTemporaryDir dir;
    // ORV_WINDIR points at the temporary directory before the database is opened.
    qputenv("ORV_WINDIR", dir.path().toUtf8());
    const QString live = makeDatabase(dir);
    if (live.isEmpty() || QFileInfo(live).size() < kTargetBytes * 9 / 10) {
        state.SkipWithError("could not build the database");
        return;
    }
    const QString copied = dir.filePath("cp.mdb");
    const QString backup = dir.filePath("bk/data1.orv");
    QDir().mkpath(dir.filePath("bk"));
    double cp = 0, save = 0, restore = 0;
    for (auto _ : state) {
        // Removing the copy first makes each cp create the file anew.
        QFile::remove(copied);
        cp += millisOf([&] { plainCp(live, copied); });
        save += millisOf([&] {
            if (DbFileReplace::saveCopy(live, backup).isSet()) state.SkipWithError("save failed");
        });
        // Restore reads the backup saved just before it in the same iteration.
        restore += millisOf([&] {
            if (DbFileReplace::replace(backup, live).isSet()) state.SkipWithError("restore failed");
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(QFileInfo(live).size()) / (1024.0 * 1024.0);
    state.counters["cp_ms"] = cp / n;
    state.counters["backup_ms"] = save / n;
    state.counters["restore_ms"] = restore / n;
    // A ratio of totals equals the ratio of per-iteration means, since n cancels, e.g. save 900 ms
    // over cp 300 ms gives 3.
    state.counters["backup_over_cp"] = save / cp;
    state.counters["restore_over_cp"] = restore / cp;
}
BENCHMARK(BM_BackupAndRestore50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
