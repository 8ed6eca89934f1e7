// The receiving page on the database of BenchDatabase.h: a period search of one day (20,000
// rows) and of all ten days (200,000 rows), from the button press to the unlocked, filled
// grid (the large-result question answered Yes by the box log), with the resident memory
// afterwards ("rss_mb"); and the update of 100 edited rows with their stock changes and one
// commit; and a scanned row put on top of a grid of 200,000 rows.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "common/FormLock.h"
#include "common/FormStyle.h"
#include "main/MainModule.h"
#include "main/MovementPage.h"
#include "main/MovementUpdate.h"
#include "main/PeriodBoxes.h"
#include "main/ScanRecorder.h"
#include "main/frmMain.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/printcfg/c_RptIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"
#include "storekeep/TBTable.h"
#include "tests/main/BenchDatabase.h"

namespace {

// One installation with the big database and the main window loaded, made on first use and
// kept for every benchmark of the run.
class Installation {
public:
    static Installation* get() {
        // A failed build is reset to null, so get returns nullptr and a later call tries to build
        // it again.
        static std::unique_ptr<Installation> one;
        if (!one) {
            one = std::make_unique<Installation>();
            if (!one->m_ok) one.reset();
            // Gone with the application, before the window's toolkit is.
            qAddPostRoutine([] { one.reset(); });
        }
        return one.get();
    }

    Installation() : m_dir(QDir::current().filePath(QStringLiteral("bench_movements-XXXXXX"))) {
        QDir root(m_dir.path());
        // The tree is win for Orvsys.ini, orv/DB for the database, orv/Ini for the two copied ini
        // files and run for the locks.
        for (const char* sub : {"win", "orv/DB", "orv/Ini", "run"})
            root.mkpath(QString::fromLatin1(sub));
        const QString orv = root.filePath(QStringLiteral("orv"));
        for (const char* ini : {"OrvList.ini", "OrvPrint.ini"})
            QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/install/") + ini,
                        orv + QStringLiteral("/Ini/") + ini);
        QFile sys(root.filePath(QStringLiteral("win/Orvsys.ini")));
        if (!sys.open(QIODevice::WriteOnly)) return;
        // The system ini points ORVPATH at the orv folder, with CRLF line endings; an early return
        // here leaves m_ok false.
        sys.write(("[FileName]\r\nORVPATH=" + orv + "\r\n").toUtf8());
        sys.close();
        qputenv("ORV_WINDIR", root.filePath(QStringLiteral("win")).toUtf8());
        // The lock folder is made readable, writable and searchable by its owner only.
        QFile::setPermissions(root.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ORV_LOCK_DIR", root.filePath(QStringLiteral("run")).toUtf8());
        qputenv("ORV_MSGBOX_LOG", root.filePath(QStringLiteral("boxes.jsonl")).toUtf8());
        if (!benchdb::makeDatabase(orv + QStringLiteral("/DB/orvsys.mdb"))) return;
        // The running clock and g_BusiDt below both fall on 2020-01-10.
        Clock::setRunningFrom(QDateTime(QDate(2020, 1, 10), QTime(9, 0)));
        g_ListIniFileIO->setPath(orv + QStringLiteral("/Ini"));
        g_RptIniFileIO->setPath(orv + QStringLiteral("/Ini"));
        g_DBCtl = std::make_unique<DBCtl>();
        // Only the file name is passed here, unlike the full path given for the database made
        // above.
        if (g_DBCtl->DBInit(QStringLiteral("orvsys.mdb")) != 0) return;
        MainModule::RegisterWaitWords();
        g_BusiDt = QStringLiteral("20200110");
        m_form = std::make_unique<frmMain>();
        SetMainForm(m_form.get());
        m_form->Form_Load();
        m_form->show();
        // Pending events are handled once so the shown window is fully set up before the first
        // benchmark.
        QApplication::processEvents();
        m_ok = true;
    }
    ~Installation() {
        // The window goes first, then the main-form pointer is cleared, and only then is the
        // database closed.
        m_form.reset();
        SetMainForm(nullptr);
        if (g_DBCtl) g_DBCtl->Class_Terminate();
        g_DBCtl.reset();
    }

