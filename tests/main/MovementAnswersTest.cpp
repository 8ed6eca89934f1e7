// The receiving and shipping pages after the unsaved-edit question: No discards on every way
// to the question (grid and buffer hold the stored rows, so no later update posts the edit),
// Cancel leaves the user in the page's grid with its current row lit and keys working, and
// whatever moved the current row, only that row is lit. Regaining the window is no entry into
// a box of the pages: the box keeps the user's caret. After every page switch, whatever made
// it, one control shows the focus: the one that has it.
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <functional>

#include "MainWindowFixture.h"
#include "common/FormStyle.h"
#include "main/MovementUpdate.h"
#include "main/RirekiCommand.h"
#include "main/ScanInterpreter.h"
#include "platform/SpreadGrid.h"
#include "storekeep/TBTable.h"
#include "tests/QuitDialogAnswer.h"
#include "tests/common/FocusLookCheck.h"

namespace {

const QColor White(255, 255, 255);
const QColor Cyan(0, 255, 255);
const QColor Grey(192, 192, 192);

// The two recording pages as the tests need them: table, quantity and remark columns.
struct PageKind {
    int page;
    const char* table;
    const char* quantity;
    int remarkCol;
};
const PageKind Receiving{0, "InpTB", "NyuSuu", 14};
const PageKind Shipping{1, "OutTB", "SyuSuu", 15};

void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &down);
}

void click(QWidget* w, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// Types `code` and Enter into `box` as the keyboard does.
void typeCode(QWidget* box, const QString& code) {
    for (const QChar c : code) {
        QKeyEvent down(QEvent::KeyPress, QKeySequence(QString(c))[0].key(), Qt::NoModifier,
                       QString(c));
        QApplication::sendEvent(box, &down);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &enter);
    QApplication::processEvents();
}

// Rows painted other than white, with their colour.
std::vector<std::pair<int, QColor>> litRows(SpreadGrid& g) {
    std::vector<std::pair<int, QColor>> out;
    g.setCol(1);
    for (int r = 1; r <= g.MaxRows(); ++r) {
        g.setRow(r);
        if (g.BackColor() != White) out.emplace_back(r, g.BackColor());
    }
    return out;
}

}  // namespace

