#include "main/ScanRecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/SpreadGrid.h"
#include "tests/BoxWatch.h"
#include "tests/main/ScanRecorderTestSupport.h"

using scantest::Row;

namespace {

using Kind = ScanRecorder::Kind;
using Outcome = ScanRecorder::Outcome;

const ScanRecorder::Party Supplier{"仕入先一", "S001"};
const ScanRecorder::Party Customer{"得意先一", "C001"};
const ScanRecorder::Party Staff{"担当一", "T001"};

class ScanRecorderTest : public scantest::StockDb {
protected:
    ScanRecorder& recorder() {
        if (!m_recorder) m_recorder = std::make_unique<ScanRecorder>(db(), m_listIni);
        return *m_recorder;
    }

    ScanRecorder::Result receive(const QString& code, SpreadGrid* grid = nullptr) {
        return recorder().record(Kind::Receipt, code, Supplier, Staff, grid);
    }
    ScanRecorder::Result ship(const QString& code, SpreadGrid* grid = nullptr) {
        return recorder().record(Kind::Shipment, code, Customer, Staff, grid);
    }

    std::vector<Row> committedRows(const char* table) {
        return committed(QStringLiteral("SELECT * FROM %1 ORDER BY InpDate").arg(table));
    }
    QString committedStock(const QString& code) {
        const auto rows =
            committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code=" + SqlText::literal(code));
        return rows.empty() ? QStringLiteral("<none>") : rows[0].at("ZaikoSuu");
    }