    // Valid only on an object with m_ok true, which get guarantees by returning nullptr otherwise.
    frmMain& form() { return *m_form; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<frmMain> m_form;
    bool m_ok = false;
};

void BM_PeriodSearch(benchmark::State& state) {
    Installation* inst = Installation::get();
    if (!inst) {
        state.SkipWithError("could not make the installation");
        return;
    }
    MovementPage& page = *inst->form().Nyu;
    const int days = static_cast<int>(state.range(0));
    // The end date is the day count padded to two digits, so 10 gives "20200110" and 1 gives
    // "20200101".
    page.period->setDates(QStringLiteral("20200101"),
                          QStringLiteral("202001%1").arg(days, 2, 10, QChar('0')));
    for (auto _ : state) {
        // Set again on every press so the large-result question is answered Yes each time.
        qputenv("ORV_MSGBOX_ANSWERS", "yes");
        MsgBoxResetAnswers();
        FormStyle::Press(page.cmdKensaku);
        // The grid must hold days times the per-day receipt count, and the main form must be
        // enabled again, meaning unlocked.
        if (page.Sprd->MaxRows() != days * benchdb::receiptsPerDay() || !inst->form().isEnabled()) {
            state.SkipWithError("the search did not fill the grid");
            break;
        }
    }
    state.counters["rows"] = page.Sprd->MaxRows();
    state.counters["rss_mb"] = residentMb();
}
BENCHMARK(BM_PeriodSearch)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_UpdateHundredEditedRows(benchmark::State& state) {
    Installation* inst = Installation::get();
    if (!inst) {
        state.SkipWithError("could not make the installation");
        return;
    }
    MovementUpdate book(*g_DBCtl, MovementUpdate::Kind::Receipt);
    if (book.load(QStringLiteral("20200105"), QStringLiteral("20200105")) <= 0) {
        state.SkipWithError("nothing loaded");
        return;
    }
    // Rows 1, 1 + step, 1 + 2 * step and so on are spread over the day; with 20,000 rows step is
    // 200, and with fewer than 100 rows step is 0 and each edit lands on row 1.
    const qint32 step = book.buffer().Kensu() / 100;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // 100 rows spread over the day, alternately raised and lowered by one.
        const QString qty = QString::number(round % 2 == 0 ? 4 : 3);
        const QString was = QString::number(round % 2 == 0 ? 3 : 4);
        std::vector<MovementUpdate::Row> rows;
        for (int k = 0; k < 100; ++k) {
            const qint32 n = 1 + k * step;
            book.applyEdit(n, MovementUpdate::ColSuu, qty, qty);
            rows.push_back(
                {k + 1, n, book.code(n), was, qty, QStringLiteral("0"), QStringLiteral("0")});
        }
        ++round;
        state.ResumeTiming();
        if (book.update(rows, Clock::stamp()).outcome != MovementUpdate::Outcome::Done) {
            state.SkipWithError("the update failed");
            break;
        }
    }
}
BENCHMARK(BM_UpdateHundredEditedRows)->Unit(benchmark::kMillisecond);

void BM_ScannedRowOnTopOfAFullGrid(benchmark::State& state) {
    Installation* inst = Installation::get();
    if (!inst) {
        state.SkipWithError("could not make the installation");
        return;
    }
    SpreadGrid& grid = *inst->form().Nyu->Sprd;
    const QStringList cells = {"P00001",   "商品", "120",  "3",  "0", "360",
                               "仕入先",   "1",    "担当", "個", "0", "2020/01/10",
                               "09:00:00", "",     "0",    "3",  "1"};
    // An earlier search may already have filled the shared receiving grid; otherwise it is filled
    // once, with redrawing off.
    if (grid.MaxRows() < benchdb::receipts()) {
        grid.setReDraw(false);
        grid.setMaxRows(benchdb::receipts());
        for (int r = 1; r <= benchdb::receipts(); ++r) grid.SetRowText(r, cells);
        grid.setReDraw(true);
    }
    for (auto _ : state) {
        // Only putTopRow is timed; the paused steps then delete row 1 and lower MaxRows by one so
        // each iteration starts from the same grid.
        ScanRecorder::putTopRow(grid, cells);
        state.PauseTiming();
        grid.setRow(1);
        grid.setAction(ActionDeleteRow);
        grid.setMaxRows(grid.MaxRows() - 1);
        state.ResumeTiming();
    }
    state.counters["rows"] = grid.MaxRows();
}
BENCHMARK(BM_ScannedRowOnTopOfAFullGrid)->Unit(benchmark::kMillisecond);

}  // namespace
