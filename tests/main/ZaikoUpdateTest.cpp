/*
 * Tests ZaikoUpdate::post, which adds a signed quantity text to a product's stock row. It updates
 * an existing row while keeping its input date and KuriSuu, creates a row only when the code is a
 * known product, and sends no statement at all for the text "0". It refuses a result above
 * fourteen digits or a figure that is no number, and raises a warning box when the result falls
 * below zero or below the product's minimum. The fixture seeds products and stock rows, records
 * each message box, and reads rows back, including the uncommitted writes that post leaves.
 */
#include "main/ZaikoUpdate.h"

#include "tests/main/ScanRecorderTestSupport.h"

using scantest::Row;

namespace {

// Every posting passes this stamp, so each touched row must carry it in UpdDate, and each created
// row in InpDate as well.
const QString Stamp = QStringLiteral("20240501103000");

class ZaikoUpdateTest : public scantest::StockDb {
protected:
    // A fresh ZaikoUpdate is built on the fixture's connection for each call.
    short post(const QString& code, const QString& suu, const QString& name = QString()) {
        return ZaikoUpdate(db()).post(code, suu, name, Stamp);
    }
};

}  // namespace

TEST_F(ZaikoUpdateTest, PostsToAnExistingRowAndWarnsOnlyBelowTheMinimum) {
    // Each case gets its own product code P0, P1, ... in case order, seeded with the case's stock
    // and minimum.
    struct Case {
        const char* stock;
        const char* minimum;
        const char* qty;
        const char* expected;
        const char* title;  // "" for no box
        const char* shown;  // what the box says about the figures
    };
    // Traced: 10 - 6 = 4 < 5 gives the minimum warning; 10 - 11 = -1 gives the shortage warning
    // instead, with or without a minimum; "010" compares as 10, so 9 warns; an empty or "abc"
    // minimum disables the minimum check; an empty stock counts as 0, so 0 + 4 = 4.
    const Case cases[] = {
        {"10", "5", "-5", "5", "", ""},
        {"10", "5", "-6", "4", " 最低在庫数 未満", "在庫数 = 4  <  最低在庫数 = 5　"},
        {"10", "5", "-11", "-1", " 在庫不足", "在庫数 = -1\r\n"},
        {"10", "0", "-11", "-1", " 在庫不足", "在庫数 = -1\r\n"},
        {"10", "010", "-1", "9", " 最低在庫数 未満", "最低在庫数 = 10　"},
        {"2", "5", "1", "3", "", ""},  // an increase never warns
        {"120", "0", "-5", "115", "", ""},
        {"0.1", "0", "0.2", "0.3", "", ""},
        {"10", "", "-5", "5", "", ""},  // no usable minimum: only below zero warns
        {"10", "abc", "-11", "-1", " 在庫不足", "在庫数 = -1\r\n"},
        {"", "0", "4", "4", "", ""},  // a stock row without a figure holds nothing
    };
    int i = 0;
    for (const Case& c : cases) {
        // Codes are rebuilt in the same order in both loops, so Pn here is the product seeded from
        // case n.
        const QString code = QStringLiteral("P%1").arg(i++);
        // The final true seeds a stock row holding c.stock; products seeded with false get no
        // stock row.
        addProduct(code, "品" + code, "1", "1", QString::fromUtf8(c.minimum), true,
                   QString::fromUtf8(c.stock));
    }
    i = 0;
    for (const Case& c : cases) {
        const QString code = QStringLiteral("P%1").arg(i++);
        // Counting first lets each case see only the boxes its own post raised.
        const qsizetype before = boxes().size();
        EXPECT_EQ(post(code, QString::fromUtf8(c.qty)), ZaikoUpdate::Posted) << code.toStdString();
        const Row row = stockRow(code);
        EXPECT_EQ(row.at("ZaikoSuu"), QString::fromUtf8(c.expected)) << code.toStdString();
        EXPECT_EQ(row.at("UpdDate"), Stamp);
        EXPECT_EQ(row.at("InpDate"), "20240101000000");  // kept
        EXPECT_EQ(row.at("KuriSuu"), "7");               // kept
        const auto log = boxes();
        if (QString::fromUtf8(c.title).isEmpty()) {
            EXPECT_EQ(log.size(), before) << code.toStdString();
        } else {
            // ASSERT stops the case before log.last() is read from a log with no new entry.
            ASSERT_EQ(log.size(), before + 1) << code.toStdString();
            EXPECT_EQ(log.last()["title"].toString(), QString::fromUtf8(c.title));
            EXPECT_TRUE(log.last()["text"].toString().contains(QString::fromUtf8(c.shown)))
                << log.last()["text"].toString().toStdString();
            EXPECT_EQ(log.last()["buttons"].toString(), "ok");
        }
    }
}

