// Master's writers while another program holds the data file: a short write lock is waited out
// and the change stored on top of the other program's; a write lock held past the wait, or a
// read that keeps the commit from finishing, gives the box that says another program is using
// the data, and a limit on the size of a file the box that names it, also a limit that leaves
// room for a page when the step needs several. Either leaves the data as it was and the page as
// the user left it (its rows, its current row and the focus), and the same step, pressed again
// without choosing anew, stores it once the file is free. A full disk is named with its folder,
// and the unit the engine rolled back is never committed after it.
#include <sqlite3.h>

#include <QFileInfo>
#include <QLocale>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "master/HanPage.h"
#include "storekeep/SqliteDb.h"
#include "tests/LimitForThisProcess.h"
#include "tests/ReadLockHolder.h"
#include "tests/SmallDisk.h"
#include "tests/master/MasterFixture.h"
#include "tests/storekeep/LockHolder.h"

namespace {

constexpr int kLongHoldMs = SqliteDb::BusyWaitMs + 2500;

// How the data file is held while the page writes.
struct Hold {
    enum Kind { Writer, Reader, SizeLimit, SizeLimitAtTheEdge, DiskFull } kind;
    int ms = 0;  // how long a writer holds its lock

    bool waitedOut() const { return kind == Writer && ms < SqliteDb::BusyWaitMs; }
    std::string name() const {
        switch (kind) {
            case Writer:
                return waitedOut() ? "Writer" + std::to_string(ms) + "ms" : "WriterPastTheWait";
            case Reader:
                return "ReaderPastTheWait";
            case SizeLimit:
                return "SizeLimit";
            case SizeLimitAtTheEdge:
                return "SizeLimitAtTheEdge";
            case DiskFull:
                return "DiskFull";
        }
        return {};
    }
};

// Smaller than the journal of any write, larger than the box log of one step.
constexpr rlim_t kLimitBytes = 8192;
// Above the data file at the edge: room for one new page and a half, where the step needs two.
constexpr qint64 kEdgeRoom = 6000;

// Runs the fixture's work while another program holds the data file (`hold`); that program runs
// `statement`: a writer in its lock, and must get its commit through; for the other holds it is
// stored beforehand, so the data look the same.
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

    void whileHeld(const Hold& hold, const QString& statement, const std::function<void()>& work) {
        if (hold.kind == Hold::Writer) {
            // A hold past the wait lasts until the work is done, however late it runs.
            LockHolder other(dbPath(), hold.waitedOut() ? hold.ms : LockHolder::UntilFinish,
                             statement);
            ASSERT_TRUE(other.holding());
            QFile::remove(boxLog());
            work();
            QCoreApplication::processEvents();  // back in the loop, idle
            EXPECT_EQ(other.finish(), 0) << "the other program's commit went through";
            return;
        }
        exec(statement);
        if (hold.kind == Hold::DiskFull) {
            ASSERT_NO_FATAL_FAILURE(fullDisk(work));
            return;
        }
        if (hold.kind == Hold::SizeLimitAtTheEdge) {
            ASSERT_NO_FATAL_FAILURE(fillThePage());
        }
        QFile::remove(boxLog());
        if (hold.kind == Hold::Reader) {
            ReadLockHolder reader(dbPath(), "Master");
            ASSERT_TRUE(reader.held());
            work();
        } else {
            m_limitBytes = hold.kind == Hold::SizeLimit ? static_cast<qint64>(kLimitBytes)
                                                        : QFileInfo(dbPath()).size() + kEdgeRoom;
            LimitForThisProcess limit(static_cast<rlim_t>(m_limitBytes));
            ASSERT_TRUE(limit.ok());
            work();
        }
        QCoreApplication::processEvents();
    }

    // The data folder on a disk of its own, the same connection open on it again, and every free
    // byte taken while the work runs; the room is given back after it, for the retry.
    void fullDisk(const std::function<void()>& work) {
        const QString folder = QFileInfo(dbPath()).absolutePath();
        QCoreApplication::processEvents();
        g_DBCtl->DBClose();
        m_disk = std::make_unique<SmallDisk>(folder, 2 * 1024 * 1024);
        const QString notMounted = m_disk->ok() ? QString() : m_disk->why();
        if (!m_disk->ok()) m_disk.reset();
        ASSERT_EQ(g_DBCtl->DBInit(QStringLiteral("orvsys.mdb")), 0);
        ASSERT_TRUE(notMounted.isEmpty()) << "no disk of its own: " << notMounted.toStdString();
        m_disk->fill();
        QFile::remove(boxLog());
        work();
        QCoreApplication::processEvents();
        m_disk->empty();
    }
    void TearDown() override {
        MasterFixture::TearDown();  // the data file is closed before its disk goes
        m_disk.reset();
    }

