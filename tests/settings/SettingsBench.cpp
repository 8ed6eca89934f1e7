// One settings get from a file of 200 keys: the file is read and searched on every get.
#include <benchmark/benchmark.h>

#include "settings/IniFile.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "tests/settings/IniTestSupport.h"

namespace {

// Ten sections of 19 keys give 190 keys, plus 8 in [Custom]; each value mixes ASCII and non-ASCII
// text.
QByteArray twoHundredKeys() {
    QByteArray text;
    for (int s = 0; s < 10; ++s) {
        text += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < 19; ++k)
            text += "Key" + QByteArray::number(k) + "=value of key " + QByteArray::number(k) +
                    ", 商品名\r\n";
    }
    text +=
        "[Custom]\r\nYouCompany=オルヴァン商事\r\nYouTan =佐藤\r\nYouKeisyou=御中\r\n"
        "YouTel=03-0000-0000\r\nYouFax=03-0000-0001\r\nYouPos =100-0001\r\n"
        "YouAddress=東京都千代田区\r\nYouCode=K001\r\n";
    return text;  // 190 + 8 keys, and the [Rpt_Opt] keys below
}

// FontPich sits in a section appended after all the others, so each get has to pass the whole
// file.
void BM_SettingsGetFrom200Keys(benchmark::State& state) {
    TempWinDir win;
    TempWinDir::write(win.file("OrvPrint.ini"),
                      twoHundredKeys() + "[Rpt_Opt]\r\nOutLine=1\r\nFontPich=大\r\n");
    c_RptIniFileIO ini;
    for (auto _ : state) benchmark::DoNotOptimize(ini.FontPich());
    // Checked after the loop, so a wrong read is reported as an error instead of as a timing.
    if (ini.FontPich() != QStringLiteral("大")) state.SkipWithError("wrong value read");
}
BENCHMARK(BM_SettingsGetFrom200Keys)->Unit(benchmark::kMicrosecond);

void BM_SettingsSetIn200Keys(benchmark::State& state) {
    TempWinDir win;
    TempWinDir::write(win.file("OrvPrint.ini"), twoHundredKeys());
    c_RptIniFileIO ini;
    int n = 0;
    // ++n makes every value different, so each iteration really changes the file.
    for (auto _ : state) ini.setYouCode(QString::number(++n));
}
BENCHMARK(BM_SettingsSetIn200Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