TEST_F(ZaikoUpdateTest, WarningTextsNameTheProduct) {
    addProduct("A1", "りんご", "1", "1", "5", true, "10");
    // A stock row with no product behind it.
    setStockRow("NOPROD", "1");
    db();
    // Name read from Master when the caller gives none.
    EXPECT_EQ(post("A1", "-11"), 0);
    // The caller's name wins.
    EXPECT_EQ(post("A1", "-1", "青りんご"), 0);
    // Minimum warning.
    EXPECT_EQ(post("A1", "13"), 0);
    // Traced: 10 - 11 = -1 (shortage), -1 - 1 = -2 (shortage), -2 + 13 = 11 (an increase, no box),
    // 11 - 7 = 4 < 5 (minimum), so these five posts with the NOPROD one give four boxes.
    EXPECT_EQ(post("A1", "-7"), 0);
    // A stock row without a product: named by its code.
    EXPECT_EQ(post("NOPROD", "-3"), 0);
    const auto log = boxes();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0]["icon"].toString(), "critical");
    // For an existing row the shortage text ends with a line asking to check the stock.
    EXPECT_EQ(
        log[0]["text"].toString(),
        "「 りんご 」　（ コード ： A1 ） の　　　\r\n在庫数が マイナスになります。　　　\r\n\r\n"
        "　　 在庫数 = -1\r\n\r\n在庫を確認して下さい。");
    EXPECT_TRUE(log[1]["text"].toString().startsWith("「 青りんご 」　（ コード ： A1 ） の"));
    EXPECT_TRUE(log[1]["text"].toString().contains("在庫数 = -2\r\n"));
    EXPECT_EQ(log[2]["icon"].toString(), "exclamation");
    EXPECT_EQ(log[2]["text"].toString(),
              "「 りんご 」　（ コード ： A1 ） の　　　\r\n在庫数が 最低在庫数 "
              "未満になります。　　　\r\n"
              "\r\n　　在庫数 = 4  <  最低在庫数 = 5　");
    EXPECT_EQ(log[3]["text"].toString(),
              "コード「 NOPROD 」 の　　　\r\n在庫数が マイナスになります。　　　\r\n\r\n"
              "　　 在庫数 = -2\r\n\r\n在庫を確認して下さい。");
    EXPECT_EQ(stock("NOPROD"), "-2");
}

TEST_F(ZaikoUpdateTest, FirstPostingCreatesTheRow) {
    addProduct("NEW", "新品", "3", "1", "0", false);
    addProduct("OUT", "出品", "3", "1", "0", false);
    addProduct("ZZ", "零品", "3", "1", "0", false);
    EXPECT_EQ(post("NEW", "0003"), 0);
    // A new row stores the quantity text exactly as passed, KuriSuu "0" and the stamp in both
    // dates.
    EXPECT_EQ(stockRow("NEW"), (Row{{"Code", "NEW"},
                                    {"ZaikoSuu", "0003"},  // the text as passed
                                    {"KuriSuu", "0"},
                                    {"InpDate", Stamp},
                                    {"UpdDate", Stamp}}));
    EXPECT_TRUE(boxes().isEmpty());

    EXPECT_EQ(post("OUT", "-5"), 0);
    EXPECT_EQ(stock("OUT"), "-5");
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0]["title"].toString(), " 在庫不足");
    // For a newly created row the shortage text stops after the figure, without the closing
    // request seen for existing rows.
    EXPECT_EQ(
        boxes()[0]["text"].toString(),
        "「 出品 」　（ コード ： OUT ） の　　　\r\n在庫数が マイナスになります。　　　\r\n\r\n"
        "　　 在庫数 = -5");

    // Only the exact text "0" skips the posting; "00" still posts and is stored as typed.
    EXPECT_EQ(post("ZZ", "00"), 0);  // zero, but not the text "0": posted
    EXPECT_EQ(stock("ZZ"), "00");
}

