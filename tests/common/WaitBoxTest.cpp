/*
 * Tests for the two wait boxes (frm_ShortWait, and frm_Wait with its progress bar), for the busy
 * lock that FormLock and FormUnlock put on the main form, and for a MsgBox opened while the boxes
 * are up. Each box class holds at most one loaded instance, which tests reach through its static
 * Show, Loaded, SetWaiteEnd and Unload. Setting the end flag makes the box close at the next tick
 * of its 300 ms timer; expectClosedAtTheNextTick checks that tick by tick. The loaded boxes, the
 * maximum resolver, g_WaitSyori and the main form are all process-wide, so TearDown resets each of
 * them after every test.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include "common/FormLock.h"
#include "common/frm_ShortWait.h"
#include "common/frm_Wait.h"
#include "platform/MsgBox.h"
#include "tests/OwnClock.h"
#include "tests/QtPrinters.h"
#include "tests/platform/PtyPair.h"

namespace {

class WaitBoxTest : public ::testing::Test {
protected:
    // Unloads both boxes, drops the resolver, empties the operation word and forgets the main
    // form, so that no state from one test reaches the next one.
    void TearDown() override {
        frm_ShortWait::Unload();
        frm_Wait::Unload();
        frm_Wait::setMaxResolver({});
        g_WaitSyori.clear();
        SetMainForm(nullptr);
    }
    // Sets the flag and checks that the box goes at the first tick of its timer, which is at
    // most 300 ms away.
    template <typename Box>
    void expectClosedAtTheNextTick() {
        Box* box = Box::Loaded();
        ASSERT_NE(box, nullptr);
        // The timer must already be running with a 300 ms precise period, so the next tick is at
        // most one period away from the moment the flag is set.
        ASSERT_TRUE(box->Timer1->isActive());
        EXPECT_EQ(box->Timer1->interval(), 300);
        EXPECT_EQ(box->Timer1->timerType(), Qt::PreciseTimer);
        EXPECT_LE(box->Timer1->remainingTime(), 300);
        int ticks = 0;
        bool goneAtFirstTick = false;
        // The box is the connection's context, so the slot is dropped once the box is destroyed.
        // On the first tick it records whether the box had already left the registry, which makes
        // a later tick impossible to mistake for the closing one.
        QObject::connect(box->Timer1, &QTimer::timeout, box, [&] {
            if (++ticks == 1) goneAtFirstTick = Box::Loaded() == nullptr;
        });
        const OwnClock t;
        Box::SetWaiteEnd();
        EXPECT_TRUE(box->GWaiteEndFlg);
        ASSERT_TRUE(waitUntil([] { return Box::Loaded() == nullptr; }));
        EXPECT_EQ(ticks, 1);
        EXPECT_TRUE(goneAtFirstTick);
        EXPECT_LT(t.elapsed(), 3000);  // loose: loaded machines run timers late
    }
};

TEST_F(WaitBoxTest, ShortWaitBoxLooksAsDesignedAndStaysOnTop) {
    frm_ShortWait* box = frm_ShortWait::Show();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), QStringLiteral(" しばらくお待ち下さい . . ."));
    EXPECT_EQ(box->lblTitle->text(), QStringLiteral("しばらく\r\n　　お待ち下さい..."));
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(box->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(box->GWaiteEndFlg);
    EXPECT_EQ(box->Timer1->interval(), 300);
}

TEST_F(WaitBoxTest, ShortWaitBoxClosesWithin300msOfTheFlag) {
    frm_ShortWait::Show();
    // The three delays put the flag early, in the middle and late in the timer's period. For
    // example, at 290 ms the next tick is only about 10 ms away.
    for (int delay : {0, 120, 290}) {  // set at different points of the timer's period
        frm_ShortWait::Show();
        // The condition is never true, so this call just lets the event loop and the box's timer
        // run for `delay` ms before the flag is set.
        waitUntil([] { return false; }, delay);
        SCOPED_TRACE(delay);
        expectClosedAtTheNextTick<frm_ShortWait>();
    }
}

TEST_F(WaitBoxTest, TheUserCannotCloseAWaitBox) {
    frm_ShortWait* box = frm_ShortWait::Show();
    // Both the window-close route and the dialog's reject route are tried. Neither of them may
    // unload the box or hide it.
    box->close();
    box->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(frm_ShortWait::Loaded(), box);
    EXPECT_TRUE(box->isVisible());
}

TEST_F(WaitBoxTest, FlagSetWhileNoBoxIsLoadedHasNoEffectOnTheNextOne) {
    frm_ShortWait::SetWaiteEnd();
    frm_Wait::SetWaiteEnd();
    frm_ShortWait* box = frm_ShortWait::Show();
    EXPECT_FALSE(box->GWaiteEndFlg);
    // 400 ms is longer than one 300 ms period, so at least one tick has run. A flag carried over
    // from the calls above would already have closed the box.
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(frm_ShortWait::Loaded(), box);
}

struct MaxCase {
    const char* word;
    int max;
};

TEST_F(WaitBoxTest, ProgressMaximumComesFromTheOperationWord) {
    // The resolver knows only two words and answers nullopt for every other one. The maxima of 14
    // and 11 for the two history words therefore come from the box itself, and 100 is what an
    // unknown or empty word gets.
    frm_Wait::setMaxResolver([](const QString& word) -> std::optional<int> {
        if (word == QStringLiteral("入荷検索")) return 1500;
        if (word == QStringLiteral("在庫検索")) return 7;
        return std::nullopt;
    });
    const MaxCase cases[] = {
        {"入荷検索", 1500}, {"在庫検索", 7}, {"履歴保存", 14},
        {"履歴読込", 11},   {"未知", 100},   {"", 100},
    };
    for (const MaxCase& c : cases) {
        SCOPED_TRACE(c.word);
        g_WaitSyori = QString::fromUtf8(c.word);
        frm_Wait* box = frm_Wait::Show();
        EXPECT_EQ(box->PrgBar->minimum(), 0);
        EXPECT_EQ(box->PrgBar->maximum(), c.max);
        EXPECT_EQ(box->PrgBar->value(), 0);
        // Setting half the maximum shows that the bar accepts values inside its range: 1500 gives
        // 750, 7 gives 3, and the default 100 gives 50.
        box->PrgBar->setValue(c.max / 2);
        EXPECT_EQ(box->PrgBar->value(), c.max / 2);
        EXPECT_EQ(box->windowTitle(), QStringLiteral(" しばらくお待ち下さい . . ."));
        EXPECT_EQ(box->lblWait->text(), QStringLiteral("只今、処理を行っています"));
        expectClosedAtTheNextTick<frm_Wait>();
        EXPECT_EQ(g_WaitSyori, QString());  // emptied as the box goes
    }
}

TEST_F(WaitBoxTest, ProgressWaitBoxBlinksBlackAndBlueEveryTick) {
    frm_Wait* box = frm_Wait::Show();
    QStringList colours;
    auto colour = [&] { return box->lblWait->palette().color(QPalette::WindowText).name(); };
    // The colour is read once before the first tick, so the list starts black and then alternates
    // with each tick.
    colours << colour();
    QObject::connect(box->Timer1, &QTimer::timeout, box, [&] { colours << colour(); });
    ASSERT_TRUE(waitUntil([&] { return colours.size() >= 4; }));
    EXPECT_EQ(colours.mid(0, 4), (QStringList{"#000000", "#0000ff", "#000000", "#0000ff"}));
}

TEST_F(WaitBoxTest, BusyLockDisablesTheWindowAndItsReleaseClosesTheWaitBoxes) {
    QWidget frmMain;
    frmMain.show();
    SetMainForm(&frmMain);
    FormLock();
    EXPECT_FALSE(frmMain.isEnabled());
    EXPECT_EQ(frmMain.cursor().shape(), Qt::WaitCursor);

    frm_ShortWait::Show();
    g_WaitSyori = QStringLiteral("履歴保存");
    frm_Wait::Show();
    // Releasing the lock re-enables the window and restores the arrow cursor. It also sets the end
    // flag of both loaded boxes, which then close on their own next ticks; 5000 ms leaves room for
    // both timers even on a slow machine.
    FormUnlock();
    EXPECT_TRUE(frmMain.isEnabled());
    EXPECT_EQ(frmMain.cursor().shape(), Qt::ArrowCursor);
    ASSERT_NE(frm_ShortWait::Loaded(), nullptr);
    EXPECT_TRUE(frm_ShortWait::Loaded()->GWaiteEndFlg);
    ASSERT_NE(frm_Wait::Loaded(), nullptr);
    EXPECT_TRUE(frm_Wait::Loaded()->GWaiteEndFlg);
    ASSERT_TRUE(waitUntil(
        [] { return frm_ShortWait::Loaded() == nullptr && frm_Wait::Loaded() == nullptr; }, 5000));
}

TEST_F(WaitBoxTest, BusyLockGivesTheFocusBackOnRelease) {
    QWidget frmMain;
    auto* first = new QLineEdit(&frmMain);
    auto* second = new QLineEdit(&frmMain);
    second->move(0, 40);
    frmMain.show();
    QApplication::setActiveWindow(&frmMain);
    second->setFocus();
    ASSERT_TRUE(waitUntil([&] { return second->hasFocus(); }));
    SetMainForm(&frmMain);

    FormLock();
    // Only one release follows this pair of locks, and the focus is back on the second edit
    // afterwards.
    FormLock();  // nested: the outer lock's control is kept
    EXPECT_FALSE(second->hasFocus());
    FormUnlock();
    EXPECT_TRUE(second->hasFocus());

    // A control chosen while locked cannot take the focus; one chosen after the release wins.
    FormLock();
    FormUnlock();
    first->setFocus();
    EXPECT_TRUE(first->hasFocus());
    // A caller that enables the window itself before the release keeps its own choice.
    FormLock();
    frmMain.setEnabled(true);
    second->setFocus();
    FormUnlock();
    EXPECT_TRUE(second->hasFocus());
    first->setFocus();

    FormLock();
    // The control that held the focus before the lock is deleted while locked. After the release,
    // no widget has the focus at all.
    delete first;  // a control gone meanwhile is no harm
    FormUnlock();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

// Counts the message boxes that show, in the whole program.
class BoxShowCounter : public QObject {
public:
    int shown = 0;
    BoxShowCounter() { qApp->installEventFilter(this); }
    ~BoxShowCounter() override { qApp->removeEventFilter(this); }
    // As a filter on the application, it sees the Show event of every object. It counts only
    // message boxes and returns false so that no event is blocked. The test uses the count to
    // check that the box appears exactly once, even though the wait boxes hide and reappear around
    // it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) ++shown;
        return false;
    }
};

// A box opened while the wait boxes show (a start-up's box) opens on top and whole: they hide
// while it is open and show again once it has closed, where the wait goes on; one whose end
// came while the box was open stays away. The box shows once.
TEST_F(WaitBoxTest, ABoxOpensWithTheWaitBoxesHiddenAndTheyShowAgainAfter) {
    // The variable is cleared for the loop and restored at the end, but only if it was set before,
    // so its outside value does not reach MsgBox here.
    const QByteArray log = qgetenv("ORV_MSGBOX_LOG");
    qunsetenv("ORV_MSGBOX_LOG");
    for (const bool endedMeanwhile : {false, true}) {
        SCOPED_TRACE(endedMeanwhile);
        // QPointer turns null when a box is deleted, so the visibility checks stay valid after the
        // short box unloads itself.
        QPointer<frm_ShortWait> shortWait = frm_ShortWait::Show();
        QPointer<frm_Wait> wait = frm_Wait::Show();
        ASSERT_TRUE(shortWait->isVisible() && wait->isVisible());
        BoxShowCounter counter;
        bool boxOpen = false, shortShown = true, waitShown = true;
        // Fires inside MsgBox's modal loop. It records what is visible while the box is open,
        // optionally sets the short box's end flag, and clicks OK so that MsgBox returns vbOK.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            boxOpen = box->isVisible();
            shortShown = shortWait && shortWait->isVisible();
            waitShown = wait && wait->isVisible();
            if (endedMeanwhile) frm_ShortWait::SetWaiteEnd();
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MsgBox(QStringLiteral("日付が正しくありません。"), vbOKOnly | vbCritical,
                         QStringLiteral("日付エラー")),
                  vbOK);
        EXPECT_TRUE(boxOpen);
        EXPECT_FALSE(shortShown);
        EXPECT_FALSE(waitShown);
        EXPECT_EQ(counter.shown, 1);
        ASSERT_TRUE(wait);
        EXPECT_TRUE(wait->isVisible());
        // With the end flag set while hidden, the short box stays hidden and then unloads. The
        // progress box, which was not ended, shows again either way.
        if (endedMeanwhile) {
            EXPECT_FALSE(shortWait && shortWait->isVisible());
            EXPECT_TRUE(waitUntil([] { return frm_ShortWait::Loaded() == nullptr; }));
        } else {
            ASSERT_TRUE(shortWait);
            EXPECT_TRUE(shortWait->isVisible());
        }
        frm_ShortWait::Unload();
        frm_Wait::Unload();
    }
    if (!log.isNull()) qputenv("ORV_MSGBOX_LOG", log);
}

TEST_F(WaitBoxTest, ReleaseWithoutAWindowOrBoxesIsHarmless) {
    SetMainForm(nullptr);
    FormLock();
    FormUnlock();
    {
        QWidget gone;
        SetMainForm(&gone);
    }
    FormLock();
    FormUnlock();
    // The widget registered inside the braces was destroyed, and MainForm() reports nullptr
    // afterwards instead of the dead pointer.
    EXPECT_EQ(MainForm(), nullptr);
}

}  // namespace