class MovementAnswers : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
        insert("ZaikoTB", {"Code", "ZaikoSuu", "KuriSuu"}, {"P001", "1100", "0"});
    }

    // `n` receipts and `n` shipments of one P001 each on 2005/03/31, one statement a table.
    void addMovements(int n) {
        const QString rows =
            QStringLiteral(
                "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE "
                "i < ") +
            QString::number(n) + QStringLiteral(") ");
        const QString each = QStringLiteral(
            " SELECT 'P001', '商品一', '0000001', '0000100', '0000000', '0000000', '個', '', "
            "'20050331', printf('%06d', i), printf('20050331%06d', i), '' FROM k");
        for (const QString& into :
             {QStringLiteral("INSERT INTO InpTB (Code, Name, NyuSuu, NyuPrice, NyuNebiki, "
                             "Henkyaku, Unit, Bikou, NyuDate, NyuTime, InpDate, UpdDate)"),
              QStringLiteral("INSERT INTO OutTB (Code, Name, SyuSuu, SyuPrice, SyuNebiki, "
                             "RHenkyaku, Unit, Bikou, SyuDate, SyuTime, InpDate, UpdDate)")}) {
            g_DBCtl->SQLData(rows + into + each);
            ASSERT_EQ(g_DBCtl->Status(), 0);
        }
        g_DBCtl->SQLData(QStringLiteral("UPDATE OutTB SET FHenkyaku = '0000000'"));
        g_DBCtl->DBCommite();
    }

    void answers(const char* list) {
        qputenv("ORV_MSGBOX_ANSWERS", list);
        MsgBoxResetAnswers();
    }

    // Loads and shows the window on `page`; every search the visits run shows all its rows.
    void open(const PageKind& k) {
        answers("yes,yes,yes,yes");
        loadForm();
        showForm();
        m_form->SSTab->setCurrentIndex(k.page);
        QApplication::processEvents();
        answers("");
    }

    MovementPage& page(const PageKind& k) { return k.page == 0 ? *m_form->Nyu : *m_form->Syu; }
    SpreadGrid& grid(const PageKind& k) { return *page(k).Sprd; }

    // The user types `text` into cell (col, row): the grid takes it, then its change handler.
    void userEdit(const PageKind& k, int col, int row, const QString& text) {
        grid(k).SetText(col, row, text);
        page(k).Sprd_Change(col, row);
    }

    // The user puts the grid's current row on `row` from the keyboard.
    void goToRow(const PageKind& k, int row) {
        grid(k).setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), &grid(k));
        while (grid(k).ActiveRow() > row) press(&grid(k), Qt::Key_Up);
        while (grid(k).ActiveRow() < row) press(&grid(k), Qt::Key_Down);
        ASSERT_EQ(grid(k).ActiveRow(), row);
    }

    QString stock() {
        TBZaiko& z = g_DBCtl->TblZaiko();
        z.SelectTB(QStringLiteral("WHERE Code='P001'"));
        return z.rec_ZaikoSuu(1);
    }
    // Stored rows of the page's table that match `where`.
    qint32 storedRows(const PageKind& k, const QString& where) {
        return k.page == 0 ? g_DBCtl->TblInp_w().GetNum(where) : g_DBCtl->TblOutp_w().GetNum(where);
    }
    int markedBufferRows(const PageKind& k) {
        TBTable& b = page(k).Book().buffer();
        int n = 0;
        for (qint32 i = 1; i <= b.Kensu(); ++i) n += b.rec_UpdFlg(i).isEmpty() ? 0 : 1;
        return n;
    }
    QStringList shownQuantities(const PageKind& k) {
        QStringList out;
        for (int r = 1; r <= grid(k).MaxRows(); ++r) out << grid(k).GetText(4, r);
        out.removeDuplicates();
        return out;
    }
};

// 1,100 movements: change row 3's quantity to 9, answer No at the question on one of its
// ways, then edit another row's remark and update: only the remark is stored.
TEST_F(MovementAnswers, NoDiscardsTheEditOnEveryWaySoALaterUpdateNeverPostsIt) {
    addMovements(1100);
    const struct {
        const char* way;
        const char* answers;  // the question's No, then No to the 1,000-row question
        std::function<void(frmMain&, const PageKind&)> go;
        int boxes;  // the question and, where the page is searched, the 1,000-row question
    } ways[] = {
        {"declined search", "no,no",
         [](frmMain& f, const PageKind& k) {
             FormStyle::Press((k.page == 0 ? f.Nyu : f.Syu)->cmdKensaku);
         },
         2},
        {"back in the quit dialog", "no",
         [](frmMain& f, const PageKind&) {
             answerQuitDialog(QStringLiteral("T"));
             EXPECT_FALSE(f.Unload());
         },
         1},
        {"page switch and back", "no,no",
         [](frmMain& f, const PageKind& k) {
             f.SSTab->setCurrentIndex(2);
             f.SSTab->setCurrentIndex(k.page);
         },
         2},
    };
    for (const PageKind& k : {Receiving, Shipping}) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(k.table) + ", " + w.way);
            open(k);
            ASSERT_EQ(grid(k).MaxRows(), 1100);
            userEdit(k, 4, 3, QStringLiteral("9"));
            ASSERT_TRUE(page(k).Chg());
            const size_t before = boxes().size();
            answers(w.answers);
            w.go(*m_form, k);
            const auto b = boxes();
            ASSERT_EQ(b.size(), before + w.boxes);
            EXPECT_EQ(b[before].title, "ミルカＱＺ");
            if (w.boxes > 1) {
                EXPECT_EQ(b[before + 1].title, "表示の確認");
            }
            // The page shows and keeps the stored rows, none marked.
            EXPECT_FALSE(page(k).Chg());
            EXPECT_EQ(grid(k).MaxRows(), 1100);
            EXPECT_EQ(shownQuantities(k), QStringList{"1"});
            EXPECT_EQ(markedBufferRows(k), 0);

            userEdit(k, k.remarkCol, 5, QStringLiteral("メモ"));
            answers("yes,ok");
            FormStyle::Press(page(k).cmdKousin);
            EXPECT_EQ(boxes().back().title, "更新の完了");
            EXPECT_EQ(stock(), "1100");
            EXPECT_EQ(storedRows(k, QStringLiteral("WHERE %1 <> '0000001'").arg(k.quantity)), 0);
            EXPECT_EQ(storedRows(k, QStringLiteral("WHERE Bikou = 'メモ'")), 1);
            g_DBCtl->SQLData(QStringLiteral("UPDATE %1 SET Bikou = ''").arg(k.table));
            g_DBCtl->DBCommite();
            m_form.reset();
        }
    }
}

