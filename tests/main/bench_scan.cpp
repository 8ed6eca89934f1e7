// Time from a complete scan handed to the recorder to its commit returning, on a database of
// realistic size: 5,000 products (one in ten with a bill of materials of two components) and
// 100,000 receipts and 100,000 shipments. The wait for the next second is not part of it:
// the clock is moved on by one second between scans. Reports the median as "median_ms".
// This file also gives main_bench its main() (with the application object Qt wants), so the
// other bench_*.cpp files of this folder only register benchmarks.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "main/ScanRecorder.h"
#include "platform/Clock.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/DBCtl.h"

namespace {

constexpr int Products = 5000;
constexpr int Movements = 100000;

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Fills a new database from the schema with prepared statements in one transaction.
bool makeDatabase(const QString& path) {
    QFile schema(QFileInfo(QStringLiteral(__FILE__))
                     .absoluteDir()
                     .filePath(QStringLiteral("../../storekeep/schema.sql")));
    if (!schema.open(QIODevice::ReadOnly)) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) return false;
    bool ok = exec(db, schema.readAll().constData()) && exec(db, "BEGIN");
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
    auto text = [](sqlite3_stmt* st, int col, const QByteArray& v) {
        sqlite3_bind_text(st, col, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    auto code = [](int i) { return QStringLiteral("P%1").arg(i, 5, 10, QChar('0')).toUtf8(); };
    run("INSERT INTO Master VALUES (?,?,'', '3','120','2','200','個','5','20240101000000',"
        "'20240101000000')",
        Products, [&](sqlite3_stmt* st, int i) {
            text(st, 1, code(i));
            text(st, 2, QStringLiteral("商品 %1").arg(i).toUtf8());
        });
    run("INSERT INTO ZaikoTB VALUES (?, '1000000', '0', '20240101000000', '20240101000000')",
        Products, [&](sqlite3_stmt* st, int i) { text(st, 1, code(i)); });
    run("INSERT INTO HSeihinTB VALUES (?, ?, ?, '2', '個', '20240101000000', '20240101000000')",
        Products / 10 * 2, [&](sqlite3_stmt* st, int i) {
            text(st, 1, code(i / 2 * 10));
            text(st, 2, QByteArray::number(i % 2 + 1).rightJustified(5, '0'));
            text(st, 3, code(i / 2 * 10 + 1 + i % 2));
        });
    for (const char* table : {"InpTB", "OutTB"}) {
        const QByteArray sql = QByteArray("INSERT INTO ") + table +
                               " (Code, Name, InpDate, UpdDate) VALUES (?, 'x', ?, ?)";
        run(sql.constData(), Movements, [&](sqlite3_stmt* st, int i) {
            text(st, 1, code(i % Products));
            // Stamps of 2020, well before the scans below.
            const QByteArray stamp =
                QByteArray("2020") + QByteArray::number(i).rightJustified(10, '0');
            text(st, 2, stamp);
            text(st, 3, stamp);
        });
    }
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

void BM_RecordScan(benchmark::State& state) {
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bench_scan-XXXXXX")));
    qputenv("ORV_WINDIR", dir.filePath(QStringLiteral("win")).toUtf8());
    qputenv("ORV_MSGBOX_LOG", dir.filePath(QStringLiteral("boxes.jsonl")).toUtf8());
    const QString path = dir.filePath(QStringLiteral("orvsys.mdb"));
    if (!makeDatabase(path)) {
        state.SkipWithError("could not make the database");
        return;
    }
    DBCtl db;
    if (db.DBInit(path) != 0) {
        state.SkipWithError("could not open the database");
        return;
    }
    c_ListIniFileIO listIni;
    listIni.setPath(dir.path());
    ScanRecorder recorder(db, listIni);
    const ScanRecorder::Party supplier{QStringLiteral("仕入先"), QStringLiteral("S1")};
    const ScanRecorder::Party staff{QStringLiteral("担当"), QStringLiteral("T1")};

    QDateTime now = Clock::parseStamp(QStringLiteral("20240501090000"));
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        now = now.addSecs(1);
        Clock::setFixed(now);
        // Every other scan a product with two components.
        const QString code = QStringLiteral("P%1").arg((i * 5) % Products, 5, 10, QChar('0'));
        const auto kind = i % 3 == 2 ? ScanRecorder::Kind::Shipment : ScanRecorder::Kind::Receipt;
        ++i;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const auto r = recorder.record(kind, code, supplier, staff);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (r.outcome != ScanRecorder::Outcome::Recorded) {
            state.SkipWithError("a scan was not recorded");
            break;
        }
    }
    if (!ms.empty()) {
        std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
    }
    db.Class_Terminate();
    Clock::reset();
}
BENCHMARK(BM_RecordScan)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the print benchmarks need fonts
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
