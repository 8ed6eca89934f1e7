// Master's writers while another program holds the data file's write lock: a short lock is
// waited out and the change stored on top of the other program's; a lock held past the wait
// gives the error box, leaves the data as it was and the page ready to try again.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "master/HanPage.h"
#include "storekeep/SqliteDb.h"
#include "tests/master/MasterFixture.h"
#include "tests/storekeep/LockHolder.h"

namespace {

constexpr int kLongHoldMs = SqliteDb::BusyWaitMs + 2500;

bool waitedOut(int holdMs) { return holdMs < SqliteDb::BusyWaitMs; }

std::string holdName(int holdMs) {
    return waitedOut(holdMs) ? std::to_string(holdMs) + "ms" : std::string("PastTheWait");
}

// Runs the fixture's work while another program holds the write lock for `holdMs`; that
// program runs `statement` in its lock and must get its commit through.
class LockedWrite : public MasterFixture {
protected:
    // What any other program sees: the first column of the first row, committed data only.
    QString committed(const QString& sql) const {
        QString out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }

    void whileLocked(int holdMs, const QString& statement, const std::function<void()>& work) {
        LockHolder other(dbPath(), holdMs, statement);
        ASSERT_TRUE(other.holding());
        QFile::remove(boxLog());
        work();
        QCoreApplication::processEvents();  // back in the loop, idle
        EXPECT_EQ(other.finish(), 0) << "the other program's commit went through";
    }

    // A wait that ran out, and only that, is told in the data store's box with its number.
    void expectWaitBox(bool refused) {
        bool shown = false;
        for (const QJsonObject& b : boxes())
            if (b["title"].toString() == QStringLiteral("Storekeep")) {
                shown = true;
                EXPECT_TRUE(b["text"].toString().contains(QStringLiteral("3218")))
                    << b["text"].toString().toStdString();
            }
        EXPECT_EQ(shown, refused);
    }
};

// ----- the list pages -----------------------------------------------------------------------

enum class Op { Register, Update, Delete };

struct ListCase {
    int page;
    Op op;
    int holdMs;
};

struct PageFacts {
    const char* name;
    const char* table;
    int printCol;           // its change in the entry row registers the row
    QStringList moreCells;  // the entry row's cells after the name
};

PageFacts facts(int page) {
    switch (page) {
        case frmMaster::Products:
            return {"Products", "Master", 9, {"100", "1", "150", "1", "0", "個"}};
        case frmMaster::Partners:
            return {"Partners", "KokyakuTB", 10, {}};
        default:
            return {"Staff", "UsrTB", 5, {}};
    }
}

class ListPageWaitTest : public LockedWrite, public ::testing::WithParamInterface<ListCase> {
protected:
    const ListCase& c() const { return GetParam(); }
    PageFacts page() const { return facts(c().page); }
    ListPage& shown() { return list(c().page); }
    SpreadGrid& grid() { return *shown().Sprd; }

    // R1 and R2 listed on the page; on the products page R2 is made of R1.
    void SetUp() override {
        LockedWrite::SetUp();
        if (HasFatalFailure()) return;
        for (const auto& [code, name] : {std::pair{"R1", "元"}, std::pair{"R2", "二"}}) {
            if (c().page == frmMaster::Products)
                addProduct(code, name);
            else
                insert(page().table, {"Code", "Name"}, {code, name});
        }
        if (c().page == frmMaster::Products)
            insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"},
                   {"R2", "00001", "R1", "1"});
        showForm();
        m_form->SSTab_mas->setCurrentIndex(c().page);
        enter(c().page, QStringLiteral("R*"));
        ASSERT_EQ(grid().MaxRows(), 3);
    }

    // Up to the user's last step.
    void prepare() {
        if (c().op == Op::Register) {
            enter(c().page, QStringLiteral("N1"));
            const int row = grid().MaxRows();
            QStringList cells = QStringList{QStringLiteral("新")} + page().moreCells;
            for (int i = 0; i < cells.size(); ++i) grid().SetText(i + 2, row, cells[i]);
        } else if (c().op == Op::Update) {
            edit(c().page, 2, 1, QStringLiteral("新"));
        }
    }
    // The user's last step, answering the boxes on the way.
    void run() {
        switch (c().op) {
            case Op::Register:
                shown().Sprd_Change(page().printCol, grid().MaxRows());
                break;
            case Op::Update:
                answer({"yes", "ok"});
                shown().cmdUpdate_Click();
                break;
            case Op::Delete:
                grid().SetActiveCell(2, 1);
                answer({"yes", "ok"});
                shown().cmdDelete_Click();
                break;
        }
    }

