#pragma once

// The printer failures every print run is tried with, and the print-error box that must name
// each one's cause.
#include <QString>
#include <ostream>

#include "platform/RecordingPrintDevice.h"

namespace printerror {

struct Kind {
    const char* name;
    RecordingPrintDevice::FailAt at;
    int afterPages;  // with StartPage / Draw: the page it fails on (0 = first)
    PrintDevice::Failure cause;
};
inline void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

inline constexpr Kind kKinds[] = {
    {"NoPrinter", RecordingPrintDevice::FailAt::NoPrinter, 0, PrintDevice::Failure::NoPrinter},
    {"BeginDoc", RecordingPrintDevice::FailAt::BeginDoc, 0, PrintDevice::Failure::NotStarted},
    {"NewPage", RecordingPrintDevice::FailAt::StartPage, 1, PrintDevice::Failure::NoNewPage},
    {"Draw", RecordingPrintDevice::FailAt::Draw, 0, PrintDevice::Failure::DeviceError},
    {"EndPage", RecordingPrintDevice::FailAt::EndPage, 0, PrintDevice::Failure::DeviceError},
    {"EndDoc", RecordingPrintDevice::FailAt::EndDoc, 0, PrintDevice::Failure::NotFinished},
};

// The text of the " 印刷エラー" box of a run stopped for `cause`.
inline QString boxText(const QString& cause) {
    return QStringLiteral("印刷中に エラーが発生しました。　　　\r\n\r\n　　") + cause +
           QStringLiteral("\r\n\r\n　　印刷を中止します。");
}

}  // namespace printerror