TEST_F(ZaikoUpdateTest, ZeroQuantityDoesNothing) {
    addProduct("A", "品", "1", "1", "0", true, "5");
    addProduct("B", "品", "1", "1", "0", false);
    std::vector<QString> statements;
    // The trace records each statement sent, so an empty list shows that "0" causes not even a
    // lookup.
    db().setStatementTrace([&](const QString& s) { statements.push_back(s); });
    EXPECT_EQ(post("A", "0"), 0);
    EXPECT_EQ(post("B", "0"), 0);
    EXPECT_EQ(post("NOTHING", "0"), 0);
    EXPECT_TRUE(statements.empty());
    db().setStatementTrace(nullptr);
    // No row was created for B.
    EXPECT_EQ(stockRow("B"), Row{});

    // An existing row is rewritten: 5 + 0 gives "5" in canonical form and the stamp is renewed.
    EXPECT_EQ(post("A", "00"), 0);  // rewritten with the same stock and the new stamp
    EXPECT_EQ(stockRow("A")["ZaikoSuu"], "5");
    EXPECT_EQ(stockRow("A")["UpdDate"], Stamp);
}

TEST_F(ZaikoUpdateTest, NothingIsCreatedForAnUnknownCode) {
    db();
    EXPECT_EQ(post("GHOST", "5"), 0);
    EXPECT_EQ(post("GHOST", "-5"), 0);
    EXPECT_EQ(stockRow("GHOST"), Row{});
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ZaikoUpdateTest, RefusesAStockAboveFourteenDigits) {
    addProduct("BIG", "大", "1", "1", "0", true, "99999999999990");
    addProduct("NEWBIG", "大", "1", "1", "0", false);
    // 99999999999990 + 9 = 99999999999999, the largest fourteen-digit figure, is accepted; one
    // more gives fifteen digits.
    EXPECT_EQ(post("BIG", "9"), 0);
    EXPECT_EQ(stock("BIG"), "99999999999999");
    EXPECT_EQ(post("BIG", "1"), ZaikoUpdate::Overflow);
    EXPECT_EQ(stock("BIG"), "99999999999999");
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0]["title"].toString(), "桁あふれエラー");
    EXPECT_EQ(boxes()[0]["icon"].toString(), "critical");
    EXPECT_EQ(boxes()[0]["text"].toString(),
              "在庫数が 「桁あふれ」 しました。　　　\r\n\r\n　再度、入力して下さい。");

    // A new row is checked against the same limit, using the passed text.
    EXPECT_EQ(post("NEWBIG", "100000000000000"), ZaikoUpdate::Overflow);
    EXPECT_EQ(stockRow("NEWBIG"), Row{});
    EXPECT_EQ(post("NEWBIG", "99999999999999"), 0);
    EXPECT_EQ(stock("NEWBIG"), "99999999999999");
    // There is no lower limit.
    EXPECT_EQ(post("BIG", "-100000000000000"), 0);
    EXPECT_EQ(stock("BIG"), "-1");
}

