// Filling a movement grid of 17 columns with redraw off, as a period search does (text,
// amounts with separators, a check box, date and time, hidden bookkeeping), the same with
// amounts of every width, a scanned row inserted on top of a full grid, and sorting.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/SpreadGrid.h"
#include "tests/BenchSupport.h"

namespace {

const int kRows = benchSize(200000, 2000);

void setUpColumns(SpreadGrid& g) {
    g.setMaxCols(17);
    g.setRow(-1);
    for (int c : {3, 4, 5, 6, 11, 15, 16}) {
        g.setCol(c);
        g.setCellType(CellTypeNumber);
        g.setTypeNumberShowSep(true);
    }
    g.setCol(8);
    g.setCellType(CellTypeCheckBox);
    g.setCol(12);
    g.setCellType(CellTypeDate);
    g.setCol(13);
    g.setCellType(CellTypeTime);
    g.setCol(14);
    g.setTypeMaxEditLen(100);
    for (int c : {1, 2, 6, 7, 9, 10}) {
        g.setCol(c);
        g.setLock(true);
    }
    for (int c : {15, 16, 17}) g.setColWidth(c, 0);
    g.setColCode(1);  // the product code, sized to the widest
}

void showMovementGrid(SpreadGrid& g) {
    g.resize(900, 500);
    g.show();
    setUpColumns(g);
}

void fill(SpreadGrid& g, int rows) {
    g.setReDraw(false);
    g.setMaxRows(rows);
    for (int r = 1; r <= rows; ++r) {
        const QString n = QString::number(r);
        g.SetText(1, r, QStringLiteral("4901234") + n);
        g.SetText(2, r, QStringLiteral("商品名 ") + n);
        g.SetText(3, r, QStringLiteral("0000150"));
        g.SetText(4, r, QStringLiteral("0000012"));
        g.SetText(5, r, QStringLiteral("0000000"));
        g.SetText(6, r, QStringLiteral("1,800"));
        g.SetText(7, r, QStringLiteral("仕入先"));
        g.SetText(8, r, QStringLiteral("1"));
        g.SetText(9, r, QStringLiteral("担当者"));
        g.SetText(10, r, QStringLiteral("個"));
        g.SetText(11, r, QStringLiteral("0000000"));
        g.SetText(12, r, QStringLiteral("2005/04/01"));
        g.SetText(13, r, QStringLiteral("09:05:03"));
        g.SetText(14, r, QString());
        g.SetText(15, r, QStringLiteral("0000000"));
        g.SetText(16, r, QStringLiteral("0000012"));
        g.SetText(17, r, n);
    }
    g.setReDraw(true);
}

// Arg: rows. The counter shows the process's resident memory with the grid full.
void BM_Fill17ColumnsRedrawOff(benchmark::State& state) {
    const int rows = benchSize(static_cast<int>(state.range(0)), 1000);
    SpreadGrid grid;
    showMovementGrid(grid);
    for (auto _ : state) {
        grid.setMaxRows(0);
        fill(grid, rows);
        QApplication::processEvents();  // the one repaint after redraw comes back on
        benchmark::DoNotOptimize(grid.GetText(17, rows));
    }
    state.counters["resident_MB"] = residentMb();
}
BENCHMARK(BM_Fill17ColumnsRedrawOff)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Amounts of every width, the negative ones red and bold as on the stock page's breakdown, so
// the number columns widen many times during the fill.
void BM_FillAmountsOfEveryWidth(benchmark::State& state) {
    const int rows = benchSize(200000, 1000);
    SpreadGrid grid;
    showMovementGrid(grid);
    for (auto _ : state) {
        grid.setReDraw(false);
        grid.setMaxRows(0);
        grid.setMaxRows(rows);
        for (int r = 1; r <= rows; ++r) {
            const qint64 amount = qint64(r) * 7919 * (r % 3 == 0 ? -1 : 1);
            grid.SetText(4, r, QString::number(amount % 10000000));
            grid.SetText(6, r, QString::number(amount * (r % 1000)));
            if (amount < 0) {
                grid.setCol(6);
                grid.setRow(r);
                grid.setForeColor(QColor(255, 0, 0));
                grid.setFontBold(true);
            }
        }
        grid.setReDraw(true);
        QApplication::processEvents();
        benchmark::DoNotOptimize(grid.GetText(6, rows));
    }
}
BENCHMARK(BM_FillAmountsOfEveryWidth)->Unit(benchmark::kMillisecond);

// A scan on the receiving page: one more row, everything moved down, the new row written,
// the highlight moved to it and painted.
void BM_InsertScannedRowOnTop(benchmark::State& state) {
    SpreadGrid grid;
    showMovementGrid(grid);
    fill(grid, kRows);
    QApplication::processEvents();
    qint64 n = 0;
    for (auto _ : state) {
        grid.setMaxRows(grid.MaxRows() + 1);
        grid.setRow(1);
        grid.setAction(ActionInsertRow);
        const QString code = QStringLiteral("4909999") + QString::number(++n);
        grid.SetRowText(
            1, {code, QStringLiteral("商品名"), QStringLiteral("0000150"),
                QStringLiteral("0000001"), QStringLiteral("0000000"), QStringLiteral("150"),
                QStringLiteral("仕入先"), QStringLiteral("1"), QStringLiteral("担当者"),
                QStringLiteral("個"), QStringLiteral("0000000"), QStringLiteral("2005/04/01"),
                QStringLiteral("09:05:03"), QString(), QStringLiteral("0000000"),
                QStringLiteral("0000001"), QString::number(kRows + n)});
        grid.SetActiveCell(4, 1);
        grid.repaint();
        benchmark::DoNotOptimize(grid.GetText(1, 1));
    }
    state.counters["rows"] = grid.MaxRows();
}
BENCHMARK(BM_InsertScannedRowOnTop)->Unit(benchmark::kMillisecond);

// A header click on a full list: three keys over every column.
void BM_Sort10000x17ThreeKeys(benchmark::State& state) {
    const int rows = benchSize(10000, 1000);
    SpreadGrid grid;
    showMovementGrid(grid);
    for (auto _ : state) {
        state.PauseTiming();
        fill(grid, rows);
        for (int r = 1; r <= rows; ++r) grid.SetText(4, r, QString::number((r * 7919) % 10007));
        state.ResumeTiming();
        grid.setReDraw(false);
        grid.Sort(1, 1, 17, rows, {4, 1, 2},
                  {SortKeyOrderDescending, SortKeyOrderAscending, SortKeyOrderAscending});
        grid.setReDraw(true);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Sort10000x17ThreeKeys)->Unit(benchmark::kMillisecond);

}  // namespace