    // Lets queued events and timers run for `ms` milliseconds.
    static void pump(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Lets events run until `done` (false when a minute passes first).
    template <class Pred>
    static bool pumpUntil(Pred done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    }

    // Another station's rows in `table`, one for each of `count` seconds from `first`.
    void takeSeconds(const QString& table, const QString& first, int count) {
        for (int i = 0; i < count; ++i)
            raw().insert(table, {{"Code", "X"},
                                 {"InpDate", at(first).addSecs(i).toString("yyyyMMddHHmmss")}});
    }

    std::unique_ptr<ScanRecorder> m_recorder;
};

// A grid laid out like the movement grids: 17 columns, a few rows already there.
std::unique_ptr<SpreadGrid> movementGrid(const QStringList& firstColumn) {
    auto grid = std::make_unique<SpreadGrid>();
    grid->setMaxCols(ScanRecorder::ColumnCount);
    grid->setMaxRows(static_cast<int>(firstColumn.size()));
    for (int r = 0; r < firstColumn.size(); ++r) {
        grid->SetText(1, r + 1, firstColumn[r]);
        grid->SetText(17, r + 1, QString::number(firstColumn.size() - r));
    }
    return grid;
}

// The receiving grid's cell kinds: numbers, the label mark, date and time.
void layOutLikeTheReceivingGrid(SpreadGrid& grid) {
    for (int c = 1; c <= ScanRecorder::ColumnCount; ++c) {
        grid.setCol(c);
        grid.setRow(-1);
        if (c == 3 || c == 4 || c == 5 || c == 6 || c == 11) {
            grid.setCellType(CellTypeNumber);
            grid.setTypeNumberDecPlaces(0);
            grid.setTypeNumberShowSep(true);
        } else if (c == 8) {
            grid.setCellType(CellTypeCheckBox);
        } else if (c == 12) {
            grid.setCellType(CellTypeDate);
        } else if (c == 13) {
            grid.setCellType(CellTypeTime);
        }
    }
}

// The box of a scan for which no free second came: it names the clock and the latest stamp.
void expectClockBox(const QJsonObject& box, const QString& what, const QString& code,
                    const QString& clock, const QString& latest) {
    EXPECT_EQ(box["title"].toString(), what + "の記録エラー");
    EXPECT_EQ(box["icon"].toString(), "exclamation");
    EXPECT_EQ(
        box["text"].toString(),
        "この端末の時計 （ " + clock + " ） が\r\n記録済みの最終時刻 （ " + latest +
            " ） を 過ぎないため、\r\nコード 「 " + code + " 」 の" + what +
            "を 記録できませんでした。\r\n\r\n　時計を 確認してから、再度、入力して下さい。　　");
}

QString valueAt(SpreadGrid& grid, int col, int row) {
    grid.setCol(col);
    grid.setRow(row);
    return grid.Value();
}

}  // namespace

TEST_F(ScanRecorderTest, ReceiptConsumesTheBillOfMaterialsAndCommitsOnce) {
    addProduct("FIN", "完成品", "3", "1", "0", true, "1");
    addProduct("C1", "部品一", "1", "1", "0", true, "10");
    addProduct("C2", "部品二", "1", "1", "0", true, "20");
    addComponent("FIN", 1, "C2", "5");  // table order, not code order
    addComponent("FIN", 2, "C1", "2");
    std::vector<QString> statements;
    db().setStatementTrace([&](const QString& s) { statements.push_back(s); });

    const auto r = receive("fin");  // codes compare without regard to case
    db().setStatementTrace(nullptr);
    ASSERT_EQ(r.outcome, Outcome::Recorded);
    EXPECT_EQ(r.stamp, "20240501103000");
    EXPECT_TRUE(boxes().isEmpty());

    // Everything is committed together.
    EXPECT_EQ(committedStock("C2"), "5");
    EXPECT_EQ(committedStock("C1"), "4");
    EXPECT_EQ(committedStock("FIN"), "4");
    for (const char* code : {"C1", "C2", "FIN"}) EXPECT_EQ(stockRow(code)["UpdDate"], r.stamp);

    const auto rows = committedRows("InpTB");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (Row{{"Code", "FIN"},
                            {"Name", "完成品"},
                            {"NameKN", ""},
                            {"NyuSuu", "0000003"},
                            {"NyuPrice", "0000120"},
                            {"NyuSakiCD", "S001"},
                            {"NysName", "仕入先一"},
                            {"NyuDate", "20240501"},
                            {"NyuTime", "103000"},
                            {"Unit", "個"},
                            {"NyuNebiki", "0000000"},
                            {"Henkyaku", "0000000"},
                            {"TanCD", "T001"},
                            {"TanName", "担当一"},
                            {"Bikou", ""},
                            {"InpDate", "20240501103000"},
                            {"UpdDate", "20240501103000"}}));

    EXPECT_EQ(r.cells,
              (QStringList{"FIN", "完成品", "120", "3", "0", "360", "仕入先一", "1", "担当一", "個",
                           "0", "2024/05/01", "10:30:00", "", "0", "3", "1"}));
    EXPECT_EQ(r.bufferRow, 1);
    TBInput& inp = db().TblInp();
    ASSERT_EQ(inp.Kensu(), 1);
    EXPECT_EQ(inp.rec_UpdFlg(1), "");  // stored: ready for editing and update
    EXPECT_EQ(inp.rec_InpDate(1), r.stamp);

    // Components in table order, then the product; one statement each, nothing more.
    QStringList writes;
    for (const QString& s : statements)
        if (s.contains("ZaikoTB") && !s.startsWith("SELECT")) writes << s;
    ASSERT_EQ(writes.size(), 3);
    EXPECT_TRUE(writes[0].contains("'C2'") && writes[0].contains("'5'"));
    EXPECT_TRUE(writes[1].contains("'C1'") && writes[1].contains("'4'"));
    EXPECT_TRUE(writes[2].contains("'FIN'") && writes[2].contains("'4'"));
}

TEST_F(ScanRecorderTest, FractionalBillOfMaterialsIsExact) {
    addProduct("FIN", "完成品", "3", "1", "0", true, "0");
    addProduct("C1", "部品", "1", "1", "0", true, "1");
    addComponent("FIN", 1, "C1", "0.1");
    ASSERT_EQ(receive("FIN").outcome, Outcome::Recorded);
    EXPECT_EQ(committedStock("C1"), "0.7");  // 1 - 3 x 0.1, not 0.7000000000000001
}

