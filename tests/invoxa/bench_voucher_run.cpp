// A 100-page voucher run to PDF: 700 item rows on the plain small A4 invoice layout, drawn
// through the printer procedures onto the real printer device writing a PDF file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/Printer_Properties.h"
#include "invoxa/VoucherPrintRun.h"
#include "settings/printcfg/c_RptIniFileIO.h"

namespace {

VoucherSnapshot voucher(int rows) {
    VoucherSnapshot s;
    s.yyyy = "2026";
    s.mm = "01";
    s.dd = "05";
    s.onesName = "オルベイン商事株式会社";
    s.onesAddress = "東京都千代田区丸の内一丁目一番一号　オルベインビル八階";
    s.onesTel = "03-1234-5678";
    s.onesFax = "03-1234-5679";
    s.accountCaption1 = s.accountCaption2 = "振込先";
    s.account1 = "みずほ銀行　本店　普通１２３４５６７";
    s.kykName = "東京商店";
    s.kykTitle = "御中";
    s.kykAddress = "大阪府大阪市北区梅田三丁目三番三号";
    s.total = "77,000,000";
    s.seikyuTitle[0] = "請　求　書";
    s.seikyuTitle[1] = "納品書（控）";
    s.youCode = "C001";
    // The loop runs 1 to `rows` inclusive, so voucher(700) gives exactly 700 lines.
    for (int r = 1; r <= rows; ++r)
        s.rows << QStringList{QStringLiteral("P%1").arg(r, 6, 10, QChar(u'0')),
                              "六角ボルト　Ｍ６×２０",
                              "1,000",
                              "100",
                              "個",
                              "",
                              "110,000",
                              "至急　午前着",
                              ""};
    return s;
}

void BM_HundredPageVoucherRunToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("ORV_PRINT_DIR", dir.filePath("pdf").toUtf8());
    // The environment variable and its folder are both set before any iteration, so every run
    // targets the same folder inside the temporary directory.
    QDir().mkpath(dir.filePath("pdf"));
    const QString ini = dir.filePath("OrvPrint.ini");
    // Opening with WriteOnly creates an empty ini file, and the temporary QFile closes it at the
    // end of the statement.
    QFile(ini).open(QIODevice::WriteOnly);
    c_RptIniFileIO rpt;
    rpt.setPath(dir.path());
    VoucherPrintRun::Choice choice;
    choice.seikyuLayout = "frmRpt_Line_Seikyu_Small";
    choice.seikyu = true;
    choice.plain = true;
    // With first 1 and last 100, every one of the 100 pages is selected.
    choice.pageCount = 100;
    choice.first = 1;
    choice.last = 100;
    // The snapshot is built once, outside the timed loop, so only the print run is measured.
    const VoucherSnapshot snapshot = voucher(700);
    for (auto _ : state) {
        ResetPrinter();
        const auto outcome =
            VoucherPrintRun::run(nullptr, choice, snapshot, rpt, ini, PrintIniBatch());
        // A failed run marks the benchmark as an error rather than reporting a time.
        if (outcome != VoucherPrintRun::Outcome::Done) state.SkipWithError("the run failed");
    }
    ResetPrinter();
}
BENCHMARK(BM_HundredPageVoucherRunToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform has to be chosen before QApplication is constructed, so the run needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