// A discard keeps the label marks and the current row with their movements.
TEST_F(MovementAnswers, ADiscardKeepsLabelMarksAndTheCurrentRow) {
    addMovements(5);
    open(Receiving);
    goToRow(Receiving, 4);
    const QString current = grid(Receiving).GetText(13, 4);
    grid(Receiving).SetText(MovementUpdate::ColLabel, 2, "1");
    userEdit(Receiving, 4, 4, QStringLiteral("7"));
    answers("no");
    EXPECT_EQ(m_form->UpdateChk(0), 7);
    EXPECT_EQ(grid(Receiving).GetText(4, 4), "1");
    EXPECT_EQ(grid(Receiving).GetText(13, grid(Receiving).ActiveRow()), current);
    for (int r = 1; r <= 5; ++r) {
        grid(Receiving).setCol(MovementUpdate::ColLabel);
        grid(Receiving).setRow(r);
        EXPECT_EQ(grid(Receiving).Value(), r == 2 ? "1" : "0") << r;
    }
    EXPECT_EQ(litRows(grid(Receiving)), (std::vector<std::pair<int, QColor>>{{4, Cyan}}));
}

// No, then a way back that stays on the page (戻る in the quit dialog, a declined search):
// the user's current row, label marks and focus are as they were, the edit is gone, exactly
// one control shows the focus, and 取消 cancels the movement the user was on.
TEST_F(MovementAnswers, NoThenAWayBackKeepsTheCurrentRowTheMarksAndTheFocus) {
    addMovements(1100);
    const struct {
        const char* way;
        const char* answers;  // the question's No, then the way's own box
        std::function<void(frmMain&, MovementPage&)> go;
        std::function<QWidget*(frmMain&)> button;  // the focused button, else the grid
    } ways[] = {
        {"back in the quit dialog", "no",
         [](frmMain& f, MovementPage&) {
             f.CmdEnd->setFocus();  // the user clicked 終了します
             QApplication::processEvents();
             answerQuitDialog(QStringLiteral("T"));
             EXPECT_FALSE(f.Unload());
         },
         [](frmMain& f) { return f.CmdEnd; }},
        {"declined search", "no,no",
         [](frmMain&, MovementPage& p) { FormStyle::Press(p.cmdKensaku); },
         [](frmMain&) { return nullptr; }},
        {"history load with no history saved", "no,ok",
         [](frmMain& f, MovementPage&) { RirekiCommand::cmdRirekiIn_Click(f); },
         [](frmMain& f) { return f.cmdRirekiIn; }},
    };
    for (const PageKind& k : {Receiving, Shipping}) {
        const int timeCol = k.remarkCol - 1;
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(k.table) + ", " + w.way);
            open(k);
            QApplication::setActiveWindow(m_form.get());  // back from the search's wait box
            for (int r = 1; r <= 6; ++r) grid(k).SetText(MovementUpdate::ColLabel, r, "1");
            goToRow(k, 5);
            const QString time = grid(k).GetText(timeCol, 5);
            userEdit(k, 4, 5, QStringLiteral("2"));
            press(&grid(k), Qt::Key_Tab);
            answers(w.answers);
            w.go(*m_form, page(k));
            QApplication::setActiveWindow(m_form.get());  // as the window manager does
            QApplication::processEvents();

            EXPECT_FALSE(page(k).Chg());
            EXPECT_EQ(grid(k).ActiveRow(), 5);
            EXPECT_EQ(grid(k).GetText(timeCol, 5), time);
            EXPECT_EQ(grid(k).GetText(4, 5), "1");
            QStringList marks;
            for (int r = 1; r <= 8; ++r) {
                grid(k).setCol(MovementUpdate::ColLabel);
                grid(k).setRow(r);
                marks << grid(k).Value();
            }
            EXPECT_EQ(marks.join(""), "11111100");
            QWidget* button = w.button(*m_form);
            EXPECT_EQ(QApplication::focusWidget(), button ? button : &grid(k));
            EXPECT_EQ(litRows(grid(k)),
                      (std::vector<std::pair<int, QColor>>{{5, button ? Grey : Cyan}}));
            EXPECT_TRUE(focuslook::ShowsFocus(m_form.get(), page(k).txtBarCode, false));
            for (QWidget* b : std::initializer_list<QWidget*>{m_form->CmdEnd, m_form->cmdRirekiIn})
                EXPECT_TRUE(focuslook::ShowsFocus(m_form.get(), b, b == button));

            answers("yes,ok");
            FormStyle::Press(page(k).cmdDelete);
            EXPECT_EQ(boxes().back().title, "削除の完了");
            EXPECT_EQ(
                storedRows(
                    k,
                    QStringLiteral("WHERE InpDate = '20050331%1'").arg(QString(time).remove(':'))),
                0);
            EXPECT_EQ(storedRows(k, QString()), 1099);
            m_form.reset();
            for (const char* table : {"InpTB", "OutTB"})
                g_DBCtl->SQLData(QStringLiteral("DELETE FROM %1").arg(table));
            g_DBCtl->DBCommite();
            addMovements(1100);
        }
    }
}

