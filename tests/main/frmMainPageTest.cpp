// Page switching and its first-visit refreshes, Enter inside a grid, the exit and the
// hand-over, and the start module's own rules.
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "MainWindowFixture.h"
#include "common/frm_End.h"
#include "common/frm_Wait.h"
#include "platform/SpreadGrid.h"
#include "platform/WindowCaptionLock.h"
#include "tests/QuitDialogAnswer.h"

namespace {

// Counts clicked signals emitted during the action; the connection is dropped before returning
// because the lambda refers to the local counter.
int clicksOf(QAbstractButton* b, const std::function<void()>& action) {
    int n = 0;
    const auto c = QObject::connect(b, &QAbstractButton::clicked, [&n] { ++n; });
    action();
    QObject::disconnect(c);
    return n;
}

// Delivers only a key press, synchronously, without a release.
void pressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w, &press);
}

}  // namespace

// Each test starts from a loaded window that is not yet shown.
class FrmMainPage : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDatabase();
        addBaseData();
        loadForm();
    }
    frmMain& f() { return *m_form; }
};

TEST_F(FrmMainPage, OnlyTheCurrentPagesTitleAndFrameAreShown) {
    // The title pieces count as visible only on a shown window.
    showForm();
    for (int p : {2, 0, 3}) {
        f().SSTab->setCurrentIndex(p);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(f().lblTitle[k]->isVisible(), k == p) << p << k;
            EXPECT_EQ(f().imgTitle[k]->isVisible(), k == p) << p << k;
            EXPECT_EQ(f().lbltlfram[k]->isVisible(), k == p) << p << k;
            EXPECT_EQ(f().tabfram[k]->isEnabled(), k == p) << p << k;
        }
        EXPECT_TRUE(f().isEnabled());
    }
}

TEST_F(FrmMainPage, RecordingPagesSearchOnTheirFirstVisitOnly) {
    // After loading page 4 is current; the start-up then selects page 0.
    int searches = clicksOf(f().Nyu->cmdKensaku, [&] { showForm(); });
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(f().m_NInit);
    EXPECT_EQ(QApplication::focusWidget(), f().Nyu->txtBarCode);
    // Revisiting page 0 after another page does not search again, since its first-visit flag is
    // already set.
    searches = clicksOf(f().Nyu->cmdKensaku, [&] {
        f().SSTab->setCurrentIndex(2);
        f().SSTab->setCurrentIndex(0);
    });
    EXPECT_EQ(searches, 0);
    // A stale page (cleared flag) searches again on the next visit.
    f().m_SInit = false;
    // The search button's clicks stand for searches.
    searches = clicksOf(f().Syu->cmdKensaku, [&] { f().SSTab->setCurrentIndex(1); });
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(f().m_SInit);
    EXPECT_EQ(QApplication::focusWidget(), f().Syu->txtBarCode);
}

TEST_F(FrmMainPage, ListPagesRefreshOnlyWhenStaleAndKeepTheTypedCode) {
    showForm();
    f().NL->txtBarCode->setText(QStringLiteral("P0*"));
    f().SSTab->setCurrentIndex(3);  // current at load: no refresh
    EXPECT_TRUE(f().m_NLInit);
    EXPECT_EQ(f().NL->txtBarCode->text(), QStringLiteral("P0*"));
    EXPECT_EQ(QApplication::focusWidget(), f().NL->txtBarCode);

    f().SSTab->setCurrentIndex(0);
    f().m_NLInit = false;  // as after a receipt
    f().SSTab->setCurrentIndex(3);
    EXPECT_TRUE(f().m_NLInit);
    EXPECT_EQ(f().NL->txtBarCode->text(), QStringLiteral("P0*"));

    // A stale stock page refreshes on entry, keeps the typed code and puts focus in its code box.
    f().m_ZInit = false;
    f().Zai->txtZBarCode->setText(QStringLiteral("ABC"));
    f().SSTab->setCurrentIndex(2);
    EXPECT_EQ(f().Zai->txtZBarCode->text(), QStringLiteral("ABC"));
    EXPECT_EQ(QApplication::focusWidget(), f().Zai->txtZBarCode);
}

TEST_F(FrmMainPage, EnterInAGridGoesToThePagesCodeBoxUnlessTheGridTookIt) {
    showForm();
    f().SSTab->setCurrentIndex(2);
    f().Zai->Sprd_Zai->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f().Zai->Sprd_Zai);
    // Without the flag raised, Enter in a grid moves focus to the page's code box.
    pressEnter(f().Zai->Sprd_Zai);
    EXPECT_EQ(QApplication::focusWidget(), f().Zai->txtZBarCode);

    f().Zai->Sprd_Zai->setFocus();
    f().m_SprdEnter = true;  // a grid key handler has just taken an Enter
    pressEnter(f().Zai->Sprd_Zai);
    // The window consumed the flag; the grid's own key handler, which then took the Enter,
    // raised it again.
    EXPECT_TRUE(f().m_SprdEnter);
    EXPECT_EQ(QApplication::focusWidget(), f().Zai->Sprd_Zai);
    f().m_SprdEnter = false;

    // The recording page's grid behaves the same way.
    f().SSTab->setCurrentIndex(0);
    f().Nyu->Sprd->setFocus();
    pressEnter(f().Nyu->Sprd);
    EXPECT_EQ(QApplication::focusWidget(), f().Nyu->txtBarCode)
        << QApplication::focusWidget()->objectName().toStdString();
}

