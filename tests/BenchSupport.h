#pragma once

#include <QFile>
#include <QList>
#include <QtGlobal>

// Under CTest every benchmark runs once as a smoke test ($ORV_BENCH_SMOKE set by
// cmake/OrvTesting.cmake): it must still work, but on little data and one pass, so the
// sanitizer run stays quick. scripts/bench.sh runs them in full for their figures.
inline bool benchSmoke() {
    static const bool on = qEnvironmentVariableIsSet("ORV_BENCH_SMOKE");
    return on;
}

// `full` for a real run, `smoke` for the smoke test.
inline int benchSize(int full, int smoke) { return benchSmoke() ? smoke : full; }

// Resident memory of the process in MB, for a benchmark's counters.
inline double residentMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}