// After a discard at a page switch the page is no longer current: coming back searches it
// again, which unticks every label mark and makes the first row current, as a search does.
TEST_F(MovementAnswers, ADiscardAtAPageSwitchSearchesThePageAgainOnReturn) {
    addMovements(5);
    for (const bool discard : {true, false}) {
        SCOPED_TRACE(discard ? "No at the question" : "a search");
        open(Receiving);
        goToRow(Receiving, 4);
        grid(Receiving).SetText(MovementUpdate::ColLabel, 2, "1");
        if (discard) {
            userEdit(Receiving, 4, 4, QStringLiteral("7"));
            answers("no");
            m_form->SSTab->setCurrentIndex(2);
            m_form->SSTab->setCurrentIndex(Receiving.page);
        } else {
            FormStyle::Press(m_form->Nyu->cmdKensaku);
        }
        QApplication::processEvents();
        EXPECT_EQ(grid(Receiving).MaxRows(), 5);
        EXPECT_EQ(grid(Receiving).GetText(4, 4), "1");
        EXPECT_EQ(grid(Receiving).ActiveRow(), 1);
        for (int r = 1; r <= 5; ++r) {
            grid(Receiving).setCol(MovementUpdate::ColLabel);
            grid(Receiving).setRow(r);
            EXPECT_EQ(grid(Receiving).Value(), "0") << r;
        }
        m_form.reset();
    }
}

