// The stock page and the movement lists on a database of 5,000 products with 100,000 receipts
// and 100,000 shipments over six months (about 17,000 shipments a month, to 2,000 of the
// products): the query and the rows built in memory, as the pages then write them into their
// grids in one pass. The database is made once for all benchmarks of this file.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "main/MovementList.h"
#include "main/StockRows.h"
#include "storekeep/DBCtl.h"

namespace {

constexpr int Products = 5000;
constexpr int Movements = 100000;
constexpr int ShippedProducts = 2000;

// Fifteen column titles handed to detailRows and sortDetail, the first and last left empty; at
// zero-based index 8 stands コード, and 8 is the column BM_ShippingSortRegroup passes to sortDetail.
const QStringList kOutTitles{"",         "出荷日",   "商品名", "出荷先", "単価",
                             "数量",     "値引き",   "合計",   "コード", "担当者",
                             "良品返品", "不良返品", "単位",   "備考",   ""};

// Pads to five digits, so code(42) is "P00042"; string order then matches numeric order, which the
// Code < 'P00500' comparison in BM_StockDetail500 depends on.
QByteArray code(int i) { return QStringLiteral("P%1").arg(i, 5, 10, QChar('0')).toUtf8(); }

// Day d of the six months from 2024-01-01 (30-day months are enough here).
QByteArray date(int d) {
    // Month is d / 30 + 1 and day d % 30 + 1, so d = 75 gives "20240316"; callers pass 0 to 179,
    // which keeps the months within 01 to 06.
    return QStringLiteral("2024%1%2")
        .arg(d / 30 + 1, 2, 10, QChar('0'))
        .arg(d % 30 + 1, 2, 10, QChar('0'))
        .toUtf8();
}

// Every insert runs in one transaction, and after the first failure each later statement is
// skipped because run checks ok before preparing.
bool fill(sqlite3* db) {
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Prepares once, then binds, steps and resets the same statement for each row; the loop stops
    // at the first step that is not SQLITE_DONE.
    auto run = [&](const char* sql, int rows, auto bind) {
        sqlite3_stmt* st = nullptr;
        if (!ok || sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            ok = false;
            return;
        }
        for (int i = 0; i < rows && ok; ++i) {
            bind(st, i);
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    };
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which the temporaries built by code() and
    // QStringLiteral need because they die at the end of each call.
    auto text = [](sqlite3_stmt* st, int col, const QByteArray& v) {
        sqlite3_bind_text(st, col, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    run("INSERT INTO Master VALUES (?, ?, '', '1', '0000120', '1', '0000200', '個', '5', "
        "'20240101000000', '20240101000000')",
        Products, [&](sqlite3_stmt* st, int i) {
            text(st, 1, code(i));
            text(st, 2, QStringLiteral("商品 %1").arg(i).toUtf8());
        });
    run("INSERT INTO ZaikoTB VALUES (?, ?, '100', '20240101000000', '20240101000000')", Products,
        [&](sqlite3_stmt* st, int i) {
            text(st, 1, code(i));
            // Column 2 of the stock table cycles from 0 to 49.
            text(st, 2, QByteArray::number(i % 50));
        });
    run("INSERT INTO InpTB VALUES (?, ?, '', '0000010', ?, 'S1', '仕入先', ?, '100000', '個', "
        "'0000000', '0000001', 'T1', '担当', '', ?, ?)",
        Movements, [&](sqlite3_stmt* st, int i) {
            text(st, 1, code(i % Products));
            text(st, 2, QStringLiteral("商品 %1").arg(i % Products).toUtf8());
            // Receipts where i is divisible by 3 get 0000110, all others 0000120.
            text(st, 3, i % 3 ? "0000120" : "0000110");
            // i * 180 / Movements spreads receipts evenly over the 180 days, about 555 a day; the
            // product stays below the int limit (99,999 * 180 is about 18 million).
            text(st, 4, date(i * 180 / Movements));
            // "2020" plus i padded to ten digits, e.g. "20200000000007" for i = 7, is unique per
            // row; shipments use "2021" so their stamps never collide with those of receipts.
            const QByteArray stamp = "2020" + QByteArray::number(i).rightJustified(10, '0');
            text(st, 5, stamp);
            text(st, 6, stamp);
        });
    run("INSERT INTO OutTB VALUES (?, ?, '', '0000003', '0000200', ?, '得意先', ?, '100000', "
        "'個', '0000010', '0000000', '0000000', 'T1', '担当', '', '', '', ?, ?)",
        Movements, [&](sqlite3_stmt* st, int i) {
            // Seven and 2,000 share no factor, so each run of 2,000 shipments covers every one of
            // the first 2,000 products once, giving each 50 shipments.
            const int p = (i * 7) % ShippedProducts;
            text(st, 1, code(p));
            text(st, 2, QStringLiteral("商品 %1").arg(p).toUtf8());
            text(st, 3, i % 2 ? "C1" : "C2");
            text(st, 4, date(i * 180 / Movements));
            const QByteArray stamp = "2021" + QByteArray::number(i).rightJustified(10, '0');
            text(st, 5, stamp);
            text(st, 6, stamp);
        });
    // COMMIT runs only when every step succeeded; otherwise the open transaction is dropped when
    // the connection is closed.
    return ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The database, made at first use and kept for the process.
struct Data {
    // Sits under the current directory, and the destructor deletes it with the database at process
    // exit.
    QTemporaryDir dir{QDir::current().filePath(QStringLiteral("bench_lists-XXXXXX"))};
    DBCtl db;
    bool ok = false;

    Data() {
        qputenv("ORV_MSGBOX_LOG", dir.filePath(QStringLiteral("boxes.jsonl")).toUtf8());
        const QString path = dir.filePath(QStringLiteral("orvsys.mdb"));
        QFile schema(QFileInfo(QStringLiteral(__FILE__))
                         .absoluteDir()
                         .filePath(QStringLiteral("../../storekeep/schema.sql")));
        sqlite3* raw = nullptr;
        if (!schema.open(QIODevice::ReadOnly) ||
            sqlite3_open(path.toUtf8().constData(), &raw) != SQLITE_OK)
            return;
        // The schema must be executed first; the && keeps fill from running on a failed schema.
        ok = sqlite3_exec(raw, schema.readAll().constData(), nullptr, nullptr, nullptr) ==
                 SQLITE_OK &&
             fill(raw);
        // The raw connection is closed before DBCtl opens the same file, so all rows are committed
        // and visible to it.
        sqlite3_close(raw);
        ok = ok && db.DBInit(path) == 0;
    }
    ~Data() { db.Class_Terminate(); }
};

// The static is built on the first call and kept; on failure the benchmark is skipped, and the
// library then runs no iteration of its loop.
Data& data(benchmark::State& state) {
    static Data d;
    if (!d.ok) state.SkipWithError("could not make the database");
    return d;
}

const StockRows::Labels kLabels{QStringLiteral("入荷"), QStringLiteral("出荷"),
                                QStringLiteral("部品")};

void BM_StockAllNormal(benchmark::State& state) {
    Data& d = data(state);
    for (auto _ : state) {
        d.db.ViewZaiko().SelectTB(StockRows::tail(QStringLiteral("*"), false, true));
        auto rows = StockRows::allRows(d.db, false, kLabels);
        // One row per product is expected in this mode, 5,000 in all.
        if (rows.size() != Products) state.SkipWithError("wrong row count");
        // Clearing the view each iteration keeps the next SelectTB from starting with the previous
        // rows.
        d.db.ViewZaiko().DataClear();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_StockAllNormal)->Unit(benchmark::kMillisecond);

void BM_StockDetail500(benchmark::State& state) {
    Data& d = data(state);
    for (auto _ : state) {
        d.db.ViewZaiko().SelectTB(
            QStringLiteral("Where ZaikoTB.Code < 'P00500' Order by ZaikoTB.code"));
        auto rows = StockRows::allRows(d.db, true, kLabels);
        // Codes P00000 to P00499 are 500 products, and the detail mode must give at least seven
        // rows for each.
        if (rows.size() < 500 * 7) state.SkipWithError("wrong row count");
        d.db.ViewZaiko().DataClear();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_StockDetail500)->Unit(benchmark::kMillisecond);

MovementList::Filter month() {
    // With 30-day months this is exactly day indexes 60 to 89, about 16,700 shipments; the third
    // field is given as （すべて） and the rest are left empty.
    return {"20240301", "20240330", QStringLiteral("（すべて）"), {}, {}, {}};
}

void BM_ShippingMonthDetail(benchmark::State& state) {
    Data& d = data(state);
    const MovementList list(true);
    for (auto _ : state) {
        const int n = list.loadDetail(d.db, list.tail(month()));
        auto rows = list.detailRows(d.db, kOutTitles);
        list.clearBuffers(d.db);
        state.counters["rows"] = n;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ShippingMonthDetail)->Unit(benchmark::kMillisecond);

void BM_ShippingMonthSummary(benchmark::State& state) {
    Data& d = data(state);
    const MovementList list(true);
    for (auto _ : state) {
        const int n = list.loadSummary(d.db, list.tail(month()));
        auto rows = list.summaryRows(d.db, QString(), QString());
        list.clearBuffers(d.db);
        state.counters["rows"] = n;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ShippingMonthSummary)->Unit(benchmark::kMillisecond);

void BM_ShippingSortRegroup(benchmark::State& state) {
    Data& d = data(state);
    const MovementList list(true);
    // The rows are loaded once outside the timed loop, and each iteration copies them with timing
    // paused, so only sortDetail is measured.
    list.loadDetail(d.db, list.tail(month()));
    const auto rows = list.detailRows(d.db, kOutTitles);
    list.clearBuffers(d.db);
    for (auto _ : state) {
        state.PauseTiming();
        auto sorted = rows;
        state.ResumeTiming();
        list.sortDetail(sorted, 8, kOutTitles);
        // The counter is how many rows sortDetail adds beyond the loaded ones.
        state.counters["groups"] = static_cast<double>(sorted.size() - rows.size());
        benchmark::DoNotOptimize(sorted);
    }
}
BENCHMARK(BM_ShippingSortRegroup)->Unit(benchmark::kMillisecond);

}  // namespace
