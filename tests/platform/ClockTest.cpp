#include <gtest/gtest.h>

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
    Clock::setRunningFrom(start);
    QThread::msleep(1100);
    const QDateTime later = Clock::now();
    EXPECT_GE(start.msecsTo(later), 1000);
    EXPECT_LT(start.msecsTo(later), 5000);
    EXPECT_EQ(Clock::today(), "20000101");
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
