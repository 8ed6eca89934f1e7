#pragma once

#include <QString>
#include <limits>

// Where complete scans wait until a consumer can take them (the reader's buffer).
class ScanSource {
public:
    virtual ~ScanSource() = default;

    // True when a complete scan (or an empty line) waits.
    virtual bool hasScan() const = 0;
    // The next waiting scan, "" for an empty line or when none waits.
    virtual QString takeScan() = 0;
    // When the next scan arrived, counted with the user's input (LockedInput::NextArrival); a
    // source that does not count has its scans arrive after any input that waits.
    virtual quint64 nextArrival() const { return std::numeric_limits<quint64>::max(); }
    // The program is ending: what the device holds this moment comes in, whole scans only, and
    // nothing more after it. What was taken in so far still goes out.
    virtual void stopReading() {}
};
