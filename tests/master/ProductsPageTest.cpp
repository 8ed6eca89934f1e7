// The products page on the list-page engine: registration with its stock row, the duplicate
// and empty-cell refusals, edits held until the update, delete with its questions, sort.
#include "tests/master/MasterFixture.h"

#include <QClipboard>
#include <QLineEdit>

namespace {

class ProductsPageTest : public MasterFixture {
protected:
    ListPage& page() { return list(frmMaster::Products); }
    SpreadGrid& grid() { return *page().Sprd; }
    int rows() { return grid().MaxRows(); }
    void Activate(int row) { grid().SetActiveCell(2, row); }

    // Types a whole product into the entry row and ticks its print box, as the user does.
    void typeEntry(const QStringList& cells) {
        const int row = rows();
        for (int c = 0; c < cells.size(); ++c) grid().SetText(c + 1, row, cells[c]);
        grid().SetText(9, row, QStringLiteral("0"));
        page().Sprd_Change(9, row);
    }
};

TEST_F(ProductsPageTest, RegistersProductAndStockRowInOneCommit) {
    showForm();
    enter(0, QStringLiteral("NEW1"));
    EXPECT_EQ(grid().GetText(1, rows()), QStringLiteral("NEW1"));
    EXPECT_EQ(grid().ActiveCol(), 2);
    EXPECT_EQ(count("Master"), 0);  // nothing stored before the print box changes

    typeEntry({"NEW1", "りんご", "100", "2", "150", "3", "5", "個"});
    EXPECT_EQ(boxTitles(), QStringList());
    EXPECT_EQ(value("SELECT Name||'|'||NyuPrice||'|'||NyuSuu||'|'||SyuPrice||'|'||SyuSuu||'|'||"
                    "Stock||'|'||Unit FROM Master WHERE Code='NEW1'"),
              QStringLiteral("りんご|100|2|150|3|5|個"));
    EXPECT_EQ(value("SELECT ZaikoSuu||'|'||KuriSuu FROM ZaikoTB WHERE Code='NEW1'"),
              QStringLiteral("0|0"));
    EXPECT_EQ(
        value("SELECT Master.InpDate = ZaikoTB.InpDate FROM Master JOIN ZaikoTB USING (Code)"),
        QStringLiteral("1"));
    // The registered row keeps its place with its buffer number and a fresh entry row follows.
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(grid().GetText(10, 1), QStringLiteral("1"));
    EXPECT_TRUE(grid().isCellLocked(1, 1));
    EXPECT_FALSE(grid().isCellLocked(1, 2));
    EXPECT_EQ(g_DBCtl->TblMaster().Kensu(), 1);
}

TEST_F(ProductsPageTest, RegistrationRefusesDuplicateCodeAndEmptyCells) {
    addProduct("P1", "既存");
    showForm();
    enter(0, QStringLiteral("Z9"));  // not registered: goes to the entry row
    // Duplicate first, whatever else is missing.
    grid().SetText(1, rows(), QStringLiteral("p1"));  // codes compare without case
    page().Sprd_Change(9, rows());
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("キーの重複エラー")});
    EXPECT_EQ(grid().GetText(1, rows()), QStringLiteral("p1"));  // the code stays

    // Column 5 left empty: its message, and it becomes the active cell.
    typeEntry({"P2", "二", "100", "1", "", "1", "0", "個"});
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("未入力エラー"));
    EXPECT_EQ(grid().ActiveCol(), 5);
    EXPECT_EQ(grid().ActiveRow(), rows());
    EXPECT_EQ(count("Master WHERE Code='P2'"), 0);
    EXPECT_EQ(count("ZaikoTB WHERE Code='P2'"), 0);
}

TEST_F(ProductsPageTest, FailedRegistrationLeavesNothingBehind) {
    exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON ZaikoTB WHEN NEW.Code='BAD' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    showForm();
    enter(0, QStringLiteral("BAD"));
    typeEntry({"BAD", "壊", "1", "1", "1", "1", "0", "個"});
    QStringList titles = boxTitles();
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.last(), QStringLiteral("データベースエラー"));
    EXPECT_TRUE(boxes().last()["text"].toString().startsWith(
        QStringLiteral("「 マスターテーブル（商品テーブル） 」\r\n　　新規追加 (INSERT) エラー")));
    // The product row went with the stock row; the entry row keeps what was typed.
    EXPECT_EQ(count("Master"), 0);
    EXPECT_EQ(grid().GetText(2, rows()), QStringLiteral("壊"));
    // The failed row left the buffer: the next registration and update do not retry it.
    EXPECT_EQ(g_DBCtl->TblMaster().Kensu(), 0);
    grid().SetText(1, rows(), QStringLiteral("GOOD"));
    page().Sprd_Change(9, rows());
    EXPECT_EQ(count("Master WHERE Code='GOOD'"), 1);
    EXPECT_EQ(g_DBCtl->TblMaster().Kensu(), 1);
    EXPECT_EQ(grid().GetText(10, rows() - 1), QStringLiteral("1"));
}