TEST_F(ScanRecorderTest, ShipmentWithoutAStockRowCreatesIt) {
    addProduct("SH", "出荷品", "1", "5", "0", false);
    const auto r = ship("SH");
    ASSERT_EQ(r.outcome, Outcome::Recorded);
    EXPECT_EQ(committedStock("SH"), "-5");
    const Row stock = stockRow("SH");
    EXPECT_EQ(stock.at("KuriSuu"), "0");
    EXPECT_EQ(stock.at("InpDate"), r.stamp);
    // The first-posting warning, which does not stop the scan.
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0]["title"].toString(), " 在庫不足");

    const auto rows = committedRows("OutTB");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (Row{{"Code", "SH"},
                            {"Name", "出荷品"},
                            {"NameKN", ""},
                            {"SyuSuu", "0000005"},
                            {"SyuPrice", "0000200"},
                            {"SyuSakiCD", "C001"},
                            {"SysName", "得意先一"},
                            {"SyuDate", "20240501"},
                            {"SyuTime", "103000"},
                            {"Unit", "個"},
                            {"SyuNebiki", "0000000"},
                            {"RHenkyaku", "0000000"},
                            {"FHenkyaku", "0000000"},
                            {"TanCD", "T001"},
                            {"TanName", "担当一"},
                            {"Bikou", ""},
                            {"TyoDate", ""},
                            {"TyoTime", ""},
                            {"InpDate", "20240501103000"},
                            {"UpdDate", "20240501103000"}}));
    EXPECT_EQ(r.cells,
              (QStringList{"SH", "出荷品", "200", "5", "0", "1,000", "得意先一", "1", "担当一",
                           "個", "0", "0", "2024/05/01", "10:30:00", "", "5", "1"}));
    EXPECT_TRUE(committedRows("InpTB").empty());
}

TEST_F(ScanRecorderTest, ShipmentIgnoresTheBillOfMaterials) {
    addProduct("FIN", "完成品", "3", "2", "0", true, "10");
    addProduct("C1", "部品", "1", "1", "0", true, "10");
    addComponent("FIN", 1, "C1", "2");
    ASSERT_EQ(ship("FIN").outcome, Outcome::Recorded);
    EXPECT_EQ(committedStock("FIN"), "8");
    EXPECT_EQ(committedStock("C1"), "10");
}

TEST_F(ScanRecorderTest, UnregisteredCodeWritesNothing) {
    addProduct("P1", "品", "1");
    const QString code = "ABCDEFGHIJKLMNOP";  // 16 characters: shown in full
    const auto r = receive(code);
    EXPECT_EQ(r.outcome, Outcome::NotRegistered);
    EXPECT_TRUE(r.cells.isEmpty());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0]["title"].toString(), "商品登録 未登録エラー");
    EXPECT_EQ(boxes()[0]["icon"].toString(), "critical");
    EXPECT_EQ(
        boxes()[0]["text"].toString(),
        "入力された コード 「 ABCDEFGHIJKLMNOP 」 は\r\n「商品登録」 に登録されていません。\r\n\r\n"
        "【基本情報 登録】 で\r\n「商品登録」 に登録した後に、再度、入力して下さい。　　");
    EXPECT_TRUE(committedRows("InpTB").empty());
    EXPECT_EQ(ship(code).outcome, Outcome::NotRegistered);
    EXPECT_TRUE(committedRows("OutTB").empty());
}

