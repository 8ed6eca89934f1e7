#pragma once

#include <QString>

// A window that takes scans from the reader: the main window and every modal dialog that reads
// the reader. The dispatcher hands it one complete scan at a time (never an empty one) and
// never a second one while it still handles the first.
class ScanConsumer {
public:
    virtual ~ScanConsumer() = default;

    virtual void BarCodeChk(const QString& P_Data) = 0;

    // Off while a command of the window runs (the reader timer stopped): scans wait meanwhile.
    // Turning it on again lets waiting scans through.
    void setScanning(bool on);
    bool isScanning() const { return m_scanning; }

private:
    bool m_scanning = true;
};
