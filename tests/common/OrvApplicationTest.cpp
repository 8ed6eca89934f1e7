/*
 * Tests that the busy-window lock (main form disabled, wait cursor shown) is undone by a
 * FormLockGuard at scope end, while an exception unwinds, and after an early release. It also
 * tests that OrvApplication::guarded turns any escaping exception into one critical box and
 * unlocks the window. The fixture shows a plain QWidget and registers it as the main form in
 * SetUp, then clears that in TearDown, so every lock in a test acts on that widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

#include "common/FormLock.h"
#include "common/OrvApplication.h"
#include "platform/OrvError.h"
#include "tests/common/CommonTestSupport.h"

namespace {

class BusyWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        frmMain.show();
        SetMainForm(&frmMain);
    }
    void TearDown() override { SetMainForm(nullptr); }

    TestEnvironment env;
    QWidget frmMain;
};

TEST_F(BusyWindowTest, GuardReleasesTheLockOnEveryWayOut) {
    {
        FormLockGuard lock;
        EXPECT_FALSE(frmMain.isEnabled());
        EXPECT_EQ(frmMain.cursor().shape(), Qt::WaitCursor);
    }
    EXPECT_TRUE(frmMain.isEnabled()) << "end of scope";
    EXPECT_EQ(frmMain.cursor().shape(), Qt::ArrowCursor);

    // An error on its way up unlocks too, and runs no pending event meanwhile.
    bool ranDuringUnwind = false;
    try {
        FormLockGuard lock;
        // A zero-delay timer only fires from an event loop; if unlocking pumped pending events,
        // this lambda would run during the throw and record the window as enabled.
        QTimer::singleShot(0, &frmMain, [&] { ranDuringUnwind = frmMain.isEnabled(); });
        throw OrvError(3464, QStringLiteral("Data type mismatch in criteria expression."));
    } catch (const OrvError&) {
        EXPECT_TRUE(frmMain.isEnabled());
        EXPECT_FALSE(ranDuringUnwind);
    }
    // Flushes the pending timer here so it cannot fire during a later step of the test.
    QApplication::processEvents();

    // Released early: the end of the scope leaves a later lock of the caller alone.
    {
        FormLockGuard lock;
        lock.release();
        EXPECT_TRUE(frmMain.isEnabled());
        EXPECT_FALSE(lock.locked());
        // Stands for a caller's own lock taken after the release; the guard's scope end must leave
        // it in place, and FormUnlock below undoes it.
        FormLock();
    }
    EXPECT_FALSE(frmMain.isEnabled()) << "a released guard does not unlock twice";
    FormUnlock();
}

TEST_F(BusyWindowTest, AnErrorNoHandlerCaughtIsShownAndUnlocksTheWindow) {
    struct Case {
        std::function<void()> raise;
        QString text;
    };
    const QList<Case> cases = {
        {[] { throw OrvError(3464, QStringLiteral("Data type mismatch")); },
         QStringLiteral("Error number: 3464\rData type mismatch")},
        {[] { throw std::runtime_error("broken"); }, QStringLiteral("Error number: 0\rbroken")},
        {[] { throw std::bad_alloc(); }, QStringLiteral("Error number: 7\rOut of memory")},
    };
    for (const Case& c : cases) {
        // Locked first, so the enabled window seen afterwards can only come from guarded unlocking
        // on its catch path.
        FormLock();
        const bool handled = OrvApplication::guarded([&] {
            c.raise();
            return true;
        });
        // guarded yields false when the callable threw, instead of the callable's own result.
        EXPECT_FALSE(handled);
        EXPECT_TRUE(frmMain.isEnabled()) << c.text.toStdString();
        EXPECT_EQ(frmMain.cursor().shape(), Qt::ArrowCursor);
    }
    const QList<QJsonObject> boxes = env.boxes();
    // There is one box per throwing case, in order: an OrvError keeps its number,
    // std::runtime_error gets 0 and its what() text, and std::bad_alloc gets 7 with a fixed text.
    ASSERT_EQ(boxes.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(boxes[i]["text"].toString(), cases[i].text);
        EXPECT_EQ(boxes[i]["icon"].toString(), "critical");
        EXPECT_EQ(boxes[i]["title"].toString(), QCoreApplication::applicationName());
    }

    // Nothing thrown: the result passes through and nothing is shown.
    EXPECT_TRUE(OrvApplication::guarded([] { return true; }));
    EXPECT_EQ(env.boxes().size(), cases.size());
}

}  // namespace