TEST_F(ScanRecorderTest, CodesWithQuotesOrPatternCharactersAreLookedUpAsThemselves) {
    addProduct("Q'1", "引用", "2", "1", "0", true, "0");
    addProduct("BX", "別品", "2", "1", "0", true, "0");
    addProduct("%", "百分", "2", "1", "0", true, "0");
    EXPECT_EQ(receive("Q'1").outcome, Outcome::Recorded);
    EXPECT_EQ(committedStock("Q'1"), "2");
    Clock::setFixed(at("20240501103001"));
    EXPECT_EQ(receive("B*").outcome, Outcome::NotRegistered);
    EXPECT_EQ(receive("B?").outcome, Outcome::NotRegistered);
    EXPECT_EQ(receive("B%").outcome, Outcome::NotRegistered);
    EXPECT_EQ(receive("'").outcome, Outcome::NotRegistered);
    EXPECT_EQ(receive("x' OR '1'='1").outcome, Outcome::NotRegistered);
    EXPECT_EQ(receive("%").outcome, Outcome::Recorded);
    EXPECT_EQ(committedStock("BX"), "0");
    EXPECT_EQ(committedStock("%"), "2");
    const auto rows = committedRows("InpTB");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("Code"), "Q'1");
    EXPECT_EQ(rows[1].at("Code"), "%");
}

TEST_F(ScanRecorderTest, AFailedInsertRollsEverythingBack) {
    addProduct("FIN", "完成品", "3", "2", "0", true, "0");
    addProduct("C1", "部品", "1", "1", "0", true, "100");
    addComponent("FIN", 1, "C1", "2");
    auto grid = movementGrid({"OLD2", "OLD1"});
    ASSERT_EQ(receive("FIN").outcome, Outcome::Recorded);
    // From here on the tables refuse every new row.
    db().DBRollback();  // this program lets go of the file, as when it is idle
    for (const char* table : {"InpTB", "OutTB"})
        raw().exec(QStringLiteral("CREATE TRIGGER refuse%1 BEFORE INSERT ON %1 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(table));

    Clock::setFixed(at("20240501103001"));
    const auto r = receive("FIN", grid.get());
    EXPECT_EQ(r.outcome, Outcome::InsertFailed);
    EXPECT_EQ(r.bufferRow, 0);
    EXPECT_TRUE(r.cells.isEmpty());
    EXPECT_EQ(committedStock("C1"), "94");
    EXPECT_EQ(committedStock("FIN"), "3");
    EXPECT_EQ(stock("C1"), "94");  // not merely uncommitted: rolled back
    EXPECT_EQ(stock("FIN"), "3");
    EXPECT_EQ(stockRow("FIN")["UpdDate"], "20240501103000");
    EXPECT_EQ(committedRows("InpTB").size(), 1u);
    EXPECT_EQ(grid->MaxRows(), 2);
    EXPECT_EQ(grid->GetText(1, 1), "OLD2");

    // The store's number, the table's insertion box, and last the code that was not stored.
    const auto log = boxes();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0]["text"].toString().startsWith("Error number: "));
    EXPECT_EQ(log[1]["title"].toString(), "データベースエラー");
    EXPECT_EQ(log[1]["icon"].toString(), "critical");
    EXPECT_EQ(log[1]["text"].toString(),
              "「 入荷テーブル 」\r\n　　新規追加 (INSERT) エラー　　　　　\r\n\r\n"
              "　新規に登録できませんでした。\r\n　再度、入力して下さい。");
    EXPECT_EQ(log[2]["title"].toString(), "入荷の記録エラー");
    EXPECT_EQ(log[2]["icon"].toString(), "critical");
    EXPECT_EQ(log[2]["text"].toString(),
              "コード 「 FIN 」 の入荷を 記録できませんでした。\r\n\r\n"
              "　再度、入力して下さい。　　");

    Clock::setFixed(at("20240501103002"));
    EXPECT_EQ(ship("FIN", grid.get()).outcome, Outcome::InsertFailed);
    const auto shipped = boxes().mid(3);
    ASSERT_EQ(shipped.size(), 3);
    EXPECT_TRUE(shipped[1]["text"].toString().startsWith("「 出荷テーブル 」\r\n"));
    EXPECT_EQ(shipped[2]["title"].toString(), "出荷の記録エラー");
    EXPECT_TRUE(shipped[2]["text"].toString().startsWith("コード 「 FIN 」 の出荷を"));
    EXPECT_EQ(committedStock("FIN"), "3");
    EXPECT_EQ(stock("FIN"), "3");
    EXPECT_EQ(grid->MaxRows(), 2);

    // The scan after a failure records normally.
    db().DBRollback();
    raw().exec("DROP TRIGGER refuseInpTB");
    Clock::setFixed(at("20240501103003"));
    EXPECT_EQ(receive("FIN").outcome, Outcome::Recorded);
    EXPECT_EQ(committedStock("FIN"), "6");
}

