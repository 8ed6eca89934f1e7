// Ending the programs' loop: before it runs (Main's hand-over when base data are missing) and
// from inside it.
#include "common/ProgramLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace {

// Runs the application's loop until it is ended, or gives up after 10 s; whether it ended.
bool applicationLoopEnds(const std::function<void()>& inside) {
    bool gaveUp = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        gaveUp = true;
        QCoreApplication::quit();
    });
    guard.start(10000);
    QTimer::singleShot(0, inside);
    QCoreApplication::exec();
    return !gaveUp;
}

}  // namespace

// A box shown after a loop's end decided before the loop ran (nothing started, and why) is a
// loop of its own: it must still run and wait for its answer.
TEST(ProgramLoop, EndingBeforeTheLoopRunsLetsLaterBoxesWait) {
    bool endFlag = false;
    ProgramLoop::EndLoop(endFlag);
    EXPECT_TRUE(endFlag);
    QEventLoop box;
    bool answered = false;
    QTimer::singleShot(0, &box, [&] {
        answered = true;
        box.quit();
    });
    box.exec();
    EXPECT_TRUE(answered) << "the box's loop ended before it could be answered";
    // Whatever happened, later tests get a thread whose loops run.
    applicationLoopEnds([] { QCoreApplication::quit(); });
}

TEST(ProgramLoop, EndingInsideTheLoopLeavesIt) {
    bool endFlag = false;
    EXPECT_TRUE(applicationLoopEnds([&] { ProgramLoop::EndLoop(endFlag); }));
    EXPECT_TRUE(endFlag);
}
