#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "platform/Clock.h"

TEST(Clock, StampsParseOnlyFourteenDigits) {
    EXPECT_TRUE(Clock::parseStamp("20261212235959").isValid());
    for (const char* bad :
         {"", "2026121223595", "202612122359590", "2026121223595x", "20261312000000"})
        EXPECT_FALSE(Clock::parseStamp(bad).isValid()) << bad;
}

TEST(Clock, FixedClockStandsStill) {
    Clock::setFixed(Clock::parseStamp("20261212101010"));
    EXPECT_EQ(Clock::stamp(), "20261212101010");
    QThread::msleep(20);
    EXPECT_EQ(Clock::stamp(), "20261212101010");
    EXPECT_EQ(Clock::today(), "20261212");
    Clock::reset();
}

TEST(Clock, RunningClockStartsAtGivenMomentAndRunsOn) {
    const QDateTime start = Clock::parseStamp("19991231235959");
    QElapsedTimer real;
    real.start();
    Clock::setRunningFrom(start);
    QThread::msleep(1100);
    const QDateTime later = Clock::now();
    // As far as real time went, however long the sleep took on a busy machine.
    EXPECT_GE(start.msecsTo(later), 1000);
    EXPECT_LE(start.msecsTo(later), real.elapsed());
    EXPECT_EQ(Clock::today(), "20000101");
    Clock::reset();
}

// A stepped clock stands still until something waits for its next second, then is there at
// once: a test's readings depend on its waits only.
TEST(Clock, SteppedClockMovesOnlyWhenWaitedFor) {
    Clock::setStepped(Clock::parseStamp("20261231235959").addMSecs(250));
    QThread::msleep(20);
    EXPECT_EQ(Clock::stamp(), "20261231235959");
    EXPECT_EQ(Clock::untilNextSecond(), 0);
    EXPECT_EQ(Clock::now(), Clock::parseStamp("20270101000000"));
    EXPECT_EQ(Clock::today(), "20270101");
    EXPECT_EQ(Clock::untilNextSecond(), 0);
    EXPECT_EQ(Clock::stamp(), "20270101000001");
    // Other clocks only say how long the wait is.
    Clock::setFixed(Clock::parseStamp("20261212101010").addMSecs(400));
    EXPECT_EQ(Clock::untilNextSecond(), 600);
    EXPECT_EQ(Clock::stamp(), "20261212101010");
    Clock::reset();
    const int wait = Clock::untilNextSecond();
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 1000);
    Clock::reset();
}

TEST(Clock, EnvironmentSetsTheStart) {
    qputenv("ORV_NOW", "20300102030405");
    Clock::reset();
    EXPECT_TRUE(Clock::stamp().startsWith("203001020304"));
    qputenv("ORV_NOW", "garbage");
    Clock::reset();
    EXPECT_NE(Clock::stamp().left(4), "2030");
    qunsetenv("ORV_NOW");
    Clock::reset();
}