TEST_F(ProductsPageTest, EditsWaitForTheUpdateAndEmptyCellsComeBack) {
    addProduct("P1", "一");
    addProduct("P2", "二");
    showForm();
    enter(0, QStringLiteral("P*"));
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(grid().GetText(1, 0), QStringLiteral("▲ ") + g_ListIniFileIO->SprdMasInp(1));
    EXPECT_EQ(grid().GetText(2, 0), QStringLiteral("▽ ") + g_ListIniFileIO->SprdMasInp(2));
    EXPECT_EQ(grid().GetText(9, 0), QStringLiteral("▽ ") + g_ListIniFileIO->SprdMasInp(9));

    edit(0, 2, 2, QStringLiteral(""));  // a registered product cannot lose its name
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("未入力エラー")});
    EXPECT_EQ(grid().GetText(2, 2), QStringLiteral("二"));
    EXPECT_FALSE(page().Changed());

    edit(0, 9, 2, QStringLiteral("1"));  // the print box is only a mark
    EXPECT_FALSE(page().Changed());

    edit(0, 2, 2, QStringLiteral("にに"));
    edit(0, 4, 1, QStringLiteral("12"));
    EXPECT_TRUE(page().Changed());
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P2'"), QStringLiteral("二"));

    answer({"no"});
    page().cmdUpdate_Click();
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("更新の確認"));
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P2'"), QStringLiteral("二"));
    answer({"yes", "ok"});
    page().cmdUpdate_Click();
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("更新の完了"));
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P2'"), QStringLiteral("にに"));
    EXPECT_EQ(value("SELECT NyuSuu FROM Master WHERE Code='P1'"), QStringLiteral("12"));
    EXPECT_FALSE(page().Changed());
    // Nothing edited since: not even the question.
    const int before = boxTitles().size();
    page().cmdUpdate_Click();
    EXPECT_EQ(boxTitles().size(), before);
}

TEST_F(ProductsPageTest, FailedUpdateKeepsTheFlagAndSaysNoCompletion) {
    addProduct("P1", "一");
    exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON Master WHEN NEW.Name='X' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    showForm();
    enter(0, QStringLiteral("*"));
    edit(0, 2, 1, QStringLiteral("X"));
    answer({"yes"});
    page().cmdUpdate_Click();
    EXPECT_FALSE(boxTitles().contains(QStringLiteral("更新の完了")));
    EXPECT_TRUE(page().Changed());
    EXPECT_EQ(g_DBCtl->TblMaster().rec_UpdFlg(1), QStringLiteral("U"));
    // Mended, the next update writes it.
    edit(0, 2, 1, QStringLiteral("Y"));
    answer({"yes", "ok"});
    page().cmdUpdate_Click();
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P1'"), QStringLiteral("Y"));
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("更新の完了"));
}

// Yes at 「変更されています」 with an update that fails keeps the user on the page with the
// edit, as Cancel does, instead of going on as if it were saved.
TEST_F(ProductsPageTest, AFailedUpdateAtThePageSwitchQuestionKeepsThePageAndTheEdit) {
    addProduct("P1", "一");
    exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON Master WHEN NEW.Name='X' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    showForm();
    enter(0, QStringLiteral("*"));
    edit(0, 2, 1, QStringLiteral("X"));
    answer({"yes", "ok", "ok"});
    m_form->SSTab_mas->setCurrentIndex(frmMaster::Partners);
    EXPECT_EQ(m_form->SSTab_mas->currentIndex(), frmMaster::Products);
    EXPECT_TRUE(page().Changed());
    EXPECT_EQ(grid().GetText(2, 1), QStringLiteral("X"));
    EXPECT_FALSE(boxTitles().contains(QStringLiteral("更新の完了")));
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='P1'"), QStringLiteral("一"));
}

TEST_F(ProductsPageTest, DeleteAsksHistoryStockAndConfirmationInOrder) {
    addProduct("P1", "一", "5");
    insert("InpTB", {"InpDate", "Code"}, {"20050101000001", "P1"});
    insert("OutTB", {"InpDate", "Code"}, {"20050101000002", "P1"});
    showForm();
    enter(0, QStringLiteral("P1"));
    ASSERT_EQ(rows(), 2);
    Activate(1);
    struct Case {
        QStringList answers;
        int boxes;
    };
    for (const Case& c : {Case{{"no"}, 1}, Case{{"yes", "no"}, 2}, Case{{"yes", "yes", "no"}, 3}}) {
        QFile::remove(boxLog());
        answer(c.answers);
        page().cmdDelete_Click();
        const QList<QJsonObject> b = boxes();
        ASSERT_EQ(b.size(), c.boxes);
        EXPECT_TRUE(b[0]["text"].toString().contains(QStringLiteral("（入荷 ・ 出荷の実績あり）")));
        if (c.boxes > 1) {
            EXPECT_TRUE(b[1]["text"].toString().contains(QStringLiteral("（在庫数 = 5 ）")));
        }
        if (c.boxes > 2) {
            EXPECT_EQ(b[2]["icon"].toString(), QStringLiteral("question"));
        }
        EXPECT_EQ(count("Master"), 1);
    }
}

