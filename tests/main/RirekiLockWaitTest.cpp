// The history save and load while another program holds the data file's write lock: a short
// lock is waited out and the carried-over stock counts that program's change; a lock held
// past the wait gives the error box and leaves the live data, the register and the files as
// they were, ready for the next try.
#include <QCoreApplication>
#include <QDir>

#include <string>
#include <tuple>

#include "main/RirekiLoad.h"
#include "main/RirekiSave.h"
#include "settings/layoutcfg/c_ListIniFileIO.h"
#include "storekeep/SqliteDb.h"
#include "tests/main/HistoryJobFixture.h"
#include "tests/storekeep/HistoryTestSupport.h"
#include "tests/storekeep/LockHolder.h"

namespace {

using namespace HistoryRows;

enum class Job { Save, Load };

constexpr int kLongHoldMs = SqliteDb::BusyWaitMs + 2500;

// Stock of A 10, a receipt in January (3) and one in February (1); January is the period.
class RirekiLockWaitTest : public HistoryJobFixture,
                           public ::testing::WithParamInterface<std::tuple<Job, int>> {
protected:
    void SetUp() override {
        HistoryJobFixture::SetUp();
        stock(*live, "A", "10", "0");
        receipt(*live, "20250105080000", "A", "20250105", "0000003");
        receipt(*live, "20250201080000", "A", "20250201", "0000001");
        live->DBCommite();
    }
    Job job() const { return std::get<0>(GetParam()); }
    int holdMs() const { return std::get<1>(GetParam()); }

    int save() {
        RirekiSave saver(*live, listIni);
        return saver.Save(ORV_TEMPLATE_DB, "20250101", "20250131", folder, kFile, "rrk");
    }
    int load() {
        RirekiLoad loader(*live, listIni);
        if (!loader.FindRegistered("RRK20250101-20250131", "rrk")) return -9;
        return loader.Load(folder + "/" + kFile, folder);
    }
    int run() { return job() == Job::Save ? save() : load(); }

    // The live receipts, the stock row, the register and the history folder.
    QStringList state() {
        return dump(*live, "SELECT InpDate FROM InpTB ORDER BY InpDate") +
               dump(*live, "SELECT Code, ZaikoSuu, KuriSuu FROM ZaikoTB") +
               dump(*live, "SELECT DateFrom, DateTo FROM RirekiTB") +
               QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }
    // The period saved, or every receipt live: A's stock and carried-over stock with them.
    QStringList saved(const QString& stockAndKuri) const {
        return {"20250201080000", "A|" + stockAndKuri, "20250101|20250131", kFile};
    }
    QStringList loaded(const QString& stockAndKuri) const {
        return {"20250105080000", "20250201080000", "A|" + stockAndKuri};
    }
    QStringList before() const { return job() == Job::Save ? loaded("10|0") : saved("10|9"); }
    // After the job, the other program's 100 added to A's stock: done, or as it was.
    QStringList expected(bool done) const {
        if (job() == Job::Save) return done ? saved("110|109") : loaded("110|0");
        return done ? loaded("110|106") : saved("110|9");
    }
};

TEST_P(RirekiLockWaitTest, AShortLockIsWaitedOutAndALongOneChangesNothing) {
    if (job() == Job::Load) {
        ASSERT_EQ(save(), 0);
    }
    // Main has read since its last commit, as it has after showing any page.
    ASSERT_EQ(state(), before());
    const bool done = holdMs() < SqliteDb::BusyWaitMs;
    {
        // A hold past the wait lasts until the job is done, however late it runs.
        LockHolder other(dbPath, done ? holdMs() : LockHolder::UntilFinish,
                         QStringLiteral("UPDATE ZaikoTB SET ZaikoSuu = CAST(ZaikoSuu AS INTEGER) "
                                        "+ 100 WHERE Code = 'A'"));
        ASSERT_TRUE(other.holding());
        EXPECT_EQ(run(), done ? 0 : -1);
        QCoreApplication::processEvents();  // back in the loop, idle
        EXPECT_EQ(other.finish(), 0) << "the other program's commit went through";
    }
    const QList<QJsonObject> shown = boxes();
    if (done) {
        EXPECT_TRUE(shown.isEmpty());
    } else {
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0]["title"].toString(), QStringLiteral("Storekeep"));
        EXPECT_TRUE(shown[0]["text"].toString().contains(QStringLiteral("3218")))
            << shown[0]["text"].toString().toStdString();
    }
    EXPECT_EQ(state(), expected(done));  // nothing left pending on this connection
    live->DBRollback();
    EXPECT_EQ(state(), expected(done));  // committed
    if (done) return;

    ASSERT_EQ(run(), 0);
    live->DBRollback();
    EXPECT_EQ(state(), expected(true));
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Job, int>>& info) {
    const int ms = std::get<1>(info.param);
    return std::string(std::get<0>(info.param) == Job::Save ? "Save_" : "Load_") +
           (ms < SqliteDb::BusyWaitMs ? std::to_string(ms) + "ms" : std::string("PastTheWait"));
}

INSTANTIATE_TEST_SUITE_P(SaveAndLoad, RirekiLockWaitTest,
                         ::testing::Values(std::tuple{Job::Save, 300}, std::tuple{Job::Save, 2000},
                                           std::tuple{Job::Save, kLongHoldMs},
                                           std::tuple{Job::Load, 300},
                                           std::tuple{Job::Load, kLongHoldMs}),
                         caseName);

}  // namespace
