// Label printing figures: 100 sheets of 44 labels to PDF (target: 1 s) and the page count over
// a grid of 10,000 rows (target: 10 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "common/LabelGridRows.h"
#include "common/LabelPlan.h"
#include "common/LabelPrintJob.h"
#include "labeljet/CLabeljetCtrl.h"
#include "platform/SpreadGrid.h"
#include "platform/SpreadGridConst.h"

namespace {

// Measures printing 100 full label sheets to PDF files in a temporary print folder.
void HundredSheetsToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("ORV_PRINT_DIR", dir.path().toUtf8());
    QList<LabelPlan::Row> rows;
    // Each row has a running number, a 13-character code made of "49" and the index padded with
    // zeros to 11 digits (i = 7 gives "4900000000007"), and a name.
    for (int i = 0; i < 4400; ++i)
        rows.append({i + 1, QStringLiteral("49%1").arg(i, 11, 10, QChar(u'0')),
                     QStringLiteral("商品名 %1").arg(i), true, QString()});
    LabelPlan::Settings s;
    // 4 across by 11 down is 44 labels a sheet, so the 4400 rows make exactly 100 sheets.
    s.last = 4400;
    s.across = 4;
    s.down = 11;
    const LabelPlan plan(rows, s);
    LabelPrintJob::Extras x;
    x.barHeight = 11;
    x.code = true;
    x.codeY = 11;
    x.name = true;
    x.nameY = -3.5;
    for (auto _ : state) {
        CLabeljetCtrl ctl;
        long hdc = 0;
        ctl.SetPrtHdc(hdc);
        const auto result = LabelPrintJob::run(ctl, plan, {10, 13, 48.1, 25.5, 4}, x, 1, 100);
        // SkipWithError marks the run as failed with the job's own message.
        if (!result.ok) state.SkipWithError(result.error.toUtf8().constData());
        // The PDFs are deleted with the timing paused, so each run starts in an empty folder and
        // only the printing is measured.
        state.PauseTiming();
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        state.ResumeTiming();
    }
    qunsetenv("ORV_PRINT_DIR");
}
BENCHMARK(HundredSheetsToPdf)->Unit(benchmark::kMillisecond);

void PageCountOfTenThousandRows(benchmark::State& state) {
    SpreadGrid grid;
    grid.setMaxCols(9);
    grid.setMaxRows(10000);
    grid.setCol(8);
    grid.setRow(-1);
    grid.setCellType(CellTypeCheckBox);
    grid.setReDraw(false);
    for (int r = 1; r <= 10000; ++r) {
        grid.SetText(1, r, QStringLiteral("C%1").arg(r));
        grid.SetText(4, r, QString::number(r % 7));
        // The check column is "1" for two rows in every three; r = 3, 6, 9 and so on get "0".
        grid.SetText(8, r, r % 3 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    LabelPlan::Settings s;
    s.last = 10000;
    s.perQuantity = true;
    s.across = 2;
    s.down = 6;
    s.start = 5;
    for (auto _ : state) {
        // Each iteration reads the 10,000 grid rows again and builds the plan, and DoNotOptimize
        // keeps the page count from being optimised away.
        const LabelPlan plan(LabelGridRows::read(grid, 1, 10000, 8, 4, true, false), s);
        benchmark::DoNotOptimize(plan.pages());
    }
}
BENCHMARK(PageCountOfTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform has to be chosen before QApplication is constructed, so the
    // benchmarks run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