// Cancel at the question, on each of its ways: the page stays current, its grid has the focus
// with the current row cyan, and the next key moves the row at once.
TEST_F(MovementAnswers, CancelLeavesTheUserInThePagesGridWithTheRowLit) {
    addMovements(5);
    const struct {
        const char* way;
        std::function<void(frmMain&, const PageKind&)> go;
    } ways[] = {
        {"search",
         [](frmMain& f, const PageKind& k) {
             FormStyle::Press((k.page == 0 ? f.Nyu : f.Syu)->cmdKensaku);
         }},
        {"page switch", [](frmMain& f, const PageKind&) { f.SSTab->setCurrentIndex(2); }},
        {"hand-over", [](frmMain& f, const PageKind&) { FormStyle::Press(f.cmdMaster); }},
        {"quit", [](frmMain& f, const PageKind&) { EXPECT_FALSE(f.Unload()); }},
        {"quit by 終了します", [](frmMain& f, const PageKind&) { FormStyle::Press(f.CmdEnd); }},
        {"quit by the window's close", [](frmMain& f, const PageKind&) { f.close(); }},
    };
    for (const PageKind& k : {Receiving, Shipping}) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(k.table) + ", " + w.way);
            open(k);
            goToRow(k, 3);
            userEdit(k, 4, 3, QStringLiteral("9"));
            page(k).txtBarCode->setFocus();  // the user has gone on to the code box
            QApplication::processEvents();
            answers("cancel");
            w.go(*m_form, k);
            QApplication::processEvents();
            EXPECT_FALSE(g_MasterStart);
            EXPECT_EQ(m_form->SSTab->currentIndex(), k.page);
            EXPECT_TRUE(m_form->isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), &grid(k));
            EXPECT_EQ(litRows(grid(k)), (std::vector<std::pair<int, QColor>>{{3, Cyan}}));
            press(&grid(k), Qt::Key_Down);
            EXPECT_EQ(grid(k).ActiveRow(), 4);
            EXPECT_EQ(litRows(grid(k)), (std::vector<std::pair<int, QColor>>{{4, Cyan}}));
            EXPECT_TRUE(page(k).Chg());  // the edit is still there to be saved
            EXPECT_EQ(grid(k).GetText(4, 3), "9");
            // The code box takes a click and a code at once.
            QLineEdit* box = page(k).txtBarCode;
            EXPECT_TRUE(box->isEnabled());
            box->setFocus(Qt::MouseFocusReason);  // what the click does
            EXPECT_EQ(QApplication::focusWidget(), box);
            const qint32 stored = storedRows(k, QString());
            typeCode(box, QStringLiteral("P001"));
            EXPECT_EQ(storedRows(k, QString()), stored + 1);
            EXPECT_EQ(grid(k).GetText(4, 4), "9");  // the edited row, one row down
            m_form.reset();
        }
    }
}

// Ways that move the current row by code: afterwards the current row alone is lit.
TEST_F(MovementAnswers, OnlyTheCurrentRowIsLitWhateverMovedIt) {
    addMovements(5);
    const struct {
        const char* way;
        std::function<void()> go;
        int row;
        QColor colour;
    } ways[] = {
        {"discard by a page switch, then back: the page searches again",
         [this] {
             answers("no");
             m_form->SSTab->setCurrentIndex(2);
             m_form->SSTab->setCurrentIndex(0);
         },
         1, Grey},  // the code box has the focus
        {"an update whose posting is refused goes to the failed row",
         [this] {
             g_DBCtl->SQLData("UPDATE ZaikoTB SET ZaikoSuu='99999999999999'");
             g_DBCtl->DBCommite();
             answers("yes,ok");
             FormStyle::Press(m_form->Nyu->cmdKousin);
         },
         2, Cyan},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        open(Receiving);
        goToRow(Receiving, 4);
        userEdit(Receiving, 4, 2, QStringLiteral("9"));
        w.go();
        QApplication::processEvents();
        EXPECT_EQ(grid(Receiving).ActiveRow(), w.row);
        EXPECT_EQ(litRows(grid(Receiving)),
                  (std::vector<std::pair<int, QColor>>{{w.row, w.colour}}));
        m_form.reset();
        g_DBCtl->SQLData("UPDATE ZaikoTB SET ZaikoSuu='1100'");
        g_DBCtl->DBCommite();
    }
}

