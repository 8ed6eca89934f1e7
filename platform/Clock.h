#pragma once

#include <QDateTime>
#include <QString>

// The one clock for stamps and business dates. $ORV_NOW ("YYYYMMDDHHMMSS") makes it start
// at that moment and run on from it; tests can also set it directly.
class Clock {
public:
    static QDateTime now();
    static QString stamp();  // "YYYYMMDDHHMMSS"
    static QString today();  // "YYYYMMDD"
    // The real milliseconds a caller waits for the clock's next whole second. A stepped test
    // clock moves there at once instead and says 0.
    static int untilNextSecond();

    // Test hooks: a clock that starts at `start` and runs on, or one that stands still, or
    // one that stands still until something waits for its next second (untilNextSecond), so
    // that no reading depends on how long the steps between took.
    static void setRunningFrom(const QDateTime& start);
    static void setFixed(const QDateTime& at);
    static void setStepped(const QDateTime& start);
    static void reset();  // back to $ORV_NOW / the system clock

    static QDateTime parseStamp(const QString& stamp);  // invalid when malformed
};