TEST_F(ScanRecorderTest, ARefusedPostingLeavesNoTrace) {
    addProduct("FIN", "完成品", "1", "1", "0", true, "0");
    addProduct("C1", "部品一", "1", "1", "0", true, "50");
    addProduct("C2", "部品二", "1", "1", "0", true, "99999999999999");
    addComponent("FIN", 1, "C1", "3");
    addComponent("FIN", 2, "C2", "-1");  // a component that grows: overflows
    auto grid = movementGrid({"OLD"});
    const auto r = receive("FIN", grid.get());
    EXPECT_EQ(r.outcome, Outcome::PostingFailed);
    EXPECT_EQ(stock("C1"), "50");  // the earlier component posting is undone
    EXPECT_EQ(committedStock("C1"), "50");
    EXPECT_EQ(stock("FIN"), "0");
    EXPECT_TRUE(committedRows("InpTB").empty());
    EXPECT_EQ(db().TblInp().Kensu(), 0);
    EXPECT_EQ(grid->MaxRows(), 1);
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[0]["title"].toString(), "桁あふれエラー");
    EXPECT_EQ(boxes()[1]["title"].toString(), "入荷の記録エラー");
    EXPECT_TRUE(boxes()[1]["text"].toString().startsWith("コード 「 FIN 」 の入荷を"));
}

TEST_F(ScanRecorderTest, AnUnreadableBillOfMaterialsStopsTheReceipt) {
    addProduct("FIN", "完成品", "3", "2", "0", true, "0");
    db();  // open first: a file without the table is refused at the open
    raw().exec("DROP TABLE HSeihinTB");
    EXPECT_EQ(receive("FIN").outcome, Outcome::PostingFailed);
    EXPECT_EQ(committedStock("FIN"), "0");
    EXPECT_TRUE(committedRows("InpTB").empty());
    ASSERT_EQ(boxes().size(), 2);  // the data store's own report, then the code
    EXPECT_TRUE(boxes()[0]["text"].toString().startsWith("Error number: "));
    EXPECT_EQ(boxes()[1]["title"].toString(), "入荷の記録エラー");
    // Shipments never read it.
    Clock::setFixed(at("20240501103001"));
    EXPECT_EQ(ship("FIN").outcome, Outcome::Recorded);
}

TEST_F(ScanRecorderTest, ZeroQuantityStillWritesTheMovement) {
    addProduct("Z", "零", "0", "0", "0", true, "4");
    addProduct("C1", "部品", "1", "1", "0", true, "10");
    addComponent("Z", 1, "C1", "2");
    ASSERT_EQ(receive("Z").outcome, Outcome::Recorded);
    EXPECT_EQ(stockRow("Z")["UpdDate"], "20240101000000");  // not touched
    EXPECT_EQ(stockRow("C1")["UpdDate"], "20240101000000");
    const auto rows = committedRows("InpTB");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("NyuSuu"), "0000000");
}