TEST_F(ProductsPageTest, DeleteTakesStockAndBomRowsKeepsMovementsAndRenumbers) {
    addProduct("A1", "一");
    addProduct("A2", "二");
    addProduct("A3", "三");
    insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"A2", "1", "A3", "1"});
    insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"A1", "1", "A2", "2"});
    insert("HSeihinTB", {"Code", "Renban", "HSeihinCD", "Suuryou"}, {"A1", "2", "A3", "2"});
    insert("InpTB", {"InpDate", "Code"}, {"20050101000001", "A2"});
    showForm();
    enter(0, QStringLiteral("A*"));
    Activate(2);
    answer({"yes", "yes"});
    page().cmdDelete_Click();
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("削除の完了"));
    EXPECT_EQ(count("Master WHERE Code='A2'"), 0);
    EXPECT_EQ(count("ZaikoTB WHERE Code='A2'"), 0);
    EXPECT_EQ(count("HSeihinTB"), 1);  // only A1 -> A3 is left
    EXPECT_EQ(count("InpTB WHERE Code='A2'"), 1);
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(grid().GetText(1, 2), QStringLiteral("A3"));
    EXPECT_EQ(grid().GetText(10, 2), QStringLiteral("2"));
    EXPECT_EQ(g_DBCtl->TblMaster().rec_Code(2), QStringLiteral("A3"));
    // An edit of the row after the deleted one reaches its own product.
    edit(0, 2, 2, QStringLiteral("さん"));
    answer({"yes", "ok"});
    page().cmdUpdate_Click();
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='A3'"), QStringLiteral("さん"));
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='A1'"), QStringLiteral("一"));
}

TEST_F(ProductsPageTest, FailedDeleteChangesNothingAndEditsStayFlagged) {
    addProduct("A1", "一");
    addProduct("A2", "二");
    exec("CREATE TRIGGER refuse BEFORE DELETE ON Master BEGIN SELECT RAISE(ABORT, 'no'); END");
    showForm();
    enter(0, QStringLiteral("A*"));
    edit(0, 2, 2, QStringLiteral("にに"));
    Activate(2);
    answer({"yes"});
    page().cmdDelete_Click();
    EXPECT_FALSE(boxTitles().contains(QStringLiteral("削除の完了")));
    EXPECT_EQ(count("ZaikoTB WHERE Code='A2'"), 1);  // rolled back with the product
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(page().Changed());
    EXPECT_EQ(g_DBCtl->TblMaster().rec_UpdFlg(2), QStringLiteral("U"));
    answer({"yes", "ok"});
    page().cmdUpdate_Click();
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='A2'"), QStringLiteral("にに"));
    EXPECT_EQ(count("Master"), 2);
}

TEST_F(ProductsPageTest, DeleteKeepsUnsavedFlagWhileOtherRowsAreChanged) {
    addProduct("A1", "一");
    addProduct("A2", "二");
    showForm();
    enter(0, QStringLiteral("A*"));
    edit(0, 2, 1, QStringLiteral("いち"));
    Activate(2);
    answer({"yes", "ok"});
    page().cmdDelete_Click();
    EXPECT_EQ(count("Master"), 1);
    EXPECT_TRUE(page().Changed());
    answer({"yes", "ok"});
    page().cmdUpdate_Click();
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='A1'"), QStringLiteral("いち"));
}

TEST_F(ProductsPageTest, FindLoadAndPatternsGoThroughQuoting) {
    addProduct("A'1", "引用");
    addProduct("B_1", "下線");
    addProduct("BX1", "別");
    showForm();
    enter(0, QStringLiteral("a'1"));  // registered, not listed: appended
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(grid().GetText(1, 1), QStringLiteral("A'1"));
    enter(0, QStringLiteral("B_1"));  // "_" is itself, not a wildcard
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(grid().GetText(1, 2), QStringLiteral("B_1"));
    enter(0, QStringLiteral("x' OR '1'='1"));  // too long: nothing
    EXPECT_EQ(rows(), 3);
    enter(0, QStringLiteral("*' OR '1"));
    EXPECT_EQ(rows(), 1);  // the pattern finds nothing; the text never became SQL
    EXPECT_EQ(count("Master"), 3);
    // The quoted code is deleted as itself.
    enter(0, QStringLiteral("A'1"));
    Activate(1);
    answer({"yes", "ok"});
    page().cmdDelete_Click();
    EXPECT_EQ(count("Master WHERE Code='A''1'"), 0);
    EXPECT_EQ(count("Master"), 2);
}

