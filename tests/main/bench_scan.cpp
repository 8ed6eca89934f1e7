// Time from a complete scan handed to the recorder to its commit returning, on a database of
// realistic size (BenchDatabase.h). The wait for the next second is not part of it:
// the clock is moved on by one second between scans. Reports the median as "median_ms".

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
#include "tests/main/BenchDatabase.h"

namespace {

using benchdb::makeDatabase;
using benchdb::Products;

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
BENCHMARK(BM_RecordScan)->Unit(benchmark::kMillisecond)->Iterations(benchSize(200, 2));

}  // namespace