TEST_F(ScanRecorderTest, QuantityThatIsNoNumberIsRefused) {
    addProduct("S", "品", "x", "y", "0", true, "4");
    addProduct("C1", "部品", "1", "1", "0", true, "10");
    addComponent("S", 1, "C1", "2");
    EXPECT_EQ(receive("S").outcome, Outcome::PostingFailed);
    EXPECT_EQ(ship("S").outcome, Outcome::PostingFailed);
    EXPECT_EQ(committedStock("S"), "4");
    EXPECT_EQ(committedStock("C1"), "10");
    EXPECT_TRUE(committedRows("InpTB").empty());
    EXPECT_TRUE(committedRows("OutTB").empty());
    ASSERT_EQ(boxes().size(), 4);
    EXPECT_EQ(boxes()[0]["title"].toString(), " 数値エラー");
    EXPECT_EQ(boxes()[1]["title"].toString(), "入荷の記録エラー");
    EXPECT_EQ(boxes()[3]["title"].toString(), "出荷の記録エラー");
}

TEST_F(ScanRecorderTest, NewRowGoesOnTopOfTheGrid) {
    addProduct("P1", "品一", "3", "2", "0", true, "0");
    auto grid = movementGrid({"OLD2", "OLD1"});
    ASSERT_EQ(db().TblInp().SelectTB("", ""), 0);
    // Two rows in the buffer already (as after a search), so the new one is row 3.
    db().TblInp().AddRecode(1);
    db().TblInp().AddRecode(1);
    const auto r = receive("P1", grid.get());
    ASSERT_EQ(r.outcome, Outcome::Recorded);
    EXPECT_EQ(r.bufferRow, 3);
    ASSERT_EQ(grid->MaxRows(), 3);
    EXPECT_TRUE(grid->ReDraw());
    for (int c = 1; c <= 17; ++c) EXPECT_EQ(grid->GetText(c, 1), r.cells[c - 1]) << "column " << c;
    EXPECT_EQ(grid->GetText(17, 1), "3");
    EXPECT_EQ(grid->GetText(1, 2), "OLD2");
    EXPECT_EQ(grid->GetText(17, 2), "2");
    EXPECT_EQ(grid->GetText(1, 3), "OLD1");
}

TEST_F(ScanRecorderTest, TheRowFitsTheGridsCellKinds) {
    addProduct("P1", "品一", "1200", "2", "0", true, "0");
    auto grid = movementGrid({});
    layOutLikeTheReceivingGrid(*grid);
    const auto r = receive("P1", grid.get());
    ASSERT_EQ(r.outcome, Outcome::Recorded);
    const std::pair<int, const char*> values[] = {
        {3, "120"},       {4, "1200"},    {5, "0"}, {6, "144000"}, {8, "1"},     {11, "0"},
        {12, "20240501"}, {13, "103000"}, {14, ""}, {15, "0"},     {16, "1200"}, {17, "1"},
    };
    for (const auto& [col, value] : values)
        EXPECT_EQ(valueAt(*grid, col, 1), QString::fromUtf8(value)) << "column " << col;
    EXPECT_EQ(grid->GetText(6, 1), "144,000");
    EXPECT_EQ(grid->GetText(12, 1), "2024/05/01");
    EXPECT_EQ(grid->GetText(13, 1), "10:30:00");
}

TEST_F(ScanRecorderTest, NextScanWaitsForTheClockToPassTheStamp) {
    addProduct("P1", "品", "1");
    Clock::setFixed(at("20240501103000", 990));
    int released = 0;
    recorder().afterStampPassed([&] { ++released; });
    EXPECT_EQ(released, 1);  // nothing issued yet: at once

    ASSERT_EQ(receive("P1").outcome, Outcome::Recorded);
    recorder().afterStampPassed([&] { ++released; });
    EXPECT_FALSE(recorder().stampPassed());
    pump(60);
    EXPECT_EQ(released, 1);  // same second: still locked

    // The clock steps back an hour: still locked, and still no spinning.
    Clock::setFixed(at("20240501093000", 995));
    pump(60);
    EXPECT_EQ(released, 1);

    Clock::setFixed(at("20240501103001"));
    ASSERT_TRUE(pumpUntil([&] { return released == 2; }));
    EXPECT_TRUE(recorder().stampPassed());
    pump(50);
    EXPECT_EQ(released, 2);  // once only
}

