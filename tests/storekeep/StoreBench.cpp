// Timings of the data store on a database of 5,000 products, 200,000 receipts and 200,000
// shipments, generated once per run (a small one under CTest's smoke run).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "storekeep/DBCtl.h"
#include "tests/BenchSupport.h"

namespace {

// The full size comes first and the smaller size second. Product codes and movement codes are both
// derived from this count, so they stay consistent with each other.
const int kProducts = benchSize(5000, 100);
const int kMovements = benchSize(200000, 2000);
// Sets the day number: movement n falls on day n / 300. So the full 200,000 movements cover days 0
// to 666, and the smaller 2,000 cover days 0 to 6.
constexpr int kPerDay = 300;

// Rows n = 1..count from one recursive statement, so each table fills in one pass.
QString series(int count) {
    // Even a count of 0 yields the row n = 1, because the anchor SELECT always returns one row.
    // The trailing space lets the caller's INSERT follow directly.
    return "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < " +
           QString::number(count) + ") ";
}

// Day n / 300 from 2024-01-01, one second apart within the day; products in turn.
QString movementRows(const QString& table, const QString& dateCol, const QString& timeCol,
                     const QString& numberCols) {
    // Example n = 301: the day is 1, so d is '20240102', t is '080001' and the code is 'P00301'.
    // Quantity is 1 + 301 % 3, giving '0000002', and price is 100 + (301 % 7) * 10, giving
    // '0000100'. Since d || t is distinct for each n, InpDate and UpdDate never repeat.
    // `numberCols` must name exactly four columns, one for each of the four values that follow.
    const QString perDay = QString::number(kPerDay);
    return series(kMovements) + "INSERT INTO " + table + " (Code, Name, " + dateCol + ", " +
           timeCol + ", Unit, InpDate, UpdDate, " + numberCols + ") SELECT printf('P%05d', n % " +
           QString::number(kProducts) +
           "), 'name', d, t, 'pc', d || t, d || t, printf('%07d', 1 + n % 3), "
           "printf('%07d', 100 + (n % 7) * 10), '0000000', '0000000' FROM ("
           "SELECT n, replace(date('2024-01-01', '+' || (n / " +
           perDay + ") || ' days'), '-', '') AS d, printf('%06d', 80000 + (n % " + perDay +
           ")) AS t FROM s)";
}

// One installation laid out as StoreFixture's is, built once and shared by every benchmark in the
// run.
struct Store {
    QTemporaryDir dir;
    QString path;