// A box of the pages selects its text when entered by Tab, a click or code; regaining the
// window (from another window or a menu) keeps the caret the user left.
TEST_F(MovementAnswers, OnlyAnEntryIntoABoxSelectsItsText) {
    open(Receiving);
    QLineEdit* box = page(Receiving).period->yyyy_F;
    auto place = [box] {
        box->setFocus();
        QApplication::processEvents();
        box->deselect();
        box->setCursorPosition(2);
    };
    const struct {
        Qt::FocusReason reason;
        bool selects;
    } cases[] = {{Qt::TabFocusReason, true},
                 {Qt::MouseFocusReason, true},
                 {Qt::OtherFocusReason, true},
                 {Qt::ActiveWindowFocusReason, false},
                 {Qt::PopupFocusReason, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        place();
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(box, &in);
        QApplication::processEvents();
        EXPECT_EQ(box->selectedText(), c.selects ? box->text() : QString());
        if (!c.selects) {
            EXPECT_EQ(box->cursorPosition(), 2);
        }
    }
    // The same through a real change of the active window.
    place();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), box);
    QApplication::setActiveWindow(m_form.get());
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), QString());
    EXPECT_EQ(box->cursorPosition(), 2);
    EXPECT_EQ(box->palette().color(QPalette::Base), Cyan);  // it shows the focus all the same
}

// Five movements of the day on each recording page, the window just started: every page
// switch, by a scan, a click on the tab or Ctrl+Tab, leaves the page's code box with the focus
// and nothing else cyan (the grids' current rows grey); so do Tab and 終了します with 戻る.
TEST_F(MovementAnswers, EveryPageSwitchLeavesOneControlShowingTheFocus) {
    addMovements(5);
    const struct {
        const char* way;
        std::function<void(frmMain&, int)> go;  // from the current page to page `to`
    } ways[] = {
        {"scan",
         [](frmMain& f, int to) { f.Interpreter().BarCodeSyori(QStringLiteral("[%1]").arg(to)); }},
        {"click on the tab",
         [](frmMain& f, int to) {
             click(f.SSTab->tabBar(), f.SSTab->tabBar()->tabRect(to).center());
         }},
        {"Ctrl+Tab",
         [](frmMain& f, int) {
             f.Page(f.SSTab->currentIndex())->CodeBox()->setFocus();  // the user is on the page
             press(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
         }},
    };
    for (const auto& w : ways) {
        answers("yes,yes,yes,yes");
        loadForm();
        showForm();
        QApplication::setActiveWindow(m_form.get());
        for (const int to : {1, 2, 3, 4, 0}) {
            SCOPED_TRACE(std::string(w.way) + " to page " + std::to_string(to));
            w.go(*m_form, to);
            QApplication::processEvents();
            ASSERT_EQ(m_form->SSTab->currentIndex(), to);
            EXPECT_EQ(QApplication::focusWidget(), m_form->CodeBox(to));
            EXPECT_TRUE(focuslook::OneControlShowsTheFocus(m_form.get())) << "after the switch";

            press(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            // A list of the window keeps its colours: then no control may look focused.
            if (qobject_cast<QComboBox*>(QApplication::focusWidget()))
                EXPECT_EQ(focuslook::LitControls(m_form.get()), QList<QWidget*>()) << "after Tab";
            else
                EXPECT_TRUE(focuslook::OneControlShowsTheFocus(m_form.get())) << "after Tab";

            m_form->CmdEnd->setFocus();  // the user clicked 終了します
            QApplication::processEvents();
            answerQuitDialog(QStringLiteral("T"));
            EXPECT_FALSE(m_form->Unload());
            QApplication::setActiveWindow(m_form.get());  // as the window manager does
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), m_form->CmdEnd);
            EXPECT_TRUE(focuslook::OneControlShowsTheFocus(m_form.get())) << "after 戻る";
        }
        for (const PageKind& k : {Receiving, Shipping})
            EXPECT_EQ(litRows(grid(k)), (std::vector<std::pair<int, QColor>>{{1, Grey}}));
        m_form.reset();
    }
}