    // The row the other program stored (`m_fill`) grows
    // in an unshown column till its page has no room left: the step's write there then needs
    // the page split, two new pages while the table is one page.
    void fillThePage() {
        sqlite3* db = nullptr;
        QCoreApplication::processEvents();  // this program's idle read ends
        ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        const auto run = [&](const QString& sql) {
            return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        };
        const auto pages = [&] {
            sqlite3_stmt* st = nullptr;
            qint64 n = -1;
            if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            return n;
        };
        const auto grow = [&](int length) {
            return run(QStringLiteral("UPDATE %1 SET %2 = substr(hex(zeroblob(%3)), 1, %3) "
                                      "WHERE %4")
                           .arg(m_fill.table, m_fill.column)
                           .arg(length)
                           .arg(m_fill.where));
        };
        // No free page left for the split to take instead of growing the file.
        ASSERT_EQ(run("VACUUM"), SQLITE_OK);
        const qint64 base = pages();
        int fits = 0, splits = 8192;
        while (splits - fits > 1) {
            const int mid = (fits + splits) / 2;
            ASSERT_EQ(run("BEGIN"), SQLITE_OK);
            ASSERT_EQ(grow(mid), SQLITE_OK);
            (pages() == base ? fits : splits) = mid;
            ASSERT_EQ(run("ROLLBACK"), SQLITE_OK);
        }
        ASSERT_EQ(grow(fits), SQLITE_OK);
        EXPECT_EQ(pages(), base);
        EXPECT_GT(fits, 1000);
        sqlite3_close(db);
    }

    // The page says why nothing was stored, in its own words; the data store's box is not shown.
    void expectHeldBox(const Hold& hold, const QString& work) {
        if (hold.waitedOut()) return;
        ASSERT_FALSE(boxes().isEmpty());
        const QJsonObject box = boxes().back();
        EXPECT_EQ(box["title"].toString(), work + QStringLiteral("エラー"));
        const QString text = box["text"].toString();
        if (hold.kind == Hold::DiskFull) {
            EXPECT_TRUE(text.startsWith(
                QStringLiteral("フォルダ 「") + QFileInfo(dbPath()).absolutePath() +
                QStringLiteral("」 の ディスクの空き容量が 不足しているため、\r\n")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("空き容量を 増やしてから、")))
                << text.toStdString();
            EXPECT_EQ(box["icon"].toString(), QStringLiteral("critical"));
        } else if (hold.kind == Hold::SizeLimit || hold.kind == Hold::SizeLimitAtTheEdge) {
            EXPECT_TRUE(text.startsWith(
                QStringLiteral("このプログラムが書けるファイルの大きさが ") +
                QLocale(QLocale::Japanese, QLocale::Japan).toString(m_limitBytes / 1024) +
                QStringLiteral(" KB までに 制限されているため（ulimit -f）、\r\n")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("制限を 解除するか広げてから、")))
                << text.toStdString();
            EXPECT_EQ(box["icon"].toString(), QStringLiteral("critical"));
        } else {
            EXPECT_TRUE(text.startsWith(QStringLiteral("他のプログラムが データを使用中のため、")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("しばらくしてから、"))) << text.toStdString();
            EXPECT_EQ(box["icon"].toString(), QStringLiteral("exclamation"));
        }
        EXPECT_TRUE(
            text.contains(QStringLiteral(" の") + work + QStringLiteral("ができませんでした。")))
            << text.toStdString();
    }

    // The other program's row: its table, the unshown column that grows, the condition.
    struct {
        QString table, column, where;
    } m_fill;
    qint64 m_limitBytes = 0;
    std::unique_ptr<SmallDisk> m_disk;
};

// ----- the list pages -----------------------------------------------------------------------

enum class Op { Register, Update, Delete };

// Longer than the name it replaces: the row grows.
const QString kRenamed = QStringLiteral("新しい名前");

