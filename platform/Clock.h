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

    // Test hooks: a clock that starts at `start` and runs on, or one that stands still.
    static void setRunningFrom(const QDateTime& start);
    static void setFixed(const QDateTime& at);
    static void reset();  // back to $ORV_NOW / the system clock

    static QDateTime parseStamp(const QString& stamp);  // invalid when malformed
};
