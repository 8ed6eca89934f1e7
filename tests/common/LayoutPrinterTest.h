#pragma once

#include <gtest/gtest.h>

#include "common/Printer_Properties.h"
#include "platform/RecordingPrintDevice.h"

// A fixture whose printer records what the layouts draw, one dot per twip, so device
// positions read as the layouts' own twips.
class LayoutPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPrinter();
        PrintDevice::setFactory([] { return std::make_unique<RecordingPrintDevice>(); });
        dev().dpi[0] = dev().dpi[1] = 1440;
        ASSERT_EQ(PrinterSelect(nullptr), 0);
    }
    void TearDown() override {
        ResetPrinter();
        PrintDevice::setFactory({});
    }
    static RecordingPrintDevice& dev() {
        return dynamic_cast<RecordingPrintDevice&>(CurrentPrinter());
    }
};