TEST_F(ProductsPageTest, CodeBoxLengthsAndTyping) {
    showForm();
    QLineEdit* box = page().txtbar;
    box->setText(QStringLiteral("ABCDEFGHIJKLM"));  // 13
    box->deselect();
    short key = 'N';
    page().CodeBoxKeyPress(key);
    EXPECT_EQ(key, 0);  // a 14th character is refused
    box->selectAll();
    key = 'N';
    page().CodeBoxKeyPress(key);
    EXPECT_EQ(key, 'N');  // it replaces a selection
    key = '\'';
    page().CodeBoxKeyPress(key);
    EXPECT_EQ(key, 0);
    // 14 or more characters (a long scan cut by the box) do nothing, not even the lookup.
    enter(0, QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(grid().GetText(1, rows()), QString());
    EXPECT_EQ(boxTitles(), QStringList());
    // A paste is held to the same characters as typing.
    box->clear();
    QApplication::clipboard();
    box->insert(QStringLiteral("AB'C"));
    EXPECT_EQ(box->text(), QString());
    box->insert(QStringLiteral("AB-C*"));
    EXPECT_EQ(box->text(), QStringLiteral("AB-C*"));
}

TEST_F(ProductsPageTest, ThousandRowQuestionCountsFirst) {
    exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "INSERT INTO Master (Code, Name) SELECT printf('K%04d', i), 'x' FROM n");
    showForm();
    enter(0, QStringLiteral("K*"));  // exactly 1000 rows: no question
    EXPECT_EQ(rows(), 1001);
    EXPECT_EQ(boxTitles(), QStringList());

    exec("INSERT INTO Master (Code, Name) VALUES ('K1001', 'x')");
    enter(0, QStringLiteral("K0001"));  // listed already: found in the list
    enter(0, QString());
    enter(0, QStringLiteral("K0001"));
    ASSERT_EQ(rows(), 2);
    answer({"no"});
    enter(0, QStringLiteral("K*"));
    ASSERT_EQ(boxTitles().size(), 1);
    EXPECT_EQ(lastBoxTitle(), QStringLiteral("表示の確認"));
    EXPECT_TRUE(
        boxes().last()["text"].toString().contains(QStringLiteral("（検索結果： 1001 件）")));
    // No: the list and its buffer are those of before.
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(g_DBCtl->TblMaster().Kensu(), 1);
    answer({"yes"});
    enter(0, QStringLiteral("K*"));
    EXPECT_EQ(rows(), 1002);
    EXPECT_EQ(grid().GetText(10, 1001), QStringLiteral("1001"));
}

TEST_F(ProductsPageTest, HeaderSortKeepsEntryRowLastAndCurrentRow) {
    addProduct("C", "あ");
    addProduct("A", "う");
    addProduct("B", "い");
    showForm();
    enter(0, QStringLiteral("*"));
    edit(0, 9, 2, QStringLiteral("1"));  // tick B's print box
    Activate(3);                         // "C"
    page().Sprd_Click(9, 0);
    EXPECT_EQ(grid().GetText(1, 1), QStringLiteral("B"));  // ticked first
    EXPECT_EQ(grid().GetText(1, 2), QStringLiteral("A"));
    EXPECT_EQ(grid().GetText(9, 0), QStringLiteral("▲ ") + g_ListIniFileIO->SprdMasInp(9));
    EXPECT_EQ(grid().GetText(1, grid().ActiveRow()), QStringLiteral("C"));
    page().Sprd_Click(2, 0);
    EXPECT_EQ(grid().GetText(1, 1), QStringLiteral("C"));  // あ い う
    EXPECT_EQ(grid().GetText(1, 3), QStringLiteral("A"));
    EXPECT_EQ(grid().GetText(1, 4), QString());  // the entry row stays last
    const QString caption3 = grid().GetText(3, 0);
    page().Sprd_Click(3, 0);  // not a sort column
    EXPECT_EQ(grid().GetText(3, 0), caption3);
    EXPECT_EQ(grid().GetText(1, 1), QStringLiteral("C"));
    // The numbers travel with their rows: an edit still reaches its own product.
    edit(0, 2, 3, QStringLiteral("ええ"));
    answer({"yes", "ok"});
    page().cmdUpdate_Click();
    EXPECT_EQ(value("SELECT Name FROM Master WHERE Code='A'"), QStringLiteral("ええ"));
}

}  // namespace
