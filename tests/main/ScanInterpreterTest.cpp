// The scan interpreter on the loaded main window: page switches, function letters per page,
// partner and staff picks, item codes and keystrokes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <set>

#include "MainWindowFixture.h"
#include "main/ScanInterpreter.h"
#include "platform/SpreadGrid.h"

namespace {

// The entry a reset list-page filter shows, and what the reset checks compare against.
const QString All = QStringLiteral("（すべて）");

// Counts the clicks a button reports.
class ClickSpy {
public:
    // Each emission of clicked increments the count, so programmatic click() calls are counted but
    // setChecked alone is not.
    explicit ClickSpy(QAbstractButton* b)
        : m_c(QObject::connect(b, &QAbstractButton::clicked, [this] { ++m_n; })) {}
    // Disconnecting stops the lambda, which captures this, from running once the spy is gone while
    // the button lives on.
    ~ClickSpy() { QObject::disconnect(m_c); }
    int count() const { return m_n; }

private:
    // Declared before m_c, so the counter is already zero when the connection is made in the
    // constructor's initializer.
    int m_n = 0;
    QMetaObject::Connection m_c;
};

}  // namespace

// Builds a loaded main window over a database whose duplicate names make only codes tell entries
// apart.
class ScanInterpreterTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        // Two partners and two staff members share a name: only their codes tell them apart.
        addPartner("S001", "同名商店", true, false);
        // Test PartnerPickedByPositionOfItsCodeNotByName treats the C codes as customers only,
        // which it checks on the receiving page.
        addPartner("S002", "同名商店", true, false);
        addPartner("C001", "得意先一", false, true);
        addPartner("C002", "得意先二", false, true);
        addStaff("T001", "山田");
        addStaff("T002", "山田");
        addProduct("P001", "商品一");
        loadForm();
        showForm();
    }

    frmMain& f() { return *m_form; }
    // Events are processed after each scan so focus moves, clicks and dialogs it queues have
    // happened before a check runs.
    void scan(const QString& s) {
        f().Interpreter().BarCodeSyori(s);
        QApplication::processEvents();
    }
    void page(int p) { scan(QStringLiteral("[%1]").arg(p)); }
};

TEST_F(ScanInterpreterTest, BracketedDigitsZeroToFourSwitchPages) {
    // The order is not sequential, so each step is a real change of page.
    for (int p : {3, 0, 4, 1, 2}) {
        page(p);
        EXPECT_EQ(f().SSTab->currentIndex(), p);
    }
    // Each of these leaves the page at 2, the last one reached: out-of-range or malformed digits,
    // unclosed brackets and braces, and lone partner or staff markers.
    for (const char* s :
         {"[5]", "[10]", "[01]", "[3A]", "[-1]", "[]", "[a]", "[", "{", "{ENTER", "#", "@"}) {
        scan(QString::fromUtf8(s));
        EXPECT_EQ(f().SSTab->currentIndex(), 2) << s;
    }
    // None of these malformed scans shows a box.
    EXPECT_TRUE(boxes().empty());
    scan(QStringLiteral("12345678901234567"));  // no code: named in a box (see below)
    EXPECT_EQ(f().SSTab->currentIndex(), 2);
}

TEST_F(ScanInterpreterTest, EveryLetterActsOnAControlOfTheWindowOncePerPage) {
    // The kinds are fixed when the table is built (each act takes only its kind of control).
    std::set<std::pair<QChar, int>> seen;
    // Each entry names a letter, the control it acts on and its page, where -1 stands for every
    // page.
    for (const ScanInterpreter::Letter& e : f().Interpreter().letterTable()) {
        ASSERT_NE(e.control, nullptr) << QString(e.letter).toStdString();
        const QString name = e.control->objectName();
        EXPECT_TRUE(f().isAncestorOf(e.control)) << name.toStdString();
        EXPECT_FALSE(name.isEmpty());
        // A letter acts on its own page only, or on every page, and only once per page.
        EXPECT_TRUE(e.page >= -1 && e.page <= 4) << name.toStdString();
        for (int p = 0; p < 5; ++p) {
            if (e.page == -1 || e.page == p) {
                // Inserting each (letter, page) pair catches two entries that would both act on
                // the same page.
                EXPECT_TRUE(seen.insert({e.letter, p}).second)
                    << name.toStdString() << " page " << p;
            }
        }
    }
    // The count of distinct (letter, page) pairs, 51 in all: a letter on every page adds five
    // pairs and a one-page letter adds one, so adding, dropping or moving a letter changes it.
    EXPECT_EQ(seen.size(), 4u * 5 + 6 * 2 + 6 + 6 * 2 + 1);
}