TEST_F(ZaikoUpdateTest, WritesButNeverCommits) {
    addProduct("A", "品", "1", "1", "0", true, "5");
    EXPECT_EQ(post("A", "2"), 0);
    EXPECT_EQ(stock("A"), "7");
    // The committed view still shows 5 because post leaves the update open until DBCommite.
    EXPECT_EQ(committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='A'")[0]["ZaikoSuu"], "5");
    db().DBCommite();
    EXPECT_EQ(committed("SELECT ZaikoSuu FROM ZaikoTB WHERE Code='A'")[0]["ZaikoSuu"], "7");
}

TEST_F(ZaikoUpdateTest, AFailedWriteRollsBackTheWholeOperation) {
    addProduct("A", "品", "1", "1", "0", true, "5");
    addProduct("BAD", "品", "1", "1", "0", true, "5");
    db();  // open first: a file carrying a trigger is refused at the open
    // The trigger aborts updates to BAD only, so the earlier post to A goes through.
    raw().exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON ZaikoTB WHEN NEW.Code='BAD' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(post("A", "2"), 0);  // an earlier posting of the same operation
    EXPECT_EQ(post("BAD", "1"), ZaikoUpdate::Failed);
    // A's earlier increase within the same open operation is undone along with the failed one.
    EXPECT_EQ(stock("A"), "5");
    EXPECT_EQ(stock("BAD"), "5");
    // The data store reported the statement.
    ASSERT_FALSE(boxes().isEmpty());
    EXPECT_TRUE(boxes().last()["text"].toString().startsWith("Error number: "));
}

TEST_F(ZaikoUpdateTest, FiguresThatAreNoNumberAreRefused) {
    addProduct("A", "品", "1", "1", "0", true, "5");
    addProduct("B", "品", "1", "1", "0", true, "abc");
    // A quantity that is no number and a stored stock that is no number both give Failed, leave
    // the row unchanged and raise one number-error box each, naming the offending text.
    EXPECT_EQ(post("A", "1x"), ZaikoUpdate::Failed);
    EXPECT_EQ(post("B", "1"), ZaikoUpdate::Failed);
    EXPECT_EQ(stock("A"), "5");
    EXPECT_EQ(stock("B"), "abc");
    const auto log = boxes();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0]["title"].toString(), " 数値エラー");
    EXPECT_TRUE(log[0]["text"].toString().contains("数量 「 1x 」 が 数値ではありません。"));
    EXPECT_TRUE(log[1]["text"].toString().contains("在庫数 「 abc 」 が 数値ではありません。"));
}

TEST_F(ZaikoUpdateTest, CodesWithQuotesAndPatternCharactersAreThemselves) {
    // Each code carries a character that means something in SQL quoting or in LIKE or GLOB
    // patterns, and must match only its own row.
    for (const char* code : {"A'1", "B*", "C?", "D%", "E_", "F[1]", "G\\"}) {
        const QString c = QString::fromUtf8(code);
        addProduct(c, "品", "1", "1", "0", true, "5");
    }
    addProduct("BX", "品", "1", "1", "0", true, "100");  // would match "B*" as a pattern
    for (const char* code : {"A'1", "B*", "C?", "D%", "E_", "F[1]", "G\\"}) {
        const QString c = QString::fromUtf8(code);
        EXPECT_EQ(post(c, "2"), 0) << code;
        EXPECT_EQ(stock(c), "7") << code;
    }
    EXPECT_EQ(stock("BX"), "100");
}

TEST_F(ZaikoUpdateTest, ComponentChangeIsTheExactProduct) {
    // The result is minus quantity times component amount, as canonical text: 3 × 0.1 gives
    // "-0.3", "-2" × 1.5 gives "3", and 100000 × 100000 = 10^10 lies beyond the 32-bit range; an
    // empty or non-numeric input gives no value.
    EXPECT_EQ(ZaikoUpdate::componentChange("3", "2"), "-6");
    EXPECT_EQ(ZaikoUpdate::componentChange("3", "0.1"), "-0.3");
    EXPECT_EQ(ZaikoUpdate::componentChange("0000003", "5"), "-15");
    EXPECT_EQ(ZaikoUpdate::componentChange("0", "5"), "0");
    EXPECT_EQ(ZaikoUpdate::componentChange("-2", "1.5"), "3");
    EXPECT_EQ(ZaikoUpdate::componentChange("100000", "100000"), "-10000000000");  // no 32-bit cap
    EXPECT_FALSE(ZaikoUpdate::componentChange("3", "").has_value());
    EXPECT_FALSE(ZaikoUpdate::componentChange("x", "1").has_value());
}