    QStringList expectedBoxes(bool done) const {
        switch (c().op) {
            case Op::Register:
                return done ? QStringList{}
                            : QStringList{"Storekeep", QStringLiteral("データベースエラー")};
            case Op::Update:
                return {QStringLiteral("更新の確認"),
                        done ? QStringLiteral("更新の完了") : QStringLiteral("Storekeep")};
            case Op::Delete:
                return {QStringLiteral("削除の確認"),
                        done ? QStringLiteral("削除の完了") : QStringLiteral("Storekeep")};
        }
        return {};
    }

    // The page's table, and on the products page the stock rows and the links as well.
    QString state(const std::function<QString(const QString&)>& read) const {
        QString s = read(QStringLiteral("SELECT group_concat(Code || '=' || Name, ' ') FROM "
                                        "(SELECT Code, Name FROM %1 ORDER BY Code)")
                             .arg(page().table));
        if (c().page == frmMaster::Products)
            s += " | " +
                 read(
                     "SELECT group_concat(Code, ' ') FROM (SELECT Code FROM ZaikoTB ORDER BY "
                     "Code)") +
                 " | " + read("SELECT group_concat(Code || '>' || HSeihinCD, ' ') FROM HSeihinTB");
        return s;
    }
    QString expectedState(bool done) const {
        QString rows = "OTHER=other R1=元 R2=二", stock = "R1 R2", links = "R2>R1";
        if (done && c().op == Op::Register) {
            rows = "N1=新 OTHER=other R1=元 R2=二";
            stock = "N1 R1 R2";
        } else if (done && c().op == Op::Update) {
            rows = "OTHER=other R1=新 R2=二";
        } else if (done && c().op == Op::Delete) {
            rows = "OTHER=other R2=二";
            stock = "R2";
            links = "";
        }
        return c().page == frmMaster::Products ? rows + " | " + stock + " | " + links : rows;
    }
    QString committedState() const {
        return state([this](const QString& sql) { return committed(sql); });
    }
    // As this program's own connection sees it: a write left pending shows here.
    QString ownState() {
        return state([this](const QString& sql) { return value(sql); });
    }
    int expectedRows(bool done) const {
        if (!done) return 3;
        return c().op == Op::Register ? 4 : c().op == Op::Delete ? 2 : 3;
    }
};

TEST_P(ListPageWaitTest, AShortLockIsWaitedOutAndALongOneChangesNothing) {
    prepare();
    whileLocked(
        c().holdMs,
        QStringLiteral("INSERT INTO %1 (Code, Name) VALUES ('OTHER', 'other')").arg(page().table),
        [&] { run(); });
    const bool done = waitedOut(c().holdMs);
    EXPECT_EQ(boxTitles(), expectedBoxes(done));
    expectWaitBox(!done);
    EXPECT_EQ(committedState(), expectedState(done));
    EXPECT_EQ(ownState(), expectedState(done));
    EXPECT_EQ(grid().MaxRows(), expectedRows(done));
    EXPECT_EQ(shown().Changed(), !done && c().op == Op::Update);
    if (done) return;

    // The page kept what the user did: the same step stores it once the lock is gone.
    QFile::remove(boxLog());
    run();
    EXPECT_EQ(boxTitles(), expectedBoxes(true));
    EXPECT_EQ(committedState(), expectedState(true));
    EXPECT_EQ(grid().MaxRows(), expectedRows(true));
    EXPECT_FALSE(shown().Changed());
}

std::string listCaseName(const ::testing::TestParamInfo<ListCase>& info) {
    static const char* const ops[] = {"Register", "Update", "Delete"};
    return std::string(facts(info.param.page).name) + "_" + ops[static_cast<int>(info.param.op)] +
           "_" + holdName(info.param.holdMs);
}