TEST_F(ScanInterpreterTest, LetterEPressesTheSearchOfTheCurrentPage) {
    QPushButton* searches[] = {f().Nyu->cmdKensaku, f().Syu->cmdKensaku, f().Zai->cmdZKensaku,
                               f().NL->cmdKensaku, f().SL->cmdKensaku};
    for (int p = 0; p < 5; ++p) {
        page(p);
        // The spies sit behind unique_ptr because each lambda captures its spy's address, which
        // must not move as the vector grows.
        std::vector<std::unique_ptr<ClickSpy>> spies;
        for (QPushButton* b : searches) spies.push_back(std::make_unique<ClickSpy>(b));
        scan("[E]");
        // Only the current page's search button is clicked, exactly once.
        for (int k = 0; k < 5; ++k) EXPECT_EQ(spies[k]->count(), k == p ? 1 : 0) << p << " " << k;
    }
}

TEST_F(ScanInterpreterTest, LettersOfOnePageDoNothingOnAnother) {
    struct Case {
        const char* scan;
        int page;
        QAbstractButton* button;
        int clicks;
    };
    // The zero-click rows show a letter doing nothing on a page where it has no entry; [K] has no
    // act on page 0, lower-case [e] is not E, and [EE] is not one letter.
    const Case cases[] = {
        {"[I]", 0, f().Nyu->cmdKousin, 1},   {"[I]", 1, f().Syu->cmdKousin, 1},
        {"[I]", 2, f().Nyu->cmdKousin, 0},   {"[J]", 0, f().Nyu->cmdDelete, 1},
        {"[J]", 1, f().Syu->cmdDelete, 1},   {"[N]", 0, f().Nyu->cmdPrint, 1},
        {"[N]", 1, f().Syu->cmdPrint, 1},    {"[N]", 3, f().Nyu->cmdPrint, 0},
        {"[F]", 2, f().Zai->cmdRptZList, 1}, {"[F]", 3, f().NL->cmdRptList, 1},
        {"[F]", 4, f().SL->cmdRptList, 1},   {"[F]", 0, f().Zai->cmdRptZList, 0},
        {"[G]", 4, f().SL->cmdInvoxaExe, 1}, {"[G]", 3, f().SL->cmdInvoxaExe, 0},
        {"[Q]", 0, f().cmdRirekiOut, 1},     {"[Q]", 3, f().cmdRirekiOut, 1},
        {"[S]", 2, f().cmdRirekiIn, 1},      {"[S]", 4, f().cmdRirekiIn, 1},
        {"[K]", 0, f().Nyu->cmdKensaku, 0},  {"[e]", 0, f().Nyu->cmdKensaku, 0},
        {"[EE]", 0, f().Nyu->cmdKensaku, 0},
    };
    // The history buttons open their dialogs: each is closed as it opens.
    QTimer closer;
    // The history buttons open modal dialogs that would block scan(); checking every 20 ms for an
    // active modal widget closes each as soon as it appears.
    closer.callOnTimeout([] {
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    closer.start(20);
    for (const Case& c : cases) {
        page(c.page);
        // A fresh spy per case, so each count covers one scan only.
        ClickSpy spy(c.button);
        scan(QString::fromUtf8(c.scan));
        EXPECT_EQ(spy.count(), c.clicks) << c.scan << " on page " << c.page;
    }
}

TEST_F(ScanInterpreterTest, OptionsOfTheLabelCountAndTheStockView) {
    page(0);
    scan("[M]");
    EXPECT_TRUE(f().Nyu->optPrintS->isChecked());
    scan("[L]");
    EXPECT_TRUE(f().Nyu->optPrint1->isChecked());
    page(1);
    scan("[M]");
    EXPECT_TRUE(f().Syu->optPrintS->isChecked());
    EXPECT_TRUE(f().Nyu->optPrint1->isChecked());  // the other page's options stay
    page(2);
    // A count of one shows the letter clicks the option rather than only checking it.
    ClickSpy detail(f().Zai->optZDetail);
    scan("[B]");
    EXPECT_TRUE(f().Zai->optZDetail->isChecked());
    EXPECT_EQ(detail.count(), 1);
    scan("[A]");
    EXPECT_TRUE(f().Zai->optZNormal->isChecked());
}

TEST_F(ScanInterpreterTest, StockFiltersToggleWithTheirClickAndShowTheirState) {
    page(2);
    ClickSpy clicks(f().Zai->chkStock_Low);
    scan("[C]");
    EXPECT_TRUE(f().Zai->chkStock_Low->isChecked());
    // A ticked filter is shown in 12-point red; unticked, it returns to 11 points.
    EXPECT_EQ(f().Zai->chkStock_Low->font().pointSize(), 12);
    EXPECT_EQ(f().Zai->chkStock_Low->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    scan("[C]");
    EXPECT_FALSE(f().Zai->chkStock_Low->isChecked());
    EXPECT_EQ(f().Zai->chkStock_Low->font().pointSize(), 11);
    // Both toggles went through a click, which is what drives the font and colour change.
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(f().Zai->chkStock_Zero->isChecked());  // ticked with the low-stock box
    // Unticking the zero-stock filter also unticks the low-stock one.
    scan("[D]");
    EXPECT_FALSE(f().Zai->chkStock_Zero->isChecked());
    EXPECT_FALSE(f().Zai->chkStock_Low->isChecked());
}

TEST_F(ScanInterpreterTest, ListPageLettersResetTheFilters) {
    page(3);
    // Filters are set away from "all" first so each letter's reset is visible.
    f().NL->lblSyouhin->setText(QStringLiteral("商品一"));
    f().NL->cmbSaki->setCurrentIndex(1);
    f().NL->cmbTantou->setCurrentIndex(0);
    scan("[A]");
    EXPECT_EQ(f().NL->lblSyouhin->text(), All);
    scan("[B]");
    EXPECT_EQ(f().NL->cmbSaki->currentText(), All);
    // The "all" entry sits at index 2, after the two suppliers.
    EXPECT_EQ(f().NL->cmbSaki->currentIndex(), 2);
    scan("[C]");
    // Likewise after the two staff members.
    EXPECT_EQ(f().NL->cmbTantou->currentIndex(), 2);
    ClickSpy sumClicks(f().NL->chkSum);
    scan("[D]");
    EXPECT_TRUE(f().NL->chkSum->isChecked());
    EXPECT_EQ(sumClicks.count(), 0);  // the summary box has no click handling
    // The shipment list's summary box is untouched by the receipt list's letter.
    EXPECT_FALSE(f().SL->chkSum->isChecked());

    page(4);
    // Any text in the product label, a pattern included, is replaced by the reset.
    f().SL->lblSyouhin->setText(QStringLiteral("P*"));
    f().SL->cmbSaki->setCurrentIndex(0);
    f().SL->cmbTantou->setCurrentIndex(1);
    scan("[A]");
    scan("[B]");
    scan("[C]");
    scan("[D]");
    EXPECT_EQ(f().SL->lblSyouhin->text(), All);
    EXPECT_EQ(f().SL->cmbSaki->currentText(), All);
    EXPECT_EQ(f().SL->cmbTantou->currentText(), All);
    EXPECT_TRUE(f().SL->chkSum->isChecked());
}

TEST_F(ScanInterpreterTest, PartnerPickedByPositionOfItsCodeNotByName) {
    page(0);
    scan("#S002#");
    EXPECT_EQ(f().Nyu->cmbSaki->currentIndex(), 1);  // not the first "同名商店"
    scan("#S001#");
    EXPECT_EQ(f().Nyu->cmbSaki->currentIndex(), 0);
    scan("#s002#");  // codes compare exactly
    EXPECT_EQ(f().Nyu->cmbSaki->currentIndex(), 0);
    scan("#C002#");  // a customer code is no supplier
    EXPECT_EQ(f().Nyu->cmbSaki->currentIndex(), 0);
    scan("##");  // the empty last code has no entry on the recording page
    EXPECT_EQ(f().Nyu->cmbSaki->currentIndex(), 0);

    page(1);
    scan("#C002#");
    // On the shipping page the partner list holds customers, so C002 is at index 1.
    EXPECT_EQ(f().Syu->cmbSaki->currentIndex(), 1);

    page(3);
    scan("#S002#");
    EXPECT_EQ(f().NL->cmbSaki->currentIndex(), 1);
    // After a pick on a list page, focus moves to that page's search button.
    EXPECT_EQ(QApplication::focusWidget(), f().NL->cmdKensaku);
    // On a list page an empty code selects the "all" entry.
    scan("##");
    EXPECT_EQ(f().NL->cmbSaki->currentText(), All);

    page(4);
    f().SL->cmbSaki->setCurrentIndex(0);
    scan("##");
    EXPECT_EQ(f().SL->cmbSaki->currentText(), All);
    EXPECT_EQ(QApplication::focusWidget(), f().SL->cmdKensaku);

    page(2);
    const int before = f().Nyu->cmbSaki->currentIndex();
    // Neither the recording pages' nor the list pages' partner changes.
    scan("#S002#");  // the stock page takes no partner
    EXPECT_EQ(f().Nyu->cmbSaki->currentIndex(), before);
    EXPECT_EQ(f().NL->cmbSaki->currentText(), All);
}

TEST_F(ScanInterpreterTest, StaffPickedByPositionOfItsCode) {
    page(2);
    scan("@T002@");  // the stock page picks the recording pages' staff member
    // The stock page sets the main staff list shared by the recording pages.
    EXPECT_EQ(f().cmbTantou->currentIndex(), 1);
    scan("@@");
    EXPECT_EQ(f().cmbTantou->currentIndex(), 1);
    page(0);
    scan("@T001@");
    EXPECT_EQ(f().cmbTantou->currentIndex(), 0);
    // An unknown staff code leaves the pick as it was.
    scan("@T009@");
    EXPECT_EQ(f().cmbTantou->currentIndex(), 0);

    page(3);
    scan("@T002@");
    EXPECT_EQ(f().NL->cmbTantou->currentIndex(), 1);
    // A list page's staff pick leaves the main staff list alone.
    EXPECT_EQ(f().cmbTantou->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f().NL->cmdKensaku);
    scan("@@");
    EXPECT_EQ(f().NL->cmbTantou->currentText(), All);

    page(4);
    scan("@T002@");
    EXPECT_EQ(f().SL->cmbTantou->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), f().SL->cmdKensaku);
}

TEST_F(ScanInterpreterTest, ItemCodesGoToTheCodeBoxOfTheCurrentPage) {
    const QString sixteen = QStringLiteral("ABCDEFGHIJ123456");
    QLineEdit* boxes[] = {f().Nyu->txtBarCode, f().Syu->txtBarCode, f().Zai->txtZBarCode,
                          f().NL->txtBarCode, f().SL->txtBarCode};
    // The product table's name is the start of the unknown-code box title.
    const QString products = g_ListIniFileIO->MasTab(0);
    // Only pages 2 to 4 are covered here; the receiving page's lookup and focus move are tested in
    // ItemCodeOnTheReceivingPageIsLookedUpAndFocusGoesToTheGrid.
    for (int p = 2; p < 5; ++p) {
        page(p);
        // Longer than these pages search: it stands in the box, and is named.
        const std::size_t before = this->boxes().size();
        scan(sixteen);
        EXPECT_EQ(boxes[p]->text(), sixteen) << p;
        auto said = this->boxes();
        ASSERT_EQ(said.size(), before + 1) << p;
        EXPECT_EQ(said.back().title, products + " 未登録エラー");
        // A 16-character code is written to the box but named as over the 13-character limit of a
        // search.
        EXPECT_TRUE(said.back().text.contains(sixteen + " 」 （ 16 文字 ） は"));
        EXPECT_TRUE(said.back().text.contains("コード は 13 文字 まで です"));
        scan(sixteen + "7");  // 17 characters: no code at all, named (see below)
        // The 17-character line is not written, so the box still holds the 16 characters.
        EXPECT_EQ(boxes[p]->text(), sixteen) << p;
        said = this->boxes();
        ASSERT_EQ(said.size(), before + 2) << p;
        EXPECT_TRUE(said.back().text.contains("コード は 16 文字 まで です"));
    }
    page(3);
    // Closing brackets and braces on their own are not markers and go into the code box as text.
    scan("]");
    EXPECT_EQ(f().NL->txtBarCode->text(), "]");
    scan("}");
    EXPECT_EQ(f().NL->txtBarCode->text(), "}");
    EXPECT_EQ(f().Zai->txtZBarCode->text(), sixteen);  // other pages' boxes stay
}

// A line too long for any item code is named in the box an unknown code gets, on every page (each
// takes item codes); nothing is stored, and the code box and the focus stay as they were.
TEST_F(ScanInterpreterTest, ALineTooLongForACodeIsNamedOnEveryPage) {
    const QString products = g_ListIniFileIO->MasTab(0);
    QLineEdit* codeBoxes[] = {f().Nyu->txtBarCode, f().Syu->txtBarCode, f().Zai->txtZBarCode,
                              f().NL->txtBarCode, f().SL->txtBarCode};
    // The 3000-character line is named by its first 60 characters, " … " and its last 20, followed
    // by its full length.
    const struct {
        QString line;
        QString named;
    } lines[] = {
        {QStringLiteral("12345678901234567"), QStringLiteral("12345678901234567 」 （ 17 文字 ）")},
        {QStringLiteral("ABCDEFGHIJ1234567890"),
         QStringLiteral("ABCDEFGHIJ1234567890 」 （ 20 文字 ）")},
        {QString(3000, u'9'), QString(60, u'9') + QStringLiteral(" … ") + QString(20, u'9') +
                                  QStringLiteral(" 」 （ 3000 文字 ）")},
    };
    std::size_t seen = boxes().size();
    for (int p = 0; p < 5; ++p) {
        page(p);
        // A code and the focus are set first so the check can show both are untouched by the
        // refused line.
        codeBoxes[p]->setText(QStringLiteral("P001"));
        codeBoxes[p]->setFocus();
        QApplication::processEvents();
        for (const auto& l : lines) {
            SCOPED_TRACE(p);
            scan(l.line);
            const auto b = boxes();
            ASSERT_EQ(b.size(), seen + 1);
            EXPECT_EQ(b.back().title, products + " 未登録エラー");
            EXPECT_EQ(b.back().icon, "critical");
            EXPECT_TRUE(b.back().text.contains(l.named)) << b.back().text.toStdString();
            // Advancing the tally means each line must add exactly one box.
            seen = b.size();
            EXPECT_EQ(codeBoxes[p]->text(), QStringLiteral("P001"));
            EXPECT_EQ(QApplication::focusWidget(), codeBoxes[p]);
            // The window is not locked, as nothing was recorded.
            EXPECT_TRUE(f().isEnabled());
        }
    }
    // No movement row was added to either recording grid.
    EXPECT_EQ(f().Nyu->Sprd->MaxRows(), 0);
    EXPECT_EQ(f().Syu->Sprd->MaxRows(), 0);
}

TEST_F(ScanInterpreterTest, ItemCodeOnTheReceivingPageIsLookedUpAndFocusGoesToTheGrid) {
    page(0);
    const QString code = QStringLiteral("NOSUCHCODE123456");
    scan(code);
    EXPECT_EQ(f().Nyu->txtBarCode->text(), code);  // a typed box would stop at 13
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].title, g_ListIniFileIO->MasTab(0) + " 未登録エラー");
    EXPECT_TRUE(b[0].text.contains(code));
    // Focus goes to the grid even though the lookup failed.
    EXPECT_EQ(QApplication::focusWidget(), f().Nyu->Sprd);
    EXPECT_TRUE(f().isEnabled());
}

