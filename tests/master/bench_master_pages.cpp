// The products page on a database of 5,000 products: a "*" search from Enter in the code box
// until the grid is filled and the window unlocked, and the registration of one product
// (its product and stock rows in one commit), with the window shown and hidden. Each reports
// the median as "median_ms". The installation lies under the current folder: its file
// system's fsync is part of every commit.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "common/FormLock.h"
#include "master/ListPage.h"
#include "master/MasterMain.h"
#include "master/frmMaster.h"
#include "platform/SpreadGrid.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "settings/syscfg/c_IniFileIO.h"
#include "storekeep/DBCtl.h"

namespace {

// Number of seeded products; a full "*" search shows Products + 1 grid rows, one more than the
// products.
constexpr int Products = 5000;

// True only on SQLITE_OK; SQLite's error message is discarded.
bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs the schema from the source tree, then inserts Products rows into both Master and ZaikoTB
// inside one transaction. It returns false on any failure: once ok is false, the later steps and
// the COMMIT are skipped.
bool makeDatabase(const QString& path) {
    QFile schema(QStringLiteral(ORV_SOURCE_DIR "/storekeep/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly)) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) return false;
    bool ok = exec(db, schema.readAll().constData()) && exec(db, "BEGIN");
    for (const char* sql :
         {"INSERT INTO Master VALUES (?, ?, '', '3', '120', '2', '200', '個', '5', "
          "'20240101000000', '20240101000000')",
          "INSERT INTO ZaikoTB VALUES (?, '10', '0', '20240101000000', '20240101000000')"}) {
        sqlite3_stmt* st = nullptr;
        ok = ok && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
        for (int i = 0; i < Products && ok; ++i) {
            // Codes are zero-padded to five digits, so i = 42 gives "P00042".
            const QByteArray code = QStringLiteral("P%1").arg(i, 5, 10, QChar('0')).toUtf8();
            const QByteArray name = QStringLiteral("商品 %1").arg(i).toUtf8();
            sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
            // The Master statement has two placeholders (code, name) and the ZaikoTB one has only
            // the code, so the name is bound only where a second parameter exists.
            if (sqlite3_bind_parameter_count(st) > 1)
                sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(st) == SQLITE_DONE;
            // Resets the statement so it can be reused for the next row.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// A temporary installation with the database above and Master's window on page 0, shown or
// not (a shown window also pays for its painting).
class Installation {
public:
    // The folder is created under the current directory from a XXXXXX template, so every commit
    // pays that file system's fsync. Ini files, the Orvsys.ini that points ORVPATH at orv, and the
    // environment variables are all in place before DBCtl and the form are created.
    explicit Installation(bool show = true)
        : m_dir(QDir::current().filePath(QStringLiteral("bench_master-XXXXXX"))) {
        QDir root(m_dir.path());
        for (const char* sub : {"win", "orv/DB", "orv/Ini"}) root.mkpath(QString::fromLatin1(sub));
        const QString orv = root.filePath(QStringLiteral("orv"));
        for (const char* ini : {"OrvList.ini", "OrvPrint.ini"})
            QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/install/") + ini,
                        orv + QStringLiteral("/Ini/") + QString::fromLatin1(ini));
        QFile sys(root.filePath(QStringLiteral("win/Orvsys.ini")));
        if (sys.open(QIODevice::WriteOnly))
            sys.write(QStringLiteral("[FileName]\r\nORVPATH=%1\r\n").arg(orv).toUtf8());
        sys.close();
        qputenv("ORV_WINDIR", root.filePath(QStringLiteral("win")).toUtf8());
        qputenv("ORV_MSGBOX_LOG", root.filePath(QStringLiteral("boxes.jsonl")).toUtf8());
        m_ok = makeDatabase(orv + QStringLiteral("/DB/orvsys.mdb"));
        g_ListIniFileIO->setPath(orv + QStringLiteral("\\Ini"));
        g_DBCtl = std::make_unique<DBCtl>();
        // m_ok is chained, so a database that could not be built skips DBInit and reports failure.
        m_ok = m_ok && g_DBCtl->DBInit(QStringLiteral("orvsys.mdb")) == 0;
        MasterMain::RegisterWaitWords();
        form = std::make_unique<frmMaster>();
        SetMainForm(form.get());
        form->Form_Load();
        if (show) form->show();
        QApplication::processEvents();
    }
    // Teardown runs in the reverse order of construction: the form goes first, then the main-form
    // pointer, the database and the global settings objects. The temporary folder is removed
    // afterwards, when m_dir is destroyed.
    ~Installation() {
        form.reset();
        SetMainForm(nullptr);
        if (g_DBCtl) g_DBCtl->Class_Terminate();
        g_DBCtl.reset();
        g_ListIniFileIO.reset();
        g_IniFileIO.reset();
    }
    bool ok() const { return m_ok; }
    ListPage& products() { return *static_cast<ListPage*>(form->page(frmMaster::Products)); }

    std::unique_ptr<frmMaster> form;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// nth_element only partly sorts ms, which is enough to place the middle value. With an even count
// it takes the upper middle: for 10 samples, index 5, the sixth smallest.
void reportMedian(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
}

// Each Enter is timed from just before CodeBoxKeyPress until it returns. The check afterwards
// requires the grid to be full and the form enabled again, so the search must have finished within
// that call.
void BM_ProductsStarSearch(benchmark::State& state) {
    Installation inst;
    if (!inst.ok()) {
        state.SkipWithError("could not make the installation");
        return;
    }
    ListPage& page = inst.products();
    std::vector<double> ms;
    for (auto _ : state) {
        page.txtbar->setText(QStringLiteral("*"));
        const auto start = Clock::now();
        short key = 13;
        page.CodeBoxKeyPress(key);
        ms.push_back(msSince(start));
        if (page.Sprd->MaxRows() != Products + 1 || !inst.form->isEnabled()) {
            state.SkipWithError("the list is not complete");
            break;
        }
    }
    reportMedian(state, ms);
}
// Fixed at 10 iterations, all run on one installation.
BENCHMARK(BM_ProductsStarSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RegisterOneProduct(benchmark::State& state) {
    // Argument 1 shows the window and 0 keeps it hidden, so the difference is the cost of
    // painting.
    Installation inst(state.range(0) != 0);
    if (!inst.ok()) {
        state.SkipWithError("could not make the installation");
        return;
    }
    ListPage& page = inst.products();
    SpreadGrid& grid = *page.Sprd;
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        // Typing the cells is kept out of the framework's timing; only Sprd_Change is timed.
        state.PauseTiming();
        const int row = grid.MaxRows();
        // Codes N0, N1, … are unique, so each of the 200 iterations registers a new product, and
        // the database grows by one product and one stock row per iteration.
        const QStringList cells = {QStringLiteral("N%1").arg(i++),
                                   QStringLiteral("新商品"),
                                   "100",
                                   "1",
                                   "150",
                                   "1",
                                   "0",
                                   "個"};
        for (int c = 0; c < cells.size(); ++c) grid.SetText(c + 1, row, cells[c]);
        state.ResumeTiming();
        const auto start = Clock::now();
        // A change in column 9 of the entry row starts the registration; success shows as one more
        // grid row.
        page.Sprd_Change(9, row);
        ms.push_back(msSince(start));
        if (grid.MaxRows() != row + 1) {
            state.SkipWithError("the product was not registered");
            break;
        }
    }
    reportMedian(state, ms);
}
BENCHMARK(BM_RegisterOneProduct)
    ->ArgName("shown")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace
