// The receiving and shipping pages in the window: the period search and its fill, the large-
// result question, cell edits, the unsaved-edit question and the row highlight.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>

#include "MainWindowFixture.h"
#include "common/FormStyle.h"
#include "common/HeldWrite.h"
#include "main/ListPage.h"
#include "main/MovementUpdate.h"
#include "main/PeriodBoxes.h"
#include "platform/SpreadGrid.h"
#include "storekeep/TBTable.h"
#include "tests/FaultyDisk.h"
#include "tests/ReadLockHolder.h"
#include "tests/common/KeyTestSupport.h"

namespace {

// Runs the main window over a fresh database with the base data, plus a stock row of 100 for P001.
class MovementPageTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
        // Receipts inserted directly leave this stock row alone; only updates and cancellations
        // through the page move it. For example, cancelling a receipt of 5 leaves 95.
        insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {"P001", "100", "0"});
    }

    // Inserts one receipt at price 100 with no discount or returns. The 14-digit stamp splits into
    // date (first 8 digits) and time (the rest), and also fills InpDate and UpdDate, which
    // committedInpDates reads back.
    void addReceipt(const QString& stamp, const QString& suu = QStringLiteral("0000005"),
                    const QString& code = QStringLiteral("P001")) {
        insert("InpTB",
               {"Code", "Name", "NyuSuu", "NyuPrice", "NyuNebiki", "Henkyaku", "NyuDate", "NyuTime",
                "Unit", "Bikou", "InpDate", "UpdDate"},
               {code, "商品一", suu, "0000100", "0000000", "0000000", stamp.left(8), stamp.mid(8),
                "個", "", stamp, stamp});
    }
    // `n` receipts on 2005/03/01, one statement.
    void addManyReceipts(int n) {
        // The recursive CTE yields i = 1..n, and each i gives its row a distinct time and InpDate,
        // so 1001 rows go in with one insert. A non-zero status stops the test before the commit.
        g_DBCtl->SQLData(
            QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k "
                           "WHERE i < %1) INSERT INTO InpTB (Code, Name, NyuSuu, NyuPrice, "
                           "NyuNebiki, Henkyaku, NyuDate, NyuTime, InpDate, UpdDate) SELECT "
                           "'P001', 'x', '0000001', '0000001', '0000000', '0000000', "
                           "'20050301', printf('%06d', i), printf('20050301%06d', i), '' FROM k")
                .arg(n));
        ASSERT_EQ(g_DBCtl->Status(), 0);
        g_DBCtl->DBCommite();
    }

    MovementPage& nyu() { return *m_form->Nyu; }
    SpreadGrid& grid() { return *m_form->Nyu->Sprd; }
    // Background of column 1 of a row, the colour the tests read as that row's highlight.
    QColor colourOf(int row) {
        grid().setCol(1);
        grid().setRow(row);
        return grid().BackColor();
    }
    // Sets the answers the message boxes give, in order and comma-separated, then resets the box
    // answers so the next box takes the first of this list.
    void answers(const char* list) {
        qputenv("ORV_MSGBOX_ANSWERS", list);
        MsgBoxResetAnswers();
    }
    // The user types `text` into cell (col, row): the grid takes it, then its change handler.
    void userEdit(int col, int row, const QString& text) {
        grid().SetText(col, row, text);
        // The handler runs after SetText. As the edit test shows, it takes the new text into the
        // buffer, marks the row and recomputes the amount.
        nyu().Sprd_Change(col, row);
    }
    QString committedStock() {
        // Reads the stored stock row afresh, so it shows only what a commit has stored; records
        // are numbered from 1.
        TBZaiko& z = g_DBCtl->TblZaiko();
        z.SelectTB(QStringLiteral("WHERE Code='P001'"));
        return z.rec_ZaikoSuu(1);
    }

    QStringList committedInpDates() {
        // Reads through TblInp_w rather than TblInp, which holds the page's buffer, and lists the
        // stored receipts by InpDate.
        TBInput& t = g_DBCtl->TblInp_w();
        t.SelectTB(QStringLiteral("ORDER BY InpDate"), QString());
        QStringList out;
        for (qint32 i = 1; i <= t.Kensu(); ++i) out << t.rec_InpDate(i);
        return out;
    }
};

// A search of the receiving page or list, or the list's product look-up, whose read the disk
// refuses (an I/O error) or gives short is told in one Japanese box naming the data folder and the
// cause: no English box, no registered product called unregistered, the grid and filter as they
// were. The same search once the disk reads again finds the rows.
TEST_F(MovementPageTest, SearchesWhoseReadTheDiskRefusesOrGivesShortNameItOnce) {
    addReceipt("20050331100000");
    frmMain& f = loadForm();
    showForm();
    ListPage& nl = *f.NL;
    const QString folder = QFileInfo(g_DBCtl->dbName()).absolutePath();
    // The list search over March 2005 and the list's product look-up by code with Enter (key 13)
    // are the other two reads tested.
    const auto searchList = [&] {
        nl.period->setDates("20050301", "20050401");
        nl.cmdKensaku_Click();
    };
    const auto chooseProduct = [&] {
        nl.txtBarCode->setText("P001");
        short key = 13;
        nl.txtBarCode_KeyPress(key);
    };
    // Each road names the tab it runs on, the subject its error box names, the act that reads, and
    // a check that the act's result appeared.
    struct Road {
        const char* what;
        int tab;
        QString subject;
        std::function<void()> act;
        std::function<bool()> done;  // what the act shows once the disk reads
    };
    const std::vector<Road> roads = {
        {"period search", 0, g_ListIniFileIO->MainTab(0), [&] { nyu().cmdKensaku_Click(); },
         [&] { return grid().MaxRows() == 1; }},
        {"list search", 3, g_ListIniFileIO->MainTab(3), searchList,
         [&] { return nl.Sprd->MaxRows() > 0; }},
        {"list product", 3, g_ListIniFileIO->MainTab(3), chooseProduct,
         [&] { return nl.lblSyouhin->text() == "商品一"; }},
    };
    for (const Road& road : roads) {
        f.SSTab->setCurrentIndex(road.tab);
        // The period search empties its grid first, so one row afterwards can only come from a
        // fresh read.
        if (road.tab == 0) grid().setMaxRows(0);
        // EIO makes the read fail outright and 0 gives a short read; each has its own cause text
        // in the box.
        for (const int sysErrno : {EIO, 0}) {
            SCOPED_TRACE(std::string(road.what) + (sysErrno ? " EIO" : " short"));
            QCoreApplication::processEvents();  // the idle read ends: the next reads the disk
            QFile::remove(boxLog());
            {
                // The fault lasts for this scope only. struck confirms that the act's read really
                // met it.
                FaultyDisk disk(".mdb", FaultyDisk::Op::Read, sysErrno);
                road.act();
                EXPECT_TRUE(disk.struck());
            }
            // Exactly one box appears, titled as a search error, and no other.
            ASSERT_EQ(boxTitles(), QStringList{"検索エラー"});
            const QString cause =
                sysErrno == EIO
                    ? "データファイルを 読み書きできなかったため（装置の読み書きに"
                      "失敗しました）、"
                    : "データファイルを 読み込めなかったため（ディスクから 途中までしか "
                      "読めませんでした）、";
            EXPECT_EQ(boxes()[0].text,
                      "フォルダ 「" + folder + "」 の " + cause + "\r\n「 " + road.subject +
                          " 」 の検索ができませんでした。\r\n\r\n　ディスクや 装置を "
                          "確かめてから、再度 「検索」 を押して下さい。　　");
            // Nothing the failed read could have shown reached the grid or the label.
            EXPECT_FALSE(road.done());
        }
        // With the disk whole again, the same act finds its result and shows no box.
        QCoreApplication::processEvents();
        QFile::remove(boxLog());
        road.act();
        EXPECT_TRUE(road.done()) << road.what;
        EXPECT_TRUE(boxTitles().isEmpty()) << road.what;
    }
}

TEST_F(MovementPageTest, TheSearchShowsThePeriodNewestFirstWithoutLabelMarks) {
    addReceipt("20050331100000");
    addReceipt("20050401080000", "0001234");
    addReceipt("20050330100000");  // before the period
    loadForm();
    showForm();  // the first visit of page 0 searches
    // Only the two receipts inside the default period show, newest first.
    ASSERT_EQ(grid().MaxRows(), 2);
    EXPECT_EQ(grid().GetText(1, 1), "P001");
    // Row 1 is the 2005/04/01 receipt. Column 17 holds its buffer row, 2; column 16 holds the
    // stored quantity digits; column 6 holds the amount, 1234 x 100 = 123,400. Row 2's buffer row
    // is 1.
    EXPECT_EQ(grid().GetText(12, 1), "2005/04/01");
    EXPECT_EQ(grid().GetText(17, 1), "2");
    EXPECT_EQ(grid().GetText(16, 1), "0001234");
    EXPECT_EQ(grid().GetText(6, 1), "123,400");
    EXPECT_EQ(grid().GetText(17, 2), "1");
    // Column 8 reads 0 on every row, so no row carries a label mark.
    for (int r = 1; r <= 2; ++r) {
        grid().setCol(8);
        grid().setRow(r);
        EXPECT_EQ(grid().Value(), "0") << r;
    }
    // The search leaves the current cell on row 1, column 4, the quantity.
    EXPECT_EQ(grid().ActiveRow(), 1);
    EXPECT_EQ(grid().ActiveCol(), 4);
    // The page switch that ran the search then gives the code box the focus.
    EXPECT_EQ(QApplication::focusWidget(), nyu().txtBarCode);
    // A press of the search button, unlike the page switch, leaves the focus in the grid.
    FormStyle::Press(nyu().cmdKensaku);
    EXPECT_EQ(QApplication::focusWidget(), &grid());

    // An empty period empties the grid and goes to the start year without a box.
    nyu().period->yyyy_F->setText("2004");
    nyu().period->yyyy_T->setText("2004");
    FormStyle::Press(nyu().cmdKensaku);
    EXPECT_EQ(grid().MaxRows(), 0);
    EXPECT_EQ(QApplication::focusWidget(), nyu().period->yyyy_F);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MovementPageTest, AStartAfterTheEndIsRefusedWithItsBox) {
    loadForm();
    showForm();
    // A start of 2005/04/02 after an end of 2005/04/01 is refused before any read. The box shows
    // both dates, the focus goes to the start year and the form is enabled again.
    nyu().period->setDates("20050402", "20050401");
    FormStyle::Press(nyu().cmdKensaku);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "日付エラー");
    EXPECT_EQ(boxes()[0].text,
              "「開始年月日」 が 「終了年月日」 より未来日です。　　　\r\n\r\n　2005/04/02   >   "
              "2005/04/01\r\n\r\n\r\n　　　 正しい 「日付」 を入力して下さい。");
    EXPECT_EQ(QApplication::focusWidget(), nyu().period->yyyy_F);
    EXPECT_TRUE(m_form->isEnabled());
}

TEST_F(MovementPageTest, ADeclinedLargeSearchKeepsGridAndBufferSoTheCancellationHitsTheShownRow) {
    addReceipt("20050331100000");
    addReceipt("20050401080000");
    // 1001 more receipts on 2005/03/01 bring the March search to 1003 rows, which makes the page
    // ask before showing them.
    addManyReceipts(1001);
    loadForm();
    showForm();
    ASSERT_EQ(grid().MaxRows(), 2);
    nyu().period->setDates("20050301", "20050401");
    // "no" declines the large result; "yes" and "ok" answer the cancellation's question and its
    // completion box.
    answers("no,yes,ok");
    FormStyle::Press(nyu().cmdKensaku);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "表示の確認");
    EXPECT_TRUE(boxes()[0].text.contains("（検索結果： 1003 件）"));
    // Declining keeps the shown grid and the buffer of the earlier search together, so each grid
    // row still names its own buffer row.
    EXPECT_EQ(grid().MaxRows(), 2);
    EXPECT_EQ(nyu().Book().buffer().Kensu(), 2);
    // Row 2 of the grid shows the older receipt; cancelling it removes that one.
    grid().SetActiveCell(1, 2);
    FormStyle::Press(nyu().cmdDelete);
    EXPECT_EQ(boxes().back().title, "削除の完了");
    EXPECT_FALSE(committedInpDates().contains("20050331100000"));
    EXPECT_TRUE(committedInpDates().contains("20050401080000"));
    // Cancelling the receipt of 5 takes it off the stock: 100 - 5 = 95.
    EXPECT_EQ(committedStock(), "95");
    ASSERT_EQ(grid().MaxRows(), 1);
    EXPECT_EQ(grid().GetText(17, 1), "1");  // renumbered
}

TEST_F(MovementPageTest, ACancellationNeedsARowThatNamesABufferRowOfItsOwnCode) {
    addReceipt("20050331100000");
    loadForm();
    showForm();
    grid().SetActiveCell(1, 1);
    const struct {
        const char* rowCell;
        const char* codeCell;
    } refused[] = {{"2", "P001"}, {"0", "P001"}, {"", "P001"}, {"1", "P002"}};
    for (const auto& c : refused) {
        grid().SetText(17, 1, c.rowCell);
        grid().SetText(1, 1, c.codeCell);
        FormStyle::Press(nyu().cmdDelete);
        EXPECT_TRUE(boxes().empty()) << c.rowCell << " " << c.codeCell;
    }
    // None of the refused presses removed the stored receipt.
    EXPECT_EQ(committedInpDates(), QStringList{"20050331100000"});
    grid().setMaxRows(0);  // an empty grid: nothing to cancel either
    FormStyle::Press(nyu().cmdDelete);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MovementPageTest, AFailedCountLeavesGridAndBufferAsTheyWere) {
    addReceipt("20050331100000");
    loadForm();
    showForm();
    ASSERT_EQ(grid().MaxRows(), 1);
    // Renaming the table makes the count before the search fail.
    g_DBCtl->SQLData("ALTER TABLE InpTB RENAME TO InpTB_gone");  // rolled back below
    FormStyle::Press(nyu().cmdKensaku);
    g_DBCtl->DBRollback();
    // The grid and buffer keep their one row from before, and the form is enabled again.
    EXPECT_EQ(grid().MaxRows(), 1);
    EXPECT_EQ(nyu().Book().buffer().Kensu(), 1);
    EXPECT_TRUE(m_form->isEnabled());
}

TEST_F(MovementPageTest, EditsMarkTheRowAndTheUnsavedQuestionTakesEachBranch) {
    addReceipt("20050331100000");
    loadForm();
    showForm();
    // Quantity 8 marks the page as changed, flags buffer row 1 for update and recomputes the
    // amount, 8 x 100 = 800.
    userEdit(4, 1, "8");
    EXPECT_TRUE(m_form->m_ChgInp);
    EXPECT_EQ(nyu().Book().buffer().rec_UpdFlg(1), "U");
    EXPECT_EQ(grid().GetText(6, 1), "800");
    EXPECT_EQ(m_form->UpdateChk(1), 0);  // the other page has no edits
    EXPECT_EQ(m_form->UpdateChk(3), 0);

    // Cancel at the unsaved-edit question returns 2 and keeps the edits. The yes/no/cancel
    // question names the receiving page.
    answers("cancel");
    EXPECT_EQ(m_form->UpdateChk(0), 2);
    EXPECT_TRUE(m_form->m_ChgInp);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().title, "ミルカＱＺ");
    EXPECT_EQ(boxes().back().buttons, "yesnocancel");
    EXPECT_EQ(boxes().back().text.left(8), "　　「 入荷商品");
    m_form->setEnabled(true);

    // Yes stores the edit and returns 6. Stock moves by the change, 8 - 5 = 3, to 103, and the
    // stock grid is emptied.
    answers("yes");
    m_form->Zai->Sprd_Zai->setMaxRows(3);
    EXPECT_EQ(m_form->UpdateChk(0), 6);
    EXPECT_FALSE(m_form->m_ChgInp);
    EXPECT_EQ(m_form->Zai->Sprd_Zai->MaxRows(), 0);
    EXPECT_EQ(committedStock(), "103");
    EXPECT_EQ(grid().GetText(16, 1), "8");  // the new stored quantity
    EXPECT_EQ(boxes().back().title, "更新の完了");

    // No discards a note edit and returns 7, clearing both the changed flag and m_NInit.
    userEdit(14, 1, "メモ");
    answers("no");
    EXPECT_EQ(m_form->UpdateChk(0), 7);
    EXPECT_FALSE(m_form->m_ChgInp);
    EXPECT_FALSE(m_form->m_NInit);
}

