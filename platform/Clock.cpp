/*
 * Keeps one process-wide clock state that now() sets up on first use from $ORV_NOW, or else leaves
 * to the system clock. A running clock adds the QElapsedTimer's milliseconds to its start. Fixed
 * and stepped clocks return the start unchanged, and a stepped one moves only when untilNextSecond
 * is called.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <optional>

namespace {

enum class Mode { Running, Fixed, Stepped };

struct ClockState {
    bool initialised = false;
    Mode mode = Mode::Running;
    std::optional<QDateTime> start;
    QElapsedTimer elapsed;
};

ClockState& state() {
    static ClockState s;
    return s;
}

void initFromEnvironment(ClockState& s) {
    s.initialised = true;
    s.mode = Mode::Running;
    s.start.reset();
    const QString env = qEnvironmentVariable("ORV_NOW");
    // An empty or malformed value leaves no start, so now() returns the system time.
    if (env.isEmpty()) return;
    const QDateTime at = Clock::parseStamp(env);
    if (!at.isValid()) return;
    s.start = at;
    s.elapsed.start();
}

}  // namespace

QDateTime Clock::parseStamp(const QString& stamp) {
    // Exactly fourteen digits are needed; fromString then rejects impossible dates, such as month
    // 13.
    if (stamp.size() != 14) return {};
    for (QChar c : stamp)
        if (!c.isDigit()) return {};
    return QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss"));
}

QDateTime Clock::now() {
    ClockState& s = state();
    if (!s.initialised) initFromEnvironment(s);
    if (!s.start) return QDateTime::currentDateTime();
    // Fixed and Stepped both return the start as it stands.
    if (s.mode != Mode::Running) return *s.start;
    return s.start->addMSecs(s.elapsed.elapsed());
}

QString Clock::stamp() { return now().toString(QStringLiteral("yyyyMMddHHmmss")); }

QString Clock::today() { return now().toString(QStringLiteral("yyyyMMdd")); }

int Clock::untilNextSecond() {
    const QDateTime at = now();
    ClockState& s = state();
    if (s.mode == Mode::Stepped) {
        // Example: at 12:00:00.250 the start becomes 12:00:01.000 and 0 is returned. A running
        // clock would return 750.
        s.start = at.addMSecs(1000 - at.time().msec());
        return 0;
    }
    return 1000 - at.time().msec();
}

void Clock::setRunningFrom(const QDateTime& start) {
    ClockState& s = state();
    s.initialised = true;
    s.mode = Mode::Running;
    s.start = start;
    s.elapsed.start();
}

void Clock::setFixed(const QDateTime& at) {
    ClockState& s = state();
    s.initialised = true;
    s.mode = Mode::Fixed;
    s.start = at;
}

void Clock::setStepped(const QDateTime& start) {
    ClockState& s = state();
    s.initialised = true;
    s.mode = Mode::Stepped;
    s.start = start;
}

void Clock::reset() { initFromEnvironment(state()); }
