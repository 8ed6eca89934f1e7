#pragma once

#include <QString>

#include "platform/ScanConsumer.h"

// How every modal dialog takes scans: a scan in braces is sent whole as keystrokes, the inner
// text of a scan in square brackets goes to BarEtc, anything else is ignored. A dialog turns
// scanning off (setScanning(false)) while a command of its buttons runs.
class DialogScanConsumer : public ScanConsumer {
public:
    void BarCodeChk(const QString& P_Data) override;
    // "P" presses the confirm button, "T" the back button.
    virtual void BarEtc(const QString& P_Data) = 0;
};