    Store() {
        const QString win = dir.filePath("win");
        QDir().mkpath(win);
        QDir().mkpath(dir.filePath("orv/DB"));
        QFile ini(win + "/Orvsys.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write(("[FileName]\r\nORVPATH=" + dir.filePath("orv") + "\r\n").toUtf8());
        ini.close();
        // The environment points the store at this installation's Orvsys.ini and at a message-box
        // log kept inside the temporary folder.
        qputenv("ORV_WINDIR", win.toUtf8());
        qputenv("ORV_MSGBOX_LOG", dir.filePath("boxes.jsonl").toUtf8());
        path = dir.filePath("orv/DB/orvsys.mdb");
        QFile::copy(ORV_TEMPLATE_DB, path);
        // The copy is made writable by its owner before any connection opens it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        DBCtl db;
        db.DBInit(path);
        // Product codes run from P00000 to P04999, because n runs from 1 and each code uses n - 1.
        // This is the same range that n % kProducts gives the movements, so every movement names
        // an existing product.
        db.SQLData(
            series(kProducts) +
            "INSERT INTO Master (Code, Name, NyuSuu, NyuPrice, SyuSuu, SyuPrice, Unit, Stock) "
            "SELECT printf('P%05d', n - 1), 'product', '1', '100', '1', '150', 'pc', '5' FROM s");
        db.SQLData(series(kProducts) +
                   "INSERT INTO ZaikoTB (Code, ZaikoSuu, KuriSuu) SELECT printf('P%05d', n - 1), "
                   "'10', '0' FROM s");
        db.SQLData(
            movementRows("InpTB", "NyuDate", "NyuTime", "NyuSuu, NyuPrice, NyuNebiki, Henkyaku"));
        db.SQLData(
            movementRows("OutTB", "SyuDate", "SyuTime", "SyuSuu, SyuPrice, SyuNebiki, RHenkyaku"));
        // FHenkyaku is not among the four number columns filled by movementRows, so it is set for
        // every shipment here.
        db.SQLData("UPDATE OutTB SET FHenkyaku = '0000000'");
        // Any failure, or a receipt count short of kMovements, stops the run rather than timing a
        // partly filled store.
        if (db.Status() != 0 || db.TblInp().GetNum() != kMovements) std::abort();
        db.DBCommite();
    }
};

Store& store() {
    // Built on first use, so only benchmarks that are actually selected pay for generating the
    // data. QTemporaryDir removes the folder when the static is destroyed at exit.
    static Store s;
    return s;
}

void BM_DBInitWithCompaction(benchmark::State& state) {
    const QString path = store().path;
    for (auto _ : state) {
        DBCtl db;
        if (db.DBInit(path) != 0) state.SkipWithError("open failed");
        db.Class_Terminate();
    }
}
// The iteration count is fixed because each open of the large store is slow.
BENCHMARK(BM_DBInitWithCompaction)->Unit(benchmark::kMillisecond)->Iterations(benchSize(3, 1));

void BM_UnitOfWork(benchmark::State& state) {
    DBCtl db;
    db.DBInit(store().path);
    qint64 n = 0;
    for (auto _ : state) {
        // Example n = 7 gives "20990000000007": 14 characters like a generated stamp, and sorting
        // after every one of them, so the cleanup below can remove exactly these rows.
        const QString stamp = QString("2099%1").arg(++n, 10, 10, QChar('0'));
        db.SQLData(" INSERT INTO InpTB ( Code , NyuSuu , InpDate  ) VALUES ( 'P00001','0000001','" +
                   stamp + "' ) ");
        db.SQLData(" UPDATE ZaikoTB SET  ZaikoSuu =  '" + QString::number(n) +
                   "' WHERE  Code = 'P00001'");
        db.SQLData(" UPDATE ZaikoTB SET  UpdDate =  '" + stamp + "' WHERE  Code = 'P00002'");
        db.DBCommite();
    }
    // Removing the inserted receipts keeps InpTB at kMovements rows, which BM_SelectTBAllReceipts
    // checks for.
    db.SQLData("DELETE FROM InpTB WHERE InpDate >= '2099'");
    db.DBCommite();
}
BENCHMARK(BM_UnitOfWork)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(benchSize(5, 1))
    ->ReportAggregatesOnly(true);

void BM_SelectOneDayOfReceipts(benchmark::State& state) {
    DBCtl db;
    db.DBInit(store().path);
    for (auto _ : state) {
        // 20240105 is day 4, covering n from 1200 to 1499, which is 300 rows in both the full and
        // the small store; fewer than 250 means the data is not as generated.
        const DBResult n = db.TblInp().SelectTB(
            "WHERE NyuDate >= '20240105'  AND NyuDate <= '20240105' ORDER BY NyuDate, NyuTime");
        if (n < 250) state.SkipWithError("too few rows");
    }
}
BENCHMARK(BM_SelectOneDayOfReceipts)->Unit(benchmark::kMillisecond);

// Every receipt into the row buffer, as the period search of a whole year does.
void BM_SelectTBAllReceipts(benchmark::State& state) {
    DBCtl db;
    db.DBInit(store().path);
    for (auto _ : state) {
        // The range covers every generated date, so each receipt is loaded on every iteration.
        if (db.TblInp().SelectTB("WHERE NyuDate >= '20240101'  AND NyuDate <= '20991231' ORDER BY "
                                 "NyuDate, NyuTime") != kMovements)
            state.SkipWithError("rows");
    }
    state.counters["rows"] = kMovements;
    state.counters["resident_MB"] = residentMb();  // the buffer full, the database cached
}
BENCHMARK(BM_SelectTBAllReceipts)->Unit(benchmark::kMillisecond);

// The same statement stepped through by the engine alone, every field read as text: what
// the load above can come close to.
void BM_QueryAllReceiptsEngineOnly(benchmark::State& state) {
    DBCtl db;
    db.DBInit(store().path);
    for (auto _ : state) {
        if (db.CurOpen("SELECT * from InpTB WHERE NyuDate >= '20240101'  AND NyuDate <= "
                       "'20991231' ORDER BY NyuDate, NyuTime") != 0)
            state.SkipWithError("open");
        DBCursor* c = db.DBCur();
        qint64 bytes = 0;
        const int fields = c->fieldCount();
        for (; !c->atEnd(); c->MoveNext())
            for (int i = 0; i < fields; ++i) {
                const char* data = nullptr;
                int size = 0;
                // Each field is taken as raw text and only its byte count is added. DoNotOptimize
                // keeps the sum from being dropped, so the loop really reads every field.
                if (c->textAt(i, &data, &size)) bytes += size;
            }
        db.CurClose();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_QueryAllReceiptsEngineOnly)->Unit(benchmark::kMillisecond);

void BM_VwZaikoAllProducts(benchmark::State& state) {
    DBCtl db;
    db.DBInit(store().path);
    for (auto _ : state) {
        // The view is expected to return one row for each product.
        if (db.ViewZaiko().SelectTB("ORDER BY ZaikoTB.Code") != kProducts)
            state.SkipWithError("rows");
    }
}
BENCHMARK(BM_VwZaikoAllProducts)->Unit(benchmark::kMillisecond);

void BM_VwZaiInpOneProduct(benchmark::State& state) {
    // kProducts / 4 gives 'P01250' in the full store and 'P00025' in the small one. Both codes are
    // reached by n % kProducts, so receipts for them exist.
    const QString product = QStringLiteral("P%1").arg(kProducts / 4, 5, 10, QChar('0'));
    DBCtl db;
    db.DBInit(store().path);
    for (auto _ : state) {
        if (db.ViewZaiInp().SelectTB(" WHERE Code='" + product + "' ") < 1)
            state.SkipWithError("rows");
    }
}
BENCHMARK(BM_VwZaiInpOneProduct)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
