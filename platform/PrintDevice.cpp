#include "platform/PrintDevice.h"

#include "platform/QtPrintDevice.h"

namespace {
PrintDevice::Factory& factory() {
    static PrintDevice::Factory f;
    return f;
}
}  // namespace

PrintDevice::~PrintDevice() = default;

std::unique_ptr<PrintDevice> PrintDevice::create() {
    if (factory()) return factory()();
    return std::make_unique<QtPrintDevice>();
}

void PrintDevice::setFactory(Factory f) { factory() = std::move(f); }

bool PrintDevice::fail(const QString& why) {
    m_error = why;
    return false;
}