TEST_F(ScanRecorderTest, AScanHandedOverTooEarlyWaitsForItsOwnSecond) {
    addProduct("P1", "品", "1");
    Clock::setFixed(at("20240501103000", 700));
    ASSERT_EQ(receive("P1").outcome, Outcome::Recorded);
    // Handed over with no gate in between, still in the first scan's second.
    Clock::setStepped(at("20240501103000", 700));
    const auto second = ship("P1");
    ASSERT_EQ(second.outcome, Outcome::Recorded);
    EXPECT_EQ(second.stamp, "20240501103001");

    // A clock set back an hour is not waited for here (the gate of the window does that): a
    // clock that stands still would refuse a scan that waited.
    Clock::setFixed(at("20240501093000"));
    const auto back = receive("P1");
    EXPECT_EQ(back.outcome, Outcome::Recorded);
    EXPECT_EQ(back.stamp, "20240501093000");
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ScanRecorderTest, StampsStayUniqueAcrossPages) {
    addProduct("P1", "品", "1");
    Clock::setStepped(at("20240501103000", 900));
    QStringList stamps;
    for (int i = 0; i < 3; ++i) {
        bool done = false;
        recorder().afterStampPassed([&] { done = true; });
        ASSERT_TRUE(pumpUntil([&] { return done; }));
        const auto r = i % 2 ? ship("P1") : receive("P1");
        ASSERT_EQ(r.outcome, Outcome::Recorded);
        stamps << r.stamp;
    }
    EXPECT_EQ(stamps, (QStringList{"20240501103000", "20240501103001", "20240501103002"}));
}

// Other stations' rows hold the seconds ahead of this one's clock: the scan waits second by
// second, the file free meanwhile and the event loop running, and is stored once at the first
// free second; only after a minute of taken seconds is it refused, naming the clock.
TEST_F(ScanRecorderTest, TakenSecondsAheadOfTheClockAreWaitedOutInTheEventLoop) {
    addProduct("P1", "品", "2");
    const struct {
        int taken;
        Outcome outcome;
        const char* stamp;
    } cases[] = {
        {1, Outcome::Recorded, "20240501110001"},
        {8, Outcome::Recorded, "20240501120008"},
        {60, Outcome::Recorded, "20240501130100"},
        {61, Outcome::ClockBehind, ""},
    };
    int hour = 10;
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taken);
        const QString first =
            at("20240501000000").addSecs(3600 * ++hour).toString("yyyyMMddHHmmss");
        db().DBRollback();  // idle between scans, as the window is
        takeSeconds("InpTB", first, c.taken);
        Clock::setStepped(at(first, 300));
        // A timer due now fires while the scan waits: the loop runs, so the window paints.
        bool inside = false;
        bool firedInside = false;
        QTimer::singleShot(0, [&] { firedInside = inside; });
        inside = true;
        const auto r = receive("P1");
        inside = false;
        EXPECT_TRUE(firedInside);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.stamp, c.stamp);
        if (c.outcome == Outcome::Recorded) ++stored;
        const auto mine = committed("SELECT InpDate FROM InpTB WHERE Code='P1' ORDER BY InpDate");
        ASSERT_EQ(int(mine.size()), stored);
        if (c.outcome == Outcome::Recorded) {
            EXPECT_EQ(mine.back().at("InpDate"), c.stamp);
        }
    }
    EXPECT_EQ(committedStock("P1"), QString::number(2 * stored));
    const auto log = boxes();
    ASSERT_EQ(log.size(), 1);
    expectClockBox(log[0], "入荷", "P1", "2024/05/01 14:01:00", "2024/05/01 14:01:00");
    EXPECT_TRUE(BoxWatch::othersCanWrite(m_dbPath));
}

