#pragma once

#include <QString>

// Where complete scans wait until a consumer can take them (the reader's buffer).
class ScanSource {
public:
    virtual ~ScanSource() = default;

    // True when a complete scan (or an empty line) waits.
    virtual bool hasScan() const = 0;
    // The next waiting scan, "" for an empty line or when none waits.
    virtual QString takeScan() = 0;
    // The program is ending: what the device holds this moment comes in, whole scans only, and
    // nothing more after it. What was taken in so far still goes out.
    virtual void stopReading() {}
};