TEST_F(FrmMainPage, TypingIntoARecordingCodeBoxStopsAtThirteenCharacters) {
    showForm();
    QLineEdit* box = f().Nyu->txtBarCode;
    box->setFocus();
    QApplication::processEvents();
    // Thirteen characters with the cursor at the end and nothing selected: any further character
    // would make fourteen.
    box->setText(QStringLiteral("ABCDEFGHIJKLM"));
    box->deselect();
    box->end(false);
    // Presses carrying only text: a letter, a star and a hiragana are all refused at the limit.
    for (const QString& ch : {QStringLiteral("N"), QStringLiteral("*"), QStringLiteral("あ")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
        QApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(box->text(), QStringLiteral("ABCDEFGHIJKLM"));
    // Deleting still works at the limit.
    QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QApplication::sendEvent(box, &bs);
    EXPECT_EQ(box->text(), QStringLiteral("ABCDEFGHIJKL"));
    QKeyEvent dash(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    QApplication::sendEvent(box, &dash);
    QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
    // The dash is accepted below the limit; the star is refused by the filter whatever the length.
    QApplication::sendEvent(box, &star);  // refused by the code filter
    EXPECT_EQ(box->text(), QStringLiteral("ABCDEFGHIJKL-"));
    box->selectAll();
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(box, &x);  // typing over a selection is not limited
    EXPECT_EQ(box->text(), QStringLiteral("x"));
    // Enter in an empty box records nothing.
    box->clear();
    pressEnter(box);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(f().isEnabled());
}

TEST_F(FrmMainPage, RecordingCodeBoxesRefuseInputMethodTextTheCodeFilterRefuses) {
    showForm();
    // Both recording pages; each commit is refused whole or kept whole, so "1*" leaves nothing
    // behind and only "P0" remains.
    for (QLineEdit* box : {f().Nyu->txtBarCode, f().Syu->txtBarCode}) {
        box->clear();
        for (const QString& text : {QStringLiteral("あ"), QStringLiteral("P0"),
                                    QStringLiteral("ＡＢ"), QStringLiteral("1*")}) {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(box, &commit);
        }
        EXPECT_EQ(box->text(), QStringLiteral("P0")) << box->objectName().toStdString();
    }
}

TEST_F(FrmMainPage, GoingBackInTheQuitDialogKeepsRunningWithoutWritingTheDate) {
    // The stored business date is yesterday.
    writeSystemIni(QStringLiteral("20050331"));
    showForm();
    answerQuitDialog(QStringLiteral("T"));
    // This answer keeps the program running: Unload returns false and the end flag stays clear.
    EXPECT_FALSE(f().Unload());
    EXPECT_FALSE(g_EndFlg);
    EXPECT_TRUE(f().isEnabled());
    EXPECT_TRUE(f().isVisible());
    EXPECT_EQ(f().focusWidget(), f().CmdEnd);  // the window is activated again later
    // The stored date is untouched.
    EXPECT_EQ(g_IniFileIO->LastBusiDt(), QStringLiteral("20050331"));

    answerQuitDialog(QStringLiteral("P"));
    // This answer quits: the end flag is set, no hand-over is flagged, and today's date is stored.
    EXPECT_TRUE(f().Unload());
    EXPECT_TRUE(g_EndFlg);
    EXPECT_FALSE(g_MasterStart);
    EXPECT_EQ(g_IniFileIO->LastBusiDt(), QStringLiteral("20050401"));
}

TEST_F(FrmMainPage, HandOverSkipsTheQuitDialogAndRecordsTheDate) {
    showForm();
    f().cmdMaster_Click();  // no dialog may open: nothing would answer it
    // The hand-over sets both flags, hides the window and stores today's date.
    EXPECT_TRUE(g_MasterStart);
    EXPECT_TRUE(g_EndFlg);
    EXPECT_FALSE(f().isVisible());
    EXPECT_EQ(g_IniFileIO->LastBusiDt(), QStringLiteral("20050401"));
}

// A quit whose date the system ini does not take says why and which date the next start takes;
// where the file already holds today's date nothing is lost and nothing is said.
TEST_F(FrmMainPage, AQuitWhoseDateIsNotStoredSaysWhy) {
    // The system ini inside the test's temporary directory.
    const QString ini = m_tmp.filePath(QStringLiteral("win/Orvsys.ini"));
    const struct {
        const char* stored;
        bool told;
    } cases[] = {{"20050331", true}, {"", true}, {"20050401", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeSystemIni(QString::fromUtf8(c.stored));
        // Boxes shown before this case, so each case counts only its own.
        const int before = int(boxes().size());
        // Read-only, so StoreBusiDt cannot write today's date.
        ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup));
        MainModule::StoreBusiDt();
        // Write permission comes back for the next case and the cleanup.
        ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
        EXPECT_EQ(g_IniFileIO->LastBusiDt(), QString::fromUtf8(c.stored));
        const auto b = boxes();
        // A box appears only when the stored date differs from today.
        ASSERT_EQ(int(b.size()), before + (c.told ? 1 : 0));
        if (!c.told) continue;
        const QString text = b.back().text;
        EXPECT_EQ(b.back().title, frmMain::Caption());
        EXPECT_EQ(b.back().icon, "exclamation");
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("業務日付 「 20050401 」 を 保存できませんでした。")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("「%1」 が 読み取り専用 です。").arg(ini)))
            << text.toStdString();
        // The message names the next start's date: the stored one, or that day's date when nothing
        // is stored.
        EXPECT_TRUE(text.contains(*c.stored ? QStringLiteral("業務日付 が 「 20050331 」 に")
                                            : QStringLiteral("業務日付 が その日の日付 に")))
            << text.toStdString();
    }
}

