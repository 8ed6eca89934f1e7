// The stock list of 5,000 products (200 pages of 25 rows) printed into a PDF file, as the
// list-print dialog runs it once the printer is chosen: the layout filled page by page and
// drawn through the printer procedures. The grid's texts are made up as the stock grid shows
// them (codes, names, stock, prices with separators, units).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QPageSize>
#include <QTemporaryDir>
#include <vector>

#include "common/Printer_Properties.h"
#include "main/ListPrintRun.h"
#include "platform/PrintDevice.h"
#include "tests/BenchSupport.h"

namespace {

void StockListToPdf(benchmark::State& state) {
    const int products = benchSize(5000, 60);
    QTemporaryDir dir;
    qputenv("ORV_PRINT_DIR", dir.path().toUtf8());
    qputenv("ORV_MSGBOX_LOG", QDir(dir.path()).filePath(QStringLiteral("boxes.log")).toUtf8());
    std::vector<QStringList> rows;
    rows.reserve(products);
    for (int i = 0; i < products; ++i)
        rows.push_back({QStringLiteral("P%1").arg(i, 5, 10, QChar('0')),
                        QStringLiteral("商品名 その%1").arg(i), QString::number(i % 500),
                        QStringLiteral("1,200"), QStringLiteral("12,345"), QString(), QString(),
                        QStringLiteral("個"), QStringLiteral("5")});
    const ListGridSource grid{products,
                              [&rows](int col, int row) { return rows[row - 1][col - 1]; }};
    const auto kind = ListPrintRun::Kind::Stock;
    const int pages = ListPrintRun::pageCount(kind, products);
    ListPrintRun::Header header;
    header.searchTime = QDateTime(QDate(2024, 4, 15), QTime(12, 0));

    ResetPrinter();
    for (auto _ : state) {
        PrintDevice& device = CurrentPrinter();
        device.setPageSize(QPageSize(QPageSize::A4));
        device.setOrientation(PrintDevice::Landscape);
        if (PrinterSelect(nullptr) != 0) {
            state.SkipWithError("no printer");
            break;
        }
        const auto layout = ListPrintRun::layoutFor(kind);
        if (!ListPrintRun::print(*layout, kind, {pages, 1, pages}, header, grid)) {
            state.SkipWithError("the print failed");
            break;
        }
        state.PauseTiming();
        for (const QString& pdf : QDir(dir.path()).entryList({QStringLiteral("*.pdf")}))
            QFile::remove(QDir(dir.path()).filePath(pdf));
        state.ResumeTiming();
    }
    ResetPrinter();
    state.counters["pages"] = pages;
    qunsetenv("ORV_PRINT_DIR");
    qunsetenv("ORV_MSGBOX_LOG");
}
BENCHMARK(StockListToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