// Another program stores a scan in the same second: the scan lets the write lock go, waits for
// the next second and stores itself there, once; a second taken meanwhile is waited out too.
TEST_F(ScanRecorderTest, ASecondAnotherProgramStampedIsWaitedOutWithTheFileFree) {
    addProduct("P1", "品", "2");
    raw().insert("InpTB", {{"Code", "X"}, {"InpDate", "20240501103000"}});
    raw().insert("OutTB", {{"Code", "X"}, {"InpDate", "20240501103000"}});
    Clock::setStepped(at("20240501103000", 400));
    // At each new try for the write lock, another program writes the second the scan is
    // about to take: it can only while the scan holds no lock.
    int tries = 0;
    QStringList othersStamps;
    db().setStatementTrace([&](const QString& statement) {
        if (statement != "BEGIN IMMEDIATE" || ++tries == 1 || tries > 2) return;
        sqlite3* other = nullptr;
        sqlite3_open(m_dbPath.toUtf8().constData(), &other);
        sqlite3_busy_timeout(other, 0);
        const QString stamp = Clock::stamp();
        const QByteArray sql =
            ("INSERT INTO InpTB (Code, InpDate) VALUES ('Y', '" + stamp + "')").toUtf8();
        if (sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            othersStamps << stamp;
        sqlite3_close(other);
    });
    const auto r = receive("P1");
    db().setStatementTrace({});
    ASSERT_EQ(r.outcome, Outcome::Recorded);
    EXPECT_EQ(othersStamps, QStringList{"20240501103001"});
    EXPECT_EQ(r.stamp, "20240501103002");
    EXPECT_EQ(tries, 3);
    const auto rows = committedRows("InpTB");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].at("Code"), "P1");
    EXPECT_EQ(rows[2].at("NyuDate") + rows[2].at("NyuTime"), r.stamp);
    EXPECT_EQ(committedStock("P1"), "2");
    EXPECT_TRUE(boxes().isEmpty());

    // The other table's stamps are no hindrance: a shipment of a second only InpTB holds.
    Clock::setFixed(at("20240501103003", 100));
    raw().insert("InpTB", {{"Code", "Z"}, {"InpDate", "20240501103003"}});
    EXPECT_EQ(ship("P1").stamp, "20240501103003");
}

// A clock that stands still on a taken second: after a few seconds the scan is refused with a
// box that names the clock and the latest time stored (not another program), stores nothing
// and holds nothing; once the clock moves on, the scan is stored.
TEST_F(ScanRecorderTest, AClockThatStandsStillOnATakenSecondIsNamed) {
    addProduct("P1", "品", "2");
    raw().insert("OutTB", {{"Code", "X"}, {"InpDate", "20240501103000"}});
    raw().insert("OutTB", {{"Code", "X"}, {"InpDate", "20240501103007"}});
    QElapsedTimer t;
    t.start();
    const auto r = ship("p1");
    EXPECT_EQ(r.outcome, Outcome::ClockBehind);
    EXPECT_GE(t.elapsed(), 3000);  // a still clock is told from one that moves slowly
    const auto log = boxes();
    ASSERT_EQ(log.size(), 1);
    expectClockBox(log[0], "出荷", "p1", "2024/05/01 10:30:00", "2024/05/01 10:30:07");
    EXPECT_EQ(committedRows("OutTB").size(), 2u);
    EXPECT_EQ(committedStock("P1"), "0");
    // Nothing of the scan holds the file.
    EXPECT_TRUE(BoxWatch::othersCanWrite(m_dbPath));

    Clock::setFixed(at("20240501103001"));
    EXPECT_EQ(ship("P1").outcome, Outcome::Recorded);
    EXPECT_EQ(committedStock("P1"), "-1");
}