TEST_F(MovementPageTest, AFailedUpdateInsideTheQuestionCountsAsCancel) {
    addReceipt("20050331100000");
    g_DBCtl->SQLData("UPDATE ZaikoTB SET ZaikoSuu='99999999999999' WHERE Code='P001'");
    g_DBCtl->DBCommite();
    loadForm();
    showForm();
    userEdit(4, 1, "9");  // +4 would overflow
    answers("yes");
    // The update fails inside the question, so it returns 2 as cancel does. It keeps the changed
    // flag and commits nothing.
    EXPECT_EQ(m_form->UpdateChk(0), 2);
    EXPECT_TRUE(m_form->m_ChgInp);
    EXPECT_EQ(committedStock(), "99999999999999");
    // The row shows and holds its stored quantity again.
    EXPECT_EQ(grid().GetText(4, 1), "5");
    EXPECT_EQ(grid().GetText(6, 1), "500");
}

// An update and a cancellation whose commit another program holds up past the wait (it keeps
// reading) say the file is in use and name the button to press again; grid, buffer, current row
// and the unsaved flag stay as the user left them, and the next presses store exactly that.
TEST_F(MovementPageTest, AnUpdateAndACancellationHeldUpByAReaderKeepTheEditsForTheNextTry) {
    addReceipt("20050331100000");             // buffer row 1, grid row 2
    addReceipt("20050401080000", "0000007");  // buffer row 2, grid row 1
    loadForm();
    showForm();
    ASSERT_EQ(grid().MaxRows(), 2);
    TBInput& buffer = g_DBCtl->TblInp();
    // A copy of buffer row 2's stored values, to prove that the failed update leaves them as they
    // were.
    const QStringList stored = buffer.storedValues(2);
    userEdit(4, 1, "9");
    grid().SetActiveCell(5, 1);
    grid().setFocus();
    // Every cell of every row, row by row, so the whole grid can be compared before and after each
    // failed press.
    const auto gridCells = [&] {
        QStringList cells;
        for (int r = 1; r <= grid().MaxRows(); ++r)
            for (int c = 1; c <= MovementUpdate::ColumnCount; ++c) cells << grid().GetText(c, r);
        return cells;
    };
    const QStringList edited = gridCells();
    ASSERT_EQ(grid().GetText(6, 1), "900");

    // Another connection keeps a read lock on InpTB, so the page's commit cannot finish within its
    // wait.
    ReadLockHolder reader(dbPath(), "InpTB");
    ASSERT_TRUE(reader.held());
    answers("yes");
    FormStyle::Press(nyu().cmdKousin);
    ASSERT_EQ(boxes().back().title, "更新エラー");
    EXPECT_EQ(boxes().back().text,
              "他のプログラムが データを使用中のため、\r\n「 入荷商品 」 の更新ができませんでした。"
              "\r\n\r\n　しばらくしてから、再度 「更新」 を押して下さい。　　");
    EXPECT_EQ(boxes().back().icon, "exclamation");
    // Everything the user left stays: the edited cells, quantity 9 in buffer row 2 still flagged
    // U, its stored values unchanged, the changed flag and the current cell.
    EXPECT_EQ(gridCells(), edited);
    EXPECT_EQ(buffer.rec_NyuSuu(2), "0000009");
    EXPECT_EQ(buffer.rec_UpdFlg(2), "U");
    EXPECT_EQ(buffer.storedValues(2), stored);
    EXPECT_TRUE(m_form->m_ChgInp);
    EXPECT_EQ(grid().ActiveRow(), 1);
    EXPECT_EQ(grid().ActiveCol(), 5);

    // Grid row 2 is buffer row 1. Its cancellation fails the same way, keeps both rows and leaves
    // the focus on the button.
    grid().SetActiveCell(5, 2);
    nyu().cmdDelete->setFocus();  // as a click leaves it
    answers("yes");
    FormStyle::Press(nyu().cmdDelete);
    ASSERT_EQ(boxes().back().title, "削除エラー");
    EXPECT_TRUE(boxes().back().text.contains("「 入荷商品 」 の削除ができませんでした。"));
    EXPECT_TRUE(boxes().back().text.contains("再度 「取消」 を押して下さい。"));
    EXPECT_EQ(gridCells(), edited);
    EXPECT_EQ(buffer.Kensu(), 2);
    EXPECT_EQ(grid().ActiveRow(), 2);
    EXPECT_EQ(QApplication::focusWidget(), nyu().cmdDelete);
    EXPECT_TRUE(m_form->m_ChgInp);
    reader.release();
    // With the lock gone, nothing from either failed press has been committed.
    EXPECT_EQ(committedStock(), "100");
    EXPECT_EQ(committedInpDates(), (QStringList{"20050331100000", "20050401080000"}));

    // The retries store the kept edit, 100 + (9 - 7) = 102, then cancel the receipt of 5, 102 - 5
    // = 97, and renumber the remaining row to buffer row 1.
    answers("yes,ok");
    FormStyle::Press(nyu().cmdKousin);
    EXPECT_EQ(boxes().back().title, "更新の完了");
    EXPECT_EQ(committedStock(), "102");
    EXPECT_EQ(grid().GetText(16, 1), "9");
    answers("yes,ok");
    FormStyle::Press(nyu().cmdDelete);
    EXPECT_EQ(boxes().back().title, "削除の完了");
    EXPECT_EQ(committedInpDates(), QStringList{"20050401080000"});
    EXPECT_EQ(committedStock(), "97");
    ASSERT_EQ(grid().MaxRows(), 1);
    EXPECT_EQ(grid().GetText(17, 1), "1");
}

// The receipt just scanned, corrected to 5: 更新 while the disk is full (the journal's first
// write) and 取消 while the data file's sync fails each show one Japanese box naming the cause
// and the folder, no box of the store's; the typed 5 stays in the cell and the buffer, and the
// next 更新 stores it, with the returns, in the pattern of the table.
TEST_F(MovementPageTest, AnUpdateAndACancellationAFailedWriteStopsNameItAndKeepTheTypedFigure) {
    loadForm();
    showForm();
    ASSERT_TRUE(keytest::pumpUntil([&] { return m_form->isEnabled(); }));
    // Scanning P001 with Enter (key 13) adds a receipt and brings stock to 101.
    nyu().txtBarCode->setText("P001");
    short enter = 13;
    nyu().txtBarCode_KeyPress(enter);
    ASSERT_TRUE(keytest::pumpUntil([&] { return m_form->isEnabled(); }));
    ASSERT_EQ(grid().MaxRows(), 1);
    ASSERT_EQ(committedStock(), "101");
    userEdit(4, 1, "5");
    // The folder that the error boxes name.
    const QString folder = HeldWrite::dataFolder(*g_DBCtl);
    const size_t before = boxes().size();
    // The boxes shown since a given count, so each press is checked against its own boxes only.
    const auto since = [&](size_t from) {
        const auto all = boxes();
        return std::vector<Box>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    };

    answers("yes");
    {
        // The journal's first write fails with a full disk. The confirmation and the critical
        // error box are the only two shown.
        FaultyDisk disk("-journal", FaultyDisk::Op::Write, ENOSPC);
        FormStyle::Press(nyu().cmdKousin);
        EXPECT_TRUE(disk.struck());
    }
    auto shown = since(before);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, "更新の確認");
    EXPECT_EQ(shown[1].title, "更新エラー");
    EXPECT_EQ(shown[1].icon, "critical");
    EXPECT_EQ(shown[1].text, "フォルダ 「" + folder +
                                 "」 の ディスクの空き容量が 不足しているため、\r\n"
                                 "「 入荷商品 」 の更新ができませんでした。\r\n\r\n"
                                 "　空き容量を 増やしてから、再度 「更新」 を押して下さい。　　");
    // The typed 5 stays in the cell and the buffer, and nothing is committed.
    EXPECT_EQ(grid().GetText(4, 1), "5");
    EXPECT_EQ(g_DBCtl->TblInp().rec_NyuSuu(1), "0000005");
    EXPECT_TRUE(m_form->m_ChgInp);
    EXPECT_EQ(committedStock(), "101");

    grid().SetActiveCell(5, 1);
    answers("yes");
    {
        // Here the data file's sync fails with EIO during the cancellation's commit.
        FaultyDisk disk(".mdb", FaultyDisk::Op::Sync, EIO);
        FormStyle::Press(nyu().cmdDelete);
        EXPECT_TRUE(disk.struck());
    }
    shown = since(before + 2);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].title, "削除エラー");
    EXPECT_EQ(
        shown[1].text,
        "フォルダ 「" + folder +
            "」 の データファイルを 読み書きできなかったため（装置の読み書きに失敗しました）、\r\n"
            "「 入荷商品 」 の削除ができませんでした。\r\n\r\n"
            "　ディスクや 装置を 確かめてから、再度 「取消」 を押して下さい。　　");
    // The row is still there with its 5, and stock is still 101.
    EXPECT_EQ(grid().MaxRows(), 1);
    EXPECT_EQ(grid().GetText(4, 1), "5");
    EXPECT_EQ(committedStock(), "101");

    answers("yes,ok");
    // The third press succeeds: stock goes 101 + (5 - 1) = 105, and the stored row has 5 with zero
    // returns and discount. No box of the store's ever appeared.
    FormStyle::Press(nyu().cmdKousin);
    EXPECT_EQ(boxes().back().title, "更新の完了");
    for (const Box& b : boxes()) EXPECT_NE(b.title, "Storekeep") << b.text.toStdString();
    TBInput& stored = g_DBCtl->TblInp_w();
    ASSERT_EQ(stored.SelectTB(QString(), QString()), 1);
    EXPECT_EQ(stored.rec_NyuSuu(1), "0000005");
    EXPECT_EQ(stored.rec_Henkyaku(1), "0000000");
    EXPECT_EQ(stored.rec_NyuNebiki(1), "0000000");
    EXPECT_EQ(committedStock(), "105");
}

TEST_F(MovementPageTest, TheCurrentRowIsCyanInTheFocusedGridAndGreyOtherwise) {
    addReceipt("20050331100000");
    addReceipt("20050401080000");
    loadForm();
    showForm();
    grid().setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &grid());
    // With the grid focused, the current row is cyan and the others white. Once the focus leaves,
    // the current row turns grey.
    EXPECT_EQ(colourOf(1), QColor(0, 255, 255));
    EXPECT_EQ(colourOf(2), QColor(255, 255, 255));
    nyu().txtBarCode->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(colourOf(1), QColor(192, 192, 192));
    // Moving from row 1 to row 2 turns the old row white and the new one grey, since the grid
    // lacks the focus.
    nyu().Sprd_CellMove(1, 1, 1, 2);
    EXPECT_EQ(colourOf(1), QColor(255, 255, 255));
    EXPECT_EQ(colourOf(2), QColor(192, 192, 192));
    nyu().Sprd_CellMove(1, 2, -1, 1);  // no new cell: nothing changes
    EXPECT_EQ(colourOf(2), QColor(192, 192, 192));
}

// The question box is the active window while 取消 removes the row; the window's own focus
// control, the button, still decides the colour of the row that moves up: grey, so only the
// button looks focused, before and after the window is active again.
TEST_F(MovementPageTest, TheRowMovedUpByACancellationIsGreyWhileTheButtonKeepsTheFocus) {
    for (const char* stamp : {"20050331100000", "20050401080000", "20050401090000"})
        addReceipt(stamp);
    loadForm();
    showForm();
    grid().SetActiveCell(1, 1);
    nyu().cmdDelete->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), nyu().cmdDelete);
    // A separate top-level window is made active, as the question box is while 取消 runs.
    QWidget box;
    box.show();
    box.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &box);
    answers("yes,ok");
    FormStyle::Press(nyu().cmdDelete);
    ASSERT_EQ(boxes().back().title, "削除の完了");
    // The newest row is cancelled and the next moves up to row 1. It is grey because the button,
    // not the grid, holds the window's focus.
    ASSERT_EQ(grid().MaxRows(), 2);
    EXPECT_EQ(grid().ActiveRow(), 1);
    EXPECT_EQ(colourOf(1), QColor(192, 192, 192));
    EXPECT_EQ(colourOf(2), QColor(255, 255, 255));
    // Back in the main window, the button keeps the focus and the row stays grey until the grid
    // itself is focused.
    box.hide();
    m_form->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), nyu().cmdDelete);
    EXPECT_EQ(colourOf(1), QColor(192, 192, 192));
    grid().setFocus();
    QApplication::processEvents();
    EXPECT_EQ(colourOf(1), QColor(0, 255, 255));
}

TEST_F(MovementPageTest, DateAndTimeCellsStoreTheirDigitsAndAnEmptiedOneComesBack) {
    addReceipt("20050331100000");
    loadForm();
    showForm();
    TBInput& buffer = g_DBCtl->TblInp();
    // Date and time cells store their digits only: 2005/04/02 becomes 20050402 and 11:22:33
    // becomes 112233.
    userEdit(12, 1, "2005/04/02");
    EXPECT_EQ(buffer.rec_NyuDate(1), "20050402");
    userEdit(13, 1, "11:22:33");
    EXPECT_EQ(buffer.rec_NyuTime(1), "112233");
    // An emptied date cell takes back the stored date rather than storing nothing.
    userEdit(12, 1, "");
    EXPECT_EQ(grid().GetText(12, 1), "2005/04/02");
    EXPECT_EQ(buffer.rec_NyuDate(1), "20050402");
    userEdit(3, 1, "");  // an emptied price reads 0
    EXPECT_EQ(grid().GetText(3, 1), "0");
    EXPECT_EQ(buffer.rec_NyuPrice(1), "0000000");
    // The amount follows the emptied price: 0 x 5 = 0.
    EXPECT_EQ(grid().GetText(6, 1), "0");
}

TEST_F(MovementPageTest, PeriodBoxesTakeDigitsUpToTheirWidthAndEnterMovesOn) {
    loadForm();
    showForm();
    PeriodBoxes& p = *nyu().period;
    auto type = [](QWidget* w, Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    };
    p.yyyy_F->setFocus();
    p.yyyy_F->setText("2005");
    p.yyyy_F->deselect();
    p.yyyy_F->setCursorPosition(4);
    type(p.yyyy_F, Qt::Key_6, "6");  // a fifth digit
    type(p.yyyy_F, Qt::Key_A, "a");
    // Neither the fifth digit nor the letter got in, so the year box holds four digits at most.
    EXPECT_EQ(p.yyyy_F->text(), "2005");
    p.yyyy_F->selectAll();
    type(p.yyyy_F, Qt::Key_1, "1");  // replaces the selection
    EXPECT_EQ(p.yyyy_F->text(), "1");
    // Enter moves the focus through the six boxes in order, and from the end day to the search
    // button.
    QLineEdit* order[] = {p.yyyy_F, p.mm_F, p.dd_F, p.yyyy_T, p.mm_T, p.dd_T};
    for (int i = 0; i < 6; ++i) {
        order[i]->setFocus();
        type(order[i], Qt::Key_Return, "\r");
        QWidget* next = i < 5 ? static_cast<QWidget*>(order[i + 1]) : nyu().cmdKensaku;
        EXPECT_EQ(QApplication::focusWidget(), next) << i;
    }
}

TEST_F(MovementPageTest, ListAndStockRowsGetTheirOwnColoursBack) {
    loadForm();
    showForm();
    SpreadGrid& list = *m_form->NL->Sprd;
    list.setMaxRows(3);
    list.SetText(1, 1, "　　小計");
    list.SetText(1, 2, "　　合計");
    auto colourOf = [](SpreadGrid& g, int row) {
        g.setCol(1);
        g.setRow(row);
        return g.BackColor();
    };
    // Moving off a row repaints it by its label: subtotal rows yellow, total rows green and plain
    // rows white.
    m_form->NL->Sprd_CellMove(1, 1, 1, 3);
    m_form->NL->Sprd_CellMove(1, 2, 1, 3);
    EXPECT_EQ(colourOf(list, 1), QColor(255, 255, 0));
    EXPECT_EQ(colourOf(list, 2), QColor(128, 255, 128));
    m_form->NL->Sprd_CellMove(1, 3, 1, 1);
    EXPECT_EQ(colourOf(list, 3), QColor(255, 255, 255));

    // In the stock grid, a row with a code is yellow in detail mode and white in normal mode.
    SpreadGrid& zai = *m_form->Zai->Sprd_Zai;
    zai.setMaxRows(2);
    zai.SetText(1, 1, "P001");
    m_form->Zai->optZDetail->setChecked(true);
    m_form->Zai->Sprd_CellMove(1, 1, 1, 2);
    EXPECT_EQ(colourOf(zai, 1), QColor(255, 255, 0));
    m_form->Zai->optZNormal->setChecked(true);
    m_form->Zai->Sprd_CellMove(1, 1, 1, 2);
    EXPECT_EQ(colourOf(zai, 1), QColor(255, 255, 255));
}

}  // namespace