std::vector<ListCase> listCases() {
    std::vector<ListCase> out;
    for (Op op : {Op::Register, Op::Update, Op::Delete}) {
        // The products page writes two and three tables in one unit: every length of lock.
        for (int ms : {300, 2000, kLongHoldMs}) out.push_back({frmMaster::Products, op, ms});
        for (int page : {frmMaster::Partners, frmMaster::Staff}) out.push_back({page, op, 300});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Pages, ListPageWaitTest, ::testing::ValuesIn(listCases()), listCaseName);

// ----- the bill-of-materials page -----------------------------------------------------------

enum class HanOp { Link, Update, Remove };

class HanPageWaitTest : public LockedWrite,
                        public ::testing::WithParamInterface<std::tuple<HanOp, int>> {
protected:
    HanOp op() const { return std::get<0>(GetParam()); }
    int holdMs() const { return std::get<1>(GetParam()); }
    HanPage& han() { return *static_cast<HanPage*>(m_form->page(frmMaster::Han)); }

    // A is made of B and C, and is the chosen source.
    void SetUp() override {
        LockedWrite::SetUp();
        if (HasFatalFailure()) return;
        for (const char* code : {"A", "B", "C", "D"}) addProduct(code, code);
        insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"A", "00001", "B", "1"});
        insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"A", "00002", "C", "1"});
        showForm();
        m_form->SSTab_mas->setCurrentIndex(frmMaster::Han);
        QApplication::processEvents();
        scan("A");
        ASSERT_EQ(shownCodes(), QStringLiteral("B C"));
    }
    void scan(const QString& code) {
        han().txtbarhan->setText(code);
        short key = 13;
        han().CodeBoxKeyPress(key);
    }
    QString shownCodes() {
        QStringList out;
        for (int r = 1; r <= han().Sprd_Han->MaxRows(); ++r) out << han().Sprd_Han->GetText(2, r);
        return out.join(' ');
    }

    void prepare() {
        if (op() == HanOp::Link) {
            han().Kinou('H');  // scanned codes now link to the source
        } else if (op() == HanOp::Update) {
            han().Sprd_Han->SetText(4, 1, QStringLiteral("7"));
            han().Sprd_Han_Change(4, 1);
        }
    }
    void run() {
        switch (op()) {
            case HanOp::Link:
                scan("D");
                break;
            case HanOp::Update:
                answer({"yes", "ok"});
                han().Kinou('I');
                break;
            case HanOp::Remove:
                han().Sprd_Han->SetActiveCell(4, 1);
                answer({"yes", "ok"});
                han().Kinou('J');
                break;
        }
    }

    QStringList expectedBoxes(bool done) const {
        switch (op()) {
            case HanOp::Link:
                return done ? QStringList{} : QStringList{"Storekeep"};
            case HanOp::Update:
                return {QStringLiteral("更新の確認"),
                        done ? QStringLiteral("更新の完了") : QStringLiteral("Storekeep")};
            case HanOp::Remove:
                return {QStringLiteral("削除の確認"),
                        done ? QStringLiteral("削除の完了") : QStringLiteral("Storekeep")};
        }
        return {};
    }
    static QString linksQuery() {
        return QStringLiteral(
            "SELECT group_concat(Code || '/' || Renban || '/' || HSeihinCD || '/' || Suuryou, "
            "' ') FROM (SELECT * FROM HSeihinTB ORDER BY Code, Renban)");
    }
    QString expectedLinks(bool done) const {
        if (!done) return "A/00001/B/1 A/00002/C/1 B/00001/D/2";
        switch (op()) {
            case HanOp::Link:
                return "A/00001/B/1 A/00002/C/1 A/00003/D/1 B/00001/D/2";
            case HanOp::Update:
                return "A/00001/B/7 A/00002/C/1 B/00001/D/2";
            case HanOp::Remove:
                return "A/00001/C/1 B/00001/D/2";
        }
        return {};
    }
    QString expectedShown(bool done) const {
        if (!done) return "B C";
        return op() == HanOp::Link ? "B C D" : op() == HanOp::Remove ? "C" : "B C";
    }
};

TEST_P(HanPageWaitTest, AShortLockIsWaitedOutAndALongOneChangesNothing) {
    prepare();
    whileLocked(holdMs(),
                QStringLiteral("INSERT INTO HSeihinTB (Code, Renban, HSeihinCD, Suuryou) "
                               "VALUES ('B', '00001', 'D', '2')"),
                [&] { run(); });
    const bool done = waitedOut(holdMs());
    EXPECT_EQ(boxTitles(), expectedBoxes(done));
    expectWaitBox(!done);
    EXPECT_EQ(committed(linksQuery()), expectedLinks(done));
    EXPECT_EQ(value(linksQuery()), expectedLinks(done));
    EXPECT_EQ(shownCodes(), expectedShown(done));
    EXPECT_EQ(han().Changed(), !done && op() == HanOp::Update);
    if (done) return;

    QFile::remove(boxLog());
    run();
    EXPECT_EQ(boxTitles(), expectedBoxes(true));
    EXPECT_EQ(committed(linksQuery()), expectedLinks(true));
    EXPECT_EQ(shownCodes(), expectedShown(true));
    EXPECT_FALSE(han().Changed());
}

std::string hanCaseName(const ::testing::TestParamInfo<std::tuple<HanOp, int>>& info) {
    static const char* const ops[] = {"Link", "Update", "Remove"};
    return std::string(ops[static_cast<int>(std::get<0>(info.param))]) + "_" +
           holdName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Links, HanPageWaitTest,
                         ::testing::Values(std::tuple{HanOp::Link, 300},
                                           std::tuple{HanOp::Update, 300},
                                           std::tuple{HanOp::Remove, 300},
                                           std::tuple{HanOp::Link, kLongHoldMs},
                                           std::tuple{HanOp::Update, kLongHoldMs},
                                           std::tuple{HanOp::Remove, kLongHoldMs}),
                         hanCaseName);

}  // namespace