struct ListCase {
    int page;
    Op op;
    Hold hold;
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
        if (c().hold.kind == Hold::DiskFull && ::geteuid() != 0)
            GTEST_SKIP() << "only root can mount a disk of its own";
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
        m_fill = {page().table, QStringLiteral("NameKN"), QStringLiteral("Code = 'OTHER'")};
        showForm();
        m_form->SSTab_mas->setCurrentIndex(c().page);
        enter(c().page, QStringLiteral("R*"));
        ASSERT_EQ(grid().MaxRows(), 3);
    }

    // Up to the user's last step, the user's row current and the grid holding the focus.
    void prepare() {
        if (c().op == Op::Register) {
            enter(c().page, QStringLiteral("N1"));
            const int row = grid().MaxRows();
            QStringList cells = QStringList{QStringLiteral("新")} + page().moreCells;
            for (int i = 0; i < cells.size(); ++i) grid().SetText(i + 2, row, cells[i]);
        } else {
            grid().SetActiveCell(2, 1);
            if (c().op == Op::Update) edit(c().page, 2, 1, kRenamed);
        }
        grid().setFocus();
        QApplication::processEvents();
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
                answer({"yes", "ok"});
                shown().cmdDelete_Click();
                break;
        }
    }

    QString work() const {
        static const char* const words[] = {"登録", "更新", "削除"};
        return QString::fromUtf8(words[static_cast<int>(c().op)]);
    }
    QStringList expectedBoxes(bool done) const {
        const QString held = work() + QStringLiteral("エラー");
        switch (c().op) {
            case Op::Register:
                return done ? QStringList{} : QStringList{held};
            case Op::Update:
                return {QStringLiteral("更新の確認"), done ? QStringLiteral("更新の完了") : held};
            case Op::Delete:
                return {QStringLiteral("削除の確認"), done ? QStringLiteral("削除の完了") : held};
        }
        return {};
    }
    // The grid as the user sees it: codes and names of every row, the entry row too.
    QString shownRows() {
        QStringList out;
        for (int r = 1; r <= grid().MaxRows(); ++r)
            out << grid().GetText(1, r) + "=" + grid().GetText(2, r);
        return out.join(' ');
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
            rows = "OTHER=other R1=" + kRenamed + " R2=二";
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

TEST_P(ListPageWaitTest, AShortLockIsWaitedOutAndAHeldFileChangesNothingTillTheRetry) {
    prepare();
    const QString typed = shownRows();
    const int row = grid().ActiveRow();
    whileHeld(
        c().hold,
        QStringLiteral("INSERT INTO %1 (Code, Name) VALUES ('OTHER', 'other')").arg(page().table),
        [&] { run(); });
    const bool done = c().hold.waitedOut();
    EXPECT_EQ(boxTitles(), expectedBoxes(done));
    expectHeldBox(c().hold, work());
    EXPECT_EQ(committedState(), expectedState(done));
    EXPECT_EQ(ownState(), expectedState(done));
    EXPECT_EQ(grid().MaxRows(), expectedRows(done));
    EXPECT_EQ(shown().Changed(), !done && c().op == Op::Update);
    EXPECT_FALSE(g_DBCtl->holdsWriteLock());
    if (done) return;
    // What the user typed or chose is on the page as it was, on the same row, in the grid.
    EXPECT_EQ(shownRows(), typed);
    EXPECT_EQ(grid().ActiveRow(), row);
    EXPECT_EQ(SpreadGrid::of(QApplication::focusWidget()), &grid());

    // The page kept what the user did: the same step stores it once the file is free.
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
           "_" + info.param.hold.name();
}

std::vector<ListCase> listCases() {
    std::vector<ListCase> out;
    const Hold holds[] = {{Hold::Writer, 300}, {Hold::Writer, 2000}, {Hold::Writer, kLongHoldMs},
                          {Hold::Reader},      {Hold::SizeLimit},    {Hold::DiskFull}};
    for (Op op : {Op::Register, Op::Update, Op::Delete}) {
        // The products page writes two and three tables in one unit: every kind of hold.
        for (const Hold& hold : holds) out.push_back({frmMaster::Products, op, hold});
        for (int page : {frmMaster::Partners, frmMaster::Staff}) {
            out.push_back({page, op, {Hold::Writer, 300}});
            out.push_back({page, op, {Hold::Reader}});
            out.push_back({page, op, {Hold::DiskFull}});
        }
        // A deletion never makes the file grow.
        if (op != Op::Delete)
            for (int page : {frmMaster::Products, frmMaster::Partners, frmMaster::Staff})
                out.push_back({page, op, {Hold::SizeLimitAtTheEdge}});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Pages, ListPageWaitTest, ::testing::ValuesIn(listCases()), listCaseName);

// ----- the bill-of-materials page -----------------------------------------------------------

enum class HanOp { Link, Update, Remove };

class HanPageWaitTest : public LockedWrite,
                        public ::testing::WithParamInterface<std::tuple<HanOp, Hold>> {
protected:
    HanOp op() const { return std::get<0>(GetParam()); }
    const Hold& hold() const { return std::get<1>(GetParam()); }
    HanPage& han() { return *static_cast<HanPage*>(m_form->page(frmMaster::Han)); }

    // A is made of B and C, and is the chosen source.
    void SetUp() override {
        if (hold().kind == Hold::DiskFull && ::geteuid() != 0)
            GTEST_SKIP() << "only root can mount a disk of its own";
        LockedWrite::SetUp();
        if (HasFatalFailure()) return;
        for (const char* code : {"A", "B", "C", "D"}) addProduct(code, code);
        insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"A", "00001", "B", "1"});
        insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"A", "00002", "C", "1"});
        m_fill = {QStringLiteral("HSeihinTB"), QStringLiteral("Unit"),
                  QStringLiteral("Code = 'B'")};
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

    // The user's row is the first one (B), not the last one where a fill leaves it.
    void prepare() {
        han().Sprd_Han->SetActiveCell(4, 1);
        if (op() == HanOp::Link) {
            han().Kinou('H');  // scanned codes now link to the source
            han().txtbarhan->setFocus();
        } else {
            han().Sprd_Han->setFocus();
        }
        if (op() == HanOp::Update) {
            han().Sprd_Han->SetText(4, 1, QStringLiteral("7"));
            han().Sprd_Han_Change(4, 1);
        }
        QApplication::processEvents();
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
                answer({"yes", "ok"});
                han().Kinou('J');
                break;
        }
    }

    QString work() const {
        static const char* const words[] = {"関連付け", "更新", "削除"};
        return QString::fromUtf8(words[static_cast<int>(op())]);
    }
    QStringList expectedBoxes(bool done) const {
        const QString held = work() + QStringLiteral("エラー");
        switch (op()) {
            case HanOp::Link:
                return done ? QStringList{} : QStringList{held};
            case HanOp::Update:
                return {QStringLiteral("更新の確認"), done ? QStringLiteral("更新の完了") : held};
            case HanOp::Remove:
                return {QStringLiteral("削除の確認"), done ? QStringLiteral("削除の完了") : held};
        }
        return {};
    }
    QString quantities() {
        QStringList out;
        for (int r = 1; r <= han().Sprd_Han->MaxRows(); ++r) out << han().Sprd_Han->GetText(4, r);
        return out.join(' ');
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

TEST_P(HanPageWaitTest, AShortLockIsWaitedOutAndAHeldFileChangesNothingTillTheRetry) {
    prepare();
    const QString typed = quantities();
    whileHeld(hold(),
              QStringLiteral("INSERT INTO HSeihinTB (Code, Renban, HSeihinCD, Suuryou) "
                             "VALUES ('B', '00001', 'D', '2')"),
              [&] { run(); });
    const bool done = hold().waitedOut();
    EXPECT_EQ(boxTitles(), expectedBoxes(done));
    expectHeldBox(hold(), work());
    EXPECT_EQ(committed(linksQuery()), expectedLinks(done));
    EXPECT_EQ(value(linksQuery()), expectedLinks(done));
    EXPECT_EQ(shownCodes(), expectedShown(done));
    EXPECT_EQ(han().Changed(), !done && op() == HanOp::Update);
    EXPECT_FALSE(g_DBCtl->holdsWriteLock());
    if (done) return;
    EXPECT_EQ(quantities(), typed);
    if (op() == HanOp::Link) {
        EXPECT_EQ(han().txtbarhan->text(), QStringLiteral("D"));
    }
    // The user is where they were: on B's quantity, in the control they left.
    EXPECT_EQ(han().Sprd_Han->ActiveRow(), 1);
    EXPECT_EQ(han().Sprd_Han->ActiveCol(), 4);
    if (op() == HanOp::Link)
        EXPECT_EQ(QApplication::focusWidget(), han().txtbarhan);
    else
        EXPECT_EQ(SpreadGrid::of(QApplication::focusWidget()), han().Sprd_Han);

    QFile::remove(boxLog());
    run();
    EXPECT_EQ(boxTitles(), expectedBoxes(true));
    EXPECT_EQ(committed(linksQuery()), expectedLinks(true));
    EXPECT_EQ(shownCodes(), expectedShown(true));
    EXPECT_FALSE(han().Changed());
}

std::string hanCaseName(const ::testing::TestParamInfo<std::tuple<HanOp, Hold>>& info) {
    static const char* const ops[] = {"Link", "Update", "Remove"};
    return std::string(ops[static_cast<int>(std::get<0>(info.param))]) + "_" +
           std::get<1>(info.param).name();
}

INSTANTIATE_TEST_SUITE_P(
    Links, HanPageWaitTest,
    ::testing::Combine(::testing::Values(HanOp::Link, HanOp::Update, HanOp::Remove),
                       ::testing::Values(Hold{Hold::Writer, 300}, Hold{Hold::Writer, kLongHoldMs},
                                         Hold{Hold::Reader}, Hold{Hold::SizeLimit},
                                         Hold{Hold::DiskFull})),
    hanCaseName);

// A new link needs a new row; an update of a quantity and a removal do not make the file grow.
INSTANTIATE_TEST_SUITE_P(LinksAtTheEdge, HanPageWaitTest,
                         ::testing::Combine(::testing::Values(HanOp::Link),
                                            ::testing::Values(Hold{Hold::SizeLimitAtTheEdge})),
                         hanCaseName);

}  // namespace
