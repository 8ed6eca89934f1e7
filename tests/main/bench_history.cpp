// The history save and load of a year of 200,000 movements (100,000 receipts, 100,000
// shipments; 5,000 products, one in ten made of two components), each against the same work
// done set-based by the sqlite3 command-line program on the same files in the same run:
//   save: copy the year into a copy of the template, delete it from the live database,
//         compact the history file;
//   load: copy the history file's rows back into the live database.
// Counters: "ratio" (ours / sqlite3's), "cli_ms", and "max_pump_gap_ms", the longest stretch
// without a turn of the event loop (the wait box repaints on those turns).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "main/RirekiLoad.h"
#include "main/RirekiSave.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"
#include "tests/BenchSupport.h"

namespace {

// Product codes run from P00000 to P04999.
constexpr int Products = 5000;
const int Receipts = benchSize(100000, 1000);
const int Shipments = benchSize(100000, 1000);
const QString From = QStringLiteral("20240101");
const QString To = QStringLiteral("20241231");
// The name carries the From and To period; the load benchmark looks it up as registered without
// its extension.
const QString FileName = QStringLiteral("RRK20240101-20241231.rrk");
#ifdef NDEBUG
constexpr int Runs = 3;
#else
constexpr int Runs = 1;  // the checking build only makes sure the benchmark still runs
#endif

// Only success or failure is reported; no rows or error text are collected.
bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// i % 366 spreads the rows over every day of 2024, a leap year, so all of them fall within
// From..To; i = 366 maps back to 20240101.
QByteArray date(int i) {
    const QDate d = QDate(2024, 1, 1).addDays(i % 366);
    return d.toString(QStringLiteral("yyyyMMdd")).toUtf8();
}

// The live database of the benchmark, made once from the template.
bool makeLive(const QString& path) {
    // QFile::copy carries over the template's permissions, so owner read and write are set to make
    // the copy writable.
    if (!QFile::copy(QStringLiteral(ORV_TEMPLATE_DB), path)) return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) return false;
    // All inserts share one transaction; once ok is false, every later step is skipped.
    bool ok = exec(db, "BEGIN");
    // Prepares once, then binds, steps and resets for each row; a failed prepare leaves st null,
    // the loop never runs, and finalizing null does nothing.
    const auto run = [&](const char* sql, int rows, auto bind) {
        sqlite3_stmt* st = nullptr;
        if (!ok || sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) ok = false;
        for (int i = 0; ok && i < rows; ++i) {
            bind(st, i);
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    };
    const auto text = [](sqlite3_stmt* st, int col, const QByteArray& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the bound
        // QByteArray values are temporaries.
        sqlite3_bind_text(st, col, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    const auto code = [](int i) {
        // Zero-padded to five digits: 42 gives "P00042".
        return QStringLiteral("P%1").arg(i, 5, 10, QChar('0')).toUtf8();
    };
    run("INSERT INTO ZaikoTB VALUES (?1, '1000', '0', '20231201000000', '20231201000000')",
        Products, [&](sqlite3_stmt* st, int i) { text(st, 1, code(i)); });
    // Products / 5 = 1000 rows, two for each parent, so every tenth product gets two components: i
    // = 0 and i = 1 give P00000 with P00001 and P00002, and i = 2 gives P00010 with P00011.
    run("INSERT INTO HSeihinTB (Code, Renban, HSeihinCD, Suuryou) VALUES (?1, ?2, ?3, '0.5')",
        Products / 5, [&](sqlite3_stmt* st, int i) {
            text(st, 1, code((i / 2) * 10));
            text(st, 2, QByteArray::number(i % 2 + 1));
            text(st, 3, code((i / 2) * 10 + 1 + i % 2));
        });
    // ?3 fills both final columns with one id, unique per row, and the codes cycle through every
    // product.
    run("INSERT INTO InpTB VALUES (?1, 'Item''s name', '', '0000003', '0000100', 'S001', "
        "'Supplier', ?2, '090000', 'pc', '0000000', '0000000', 'T001', 'Staff', '', ?3, ?3)",
        Receipts, [&](sqlite3_stmt* st, int i) {
            text(st, 1, code(i % Products));
            text(st, 2, date(i));
            text(st, 3, "I" + QByteArray::number(20240000000000LL + i));
        });
    run("INSERT INTO OutTB VALUES (?1, 'Item', '', '0000001', '0000150', 'C001', 'Customer', "
        "?2, '100000', 'pc', '0000000', '0000000', '0000000', 'T001', 'Staff', '', '', '', "
        "?3, ?3)",
        Shipments, [&](sqlite3_stmt* st, int i) {
            text(st, 1, code(i % Products));
            text(st, 2, date(i));
            text(st, 3, "O" + QByteArray::number(20240000000000LL + i));
        });
    // COMMIT runs only if everything succeeded; otherwise closing the connection leaves the open
    // transaction uncommitted.
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// Builds a temporary tree with orv/DB, orv/Ini, a hist folder and an Orvsys.ini naming orv as
// ORVPATH, and builds the seeded database once as pristine; live is recopied from it for every
// run.
struct Fixture {
    QTemporaryDir dir;
    QString orv, live, pristine, hist;
    bool ok = false;

    Fixture() {
        orv = dir.filePath(QStringLiteral("orv"));
        hist = dir.filePath(QStringLiteral("hist"));
        QDir().mkpath(orv + QStringLiteral("/DB"));
        QDir().mkpath(orv + QStringLiteral("/Ini"));
        QDir().mkpath(hist);
        QFile ini(dir.filePath(QStringLiteral("Orvsys.ini")));
        ok = ini.open(QIODevice::WriteOnly);
        ini.write(("[FileName]\r\nORVPATH=" + orv + "\r\n").toUtf8());
        ini.close();
        // Both variables point into the temporary directory: the one holding Orvsys.ini, and a log
        // file for message boxes.
        qputenv("ORV_WINDIR", dir.path().toUtf8());
        qputenv("ORV_MSGBOX_LOG", dir.filePath(QStringLiteral("boxes.jsonl")).toUtf8());
        live = orv + QStringLiteral("/DB/orvsys.mdb");
        pristine = dir.filePath(QStringLiteral("pristine.mdb"));
        // ok stays false if the ini could not be opened or the database could not be built, and
        // both benchmarks then skip.
        ok = ok && makeLive(pristine);
    }
    // Restores live from pristine and empties hist, hidden files included, so every run starts
    // from the same files.
    void reset() const {
        QFile::remove(live);
        QFile::copy(pristine, live);
        for (const QString& f : QDir(hist).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(hist + u'/' + f);
    }
};

Fixture& fixture() {
    // Built on first use and shared by both benchmarks, so the 200,000-row database is made once
    // and never timed.
    static Fixture f;
    return f;
}

// Seconds the sqlite3 program takes for `script` on `db`.
double cli(const QString& db, const QString& script) {
    // Wall time includes starting the process; waitForFinished(-1) waits with no timeout, and the
    // exit status is not looked at.
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, script});
    p.waitForFinished(-1);
    return t.elapsed() / 1000.0;
}

double cliSave(const Fixture& f) {
    // Resetting first gives sqlite3 the same starting files that the timed save had.
    f.reset();
    const QString h = f.hist + u'/' + FileName;
    QFile::copy(QStringLiteral(ORV_TEMPLATE_DB), h);
    // Filled as, for example, " >= '20240101' AND NyuDate <= '20241231'" and appended after the
    // column name.
    const QString period = QStringLiteral(" >= '%1' AND %2 <= '%3'");
    // The total of two runs: the copy into a fresh template with VACUUM, then the delete from
    // live.
    return cli(h,
               QStringLiteral("ATTACH '%1' AS live; BEGIN;"
                              "INSERT INTO InpTB SELECT * FROM live.InpTB WHERE NyuDate%2;"
                              "INSERT INTO OutTB SELECT * FROM live.OutTB WHERE SyuDate%3;"
                              "COMMIT; DETACH live; VACUUM;")
                   .arg(f.live, period.arg(From, "NyuDate", To), period.arg(From, "SyuDate", To))) +
           cli(f.live, QStringLiteral("BEGIN; DELETE FROM InpTB WHERE NyuDate%1;"
                                      "DELETE FROM OutTB WHERE SyuDate%2; COMMIT;")
                           .arg(period.arg(From, "NyuDate", To), period.arg(From, "SyuDate", To)));
}

// Times the pump's calls: the longest stretch between two turns of the event loop.
struct PumpWatch {
    // start clears last but not maxGap; each iteration uses a new watch, so the gap is per run.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 maxGap = 0;
    void start() {
        clock.start();
        last = 0;
    }
    void tick() {
        const qint64 now = clock.elapsed();
        maxGap = std::max(maxGap, now - last);
        last = now;
    }
    // The closing tick counts the stretch from the last pump turn to the job's end; a job that
    // never pumps reports its whole duration.
    void end() { tick(); }
};

void BM_HistorySave(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) return state.SkipWithError("no database");
    double ours = 0, theirs = 0;
    qint64 gap = 0;
    for (auto _ : state) {
        // Reset, opening and construction stay outside the benchmark's timing; ours is measured
        // separately by t for the ratio.
        state.PauseTiming();
        f.reset();
        DBCtl db;
        db.DBInit();
        c_ListIniFileIO ini;
        ini.setPath(f.orv + QStringLiteral("/Ini"));
        PumpWatch watch;
        // The first callback ticks the watch on each pump turn.
        RirekiSave job(db, ini, {[&] { watch.tick(); }, nullptr});
        QElapsedTimer t;
        state.ResumeTiming();
        t.start();
        watch.start();
        const int result = job.Save(QStringLiteral(ORV_TEMPLATE_DB), From, To, f.hist, FileName,
                                    QStringLiteral("rrk"));
        watch.end();
        ours += t.elapsed() / 1000.0;
        state.PauseTiming();
        if (result != 0) state.SkipWithError("the save failed");
        gap = std::max(gap, watch.maxGap);
        // Done before cliSave, which removes and recopies the live file.
        db.Class_Terminate();
        theirs += cliSave(f);
        state.ResumeTiming();
    }
    // ratio compares totals over all iterations; cli_ms is sqlite3's mean time per iteration.
    state.counters["ratio"] = ours / theirs;
    state.counters["cli_ms"] = theirs * 1000 / double(state.iterations());
    state.counters["max_pump_gap_ms"] = double(gap);
}
BENCHMARK(BM_HistorySave)->Unit(benchmark::kMillisecond)->Iterations(Runs);

void BM_HistoryLoad(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ok) return state.SkipWithError("no database");
    const QString file = f.hist + u'/' + FileName;
    double ours = 0, theirs = 0;
    qint64 gap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        c_ListIniFileIO ini;
        ini.setPath(f.orv + QStringLiteral("/Ini"));
        {
            DBCtl db;
            db.DBInit();
            RirekiSave save(db, ini);
            if (save.Save(QStringLiteral(ORV_TEMPLATE_DB), From, To, f.hist, FileName,
                          QStringLiteral("rrk")) != 0)
                state.SkipWithError("the save failed");
            db.Class_Terminate();
        }
        const QString saved = f.dir.filePath(QStringLiteral("saved.mdb"));
        const QString savedFile = f.dir.filePath(QStringLiteral("saved.rrk"));
        QFile::remove(saved);
        QFile::remove(savedFile);
        // Snapshots taken before the timed load changes live, so sqlite3 later loads from the
        // identical state.
        QFile::copy(f.live, saved);
        QFile::copy(file, savedFile);
        DBCtl db;
        db.DBInit();
        PumpWatch watch;
        RirekiLoad job(db, ini, {[&] { watch.tick(); }, nullptr});
        // The history must be found as registered under its name without the extension before Load
        // can run.
        if (!job.FindRegistered(QStringLiteral("RRK20240101-20241231"), QStringLiteral("rrk")))
            state.SkipWithError("not registered");
        QElapsedTimer t;
        state.ResumeTiming();
        t.start();
        watch.start();
        const int result = job.Load(file, f.hist);
        watch.end();
        ours += t.elapsed() / 1000.0;
        state.PauseTiming();
        if (result != 0) state.SkipWithError("the load failed");
        gap = std::max(gap, watch.maxGap);
        db.Class_Terminate();
        // sqlite3 attaches the snapshot history file to the snapshot live database and copies both
        // tables back in one transaction.
        theirs += cli(saved, QStringLiteral("ATTACH '%1' AS h; BEGIN;"
                                            "INSERT INTO InpTB SELECT * FROM h.InpTB;"
                                            "INSERT INTO OutTB SELECT * FROM h.OutTB; COMMIT;")
                                 .arg(savedFile));
        state.ResumeTiming();
    }
    state.counters["ratio"] = ours / theirs;
    state.counters["cli_ms"] = theirs * 1000 / double(state.iterations());
    state.counters["max_pump_gap_ms"] = double(gap);
}
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond)->Iterations(Runs);

}  // namespace