TEST_F(ScanInterpreterTest, KeystrokesInBracesAreTypedIntoTheFocusedBox) {
    page(2);
    f().Zai->txtZBarCode->clear();
    f().Zai->txtZBarCode->setFocus();
    QApplication::processEvents();
    scan("{A}");
    scan("{B}");
    scan("{ENTER");  // unclosed: nothing
    // An unknown key name types nothing.
    scan("{NOSUCHKEY}");
    // Several passes let the posted key events reach the box.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(f().Zai->txtZBarCode->text(), "AB");
}

// Lets events and timers run until `done` holds or `ms` have passed.
template <typename Pred>
bool pumpUntil(Pred done, int ms) {
    // Each pass waits up to 20 ms for events, so the loop may run a little past ms; the final
    // done() still counts a success that arrived on the last pass.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

TEST_F(ScanInterpreterTest, RecordedScanTopsTheGridMarksStalePagesAndUnlocksAfterItsSecond) {
    // Member pointers let one body serve both recording pages: the page whose grid takes the row,
    // the list page it must mark stale, the other list page that must stay, and its own flag that
    // must stay set.
    const struct {
        int page;
        MovementPage* frmMain::*movementPage;
        bool frmMain::*listFlag;
        bool frmMain::*otherListFlag;
        bool frmMain::*ownFlag;
    } cases[] = {
        {0, &frmMain::Nyu, &frmMain::m_NLInit, &frmMain::m_SLInit, &frmMain::m_NInit},
        {1, &frmMain::Syu, &frmMain::m_SLInit, &frmMain::m_NLInit, &frmMain::m_SInit},
    };
    // Each case scans in its own second, so the lock from the first has nothing to do with the
    // second.
    int second = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        page(c.page);
        // All flags start set, so a cleared one shows which page the scan marked stale.
        f().m_ZInit = f().m_NLInit = f().m_SLInit = true;
        SpreadGrid* grid = (f().*c.movementPage)->Sprd;
        const int rowsBefore = grid->MaxRows();
        const QDateTime at(QDate(2005, 4, 1), QTime(9, 0, second++));
        Clock::setFixed(at);
        // Scanned in lower case; the grid row shows the registered upper-case code.
        scan(QStringLiteral("p001"));

        ASSERT_EQ(grid->MaxRows(), rowsBefore + 1);
        EXPECT_EQ(grid->GetText(1, 1), QStringLiteral("P001"));  // the registered code
        EXPECT_EQ(grid->GetText(grid->MaxCols() - 1, 1), QStringLiteral("1"));
        // The new row goes on top, row 1, with column 4 active.
        EXPECT_EQ(grid->ActiveRow(), 1);
        EXPECT_EQ(grid->ActiveCol(), 4);
        EXPECT_FALSE(f().m_ZInit);
        EXPECT_FALSE(f().*c.listFlag);
        EXPECT_TRUE(f().*c.otherListFlag);
        EXPECT_TRUE(f().*c.ownFlag);                 // the page itself is not searched again
        EXPECT_FALSE(f().m_ChgInp || f().m_ChgOut);  // a scan is no unsaved edit

        // Locked while the clock stands in the scan's second; the next scan waits meanwhile.
        pumpUntil([] { return false; }, 150);
        EXPECT_FALSE(f().isEnabled());
        // Moving the clock past the scan's second is what ends the lock.
        Clock::setFixed(at.addSecs(1));
        ASSERT_TRUE(pumpUntil([&] { return f().isEnabled(); }, 5000));
        // Once unlocked, focus comes back to the grid that took the row.
        EXPECT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == grid; }, 2000));
    }
    // No recorded scan showed a box.
    EXPECT_TRUE(boxes().empty());
}