TEST_F(FrmMainPage, MainWindowCaptionIsHeldWhileTheWindowExists) {
    EXPECT_EQ(frmMain::Caption(),
              QStringLiteral(" ミルカＱＺ　　【 入出荷在庫管理 】　　Orvane System Co.,Ltd."));
    EXPECT_EQ(f().windowTitle(), frmMain::Caption());
    // The caption lock exists exactly while the window does; destroying the window releases it.
    EXPECT_TRUE(WindowCaptionLock::WindowExists(frmMain::Caption()));
    m_form.reset();
    EXPECT_FALSE(WindowCaptionLock::WindowExists(frmMain::Caption()));
}

// No database is opened by default here.
class MainModuleTest : public MainWindowFixture {};

TEST_F(MainModuleTest, BusinessDateIsTheStoredTextOrToday) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "20050401"}, {"20050331", "20050331"}, {"garbage", "garbage"}};
    for (const auto& [stored, expected] : cases) {
        writeSystemIni(QString::fromUtf8(stored));
        // Dropping the reader makes each case read the freshly written file.
        g_IniFileIO.reset();
        EXPECT_EQ(MainModule::GetBusiDt(), QString::fromUtf8(expected)) << stored;
    }
}

TEST_F(MainModuleTest, RefusesToStartBesideMastersWindow) {
    // Holds the master program's caption lock as if that program were running.
    WindowCaptionLock master(MainModule::MasterCaption());
    ASSERT_TRUE(master.isLocked());
    // SubMain returns 0 and shows one critical box.
    EXPECT_EQ(MainModule::SubMain(), 0);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].title, QStringLiteral(" 【基本情報 登録】が起動中です"));
    EXPECT_EQ(b[0].text, QStringLiteral("【基本情報 登録】が起動しています。\r\n\r\n"
                                        "【ミルカＱＺ】の起動はできません。　　　　"));
    EXPECT_EQ(b[0].icon, "critical");
    EXPECT_FALSE(g_DBCtl);  // no database was opened
}

TEST_F(MainModuleTest, ProgressBoxTakesItsMaximumFromTheBufferItsWordNames) {
    openDatabase();
    for (int i = 0; i < 3; ++i)
        insert(QStringLiteral("InpTB"), {"Code", "InpDate"},
               {"P001", QStringLiteral("2005040109000%1").arg(i)});
    insert(QStringLiteral("OutTB"), {"Code", "InpDate"}, {"P001", "20050401090000"});
    // The input buffer holds three rows and the output work buffer one.
    ASSERT_EQ(g_DBCtl->TblInp().SelectTB(QString(), QString()), 3);
    ASSERT_EQ(g_DBCtl->TblOutp_w().SelectTB(QString(), QString()), 1);
    MainModule::RegisterWaitWords();
    const std::pair<const char*, int> cases[] = {
        {"入荷検索", 3}, {"出荷一覧明細", 1}, {"履歴保存", 14}};
    for (const auto& [word, max] : cases) {
        g_WaitSyori = QString::fromUtf8(word);
        frm_Wait* box = frm_Wait::Show();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->PrgBar->minimum(), 0) << word;
        EXPECT_EQ(box->PrgBar->maximum(), max) << word;
        // Each box is closed before the next word is tried.
        frm_Wait::Unload();
    }
    // Clears the resolver so later tests get no maximum from it.
    frm_Wait::setMaxResolver(nullptr);
}
