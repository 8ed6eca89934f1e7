#pragma once

#include <QString>

// The flock every program of the suite takes on the device it opens, taken on a descriptor of
// its own before anything of the device is changed: opening a device alone sets no line and no
// exclusive mode, so a device found held is let go exactly as it was. The hold lasts until
// release(), which only closes that descriptor.
class DeviceHold {
public:
    DeviceHold() = default;
    ~DeviceHold();
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;

    // 0 once the device is open and held, else the system's error number (EWOULDBLOCK: another
    // program holds the device; EBUSY: a program holds it in the system's exclusive mode).
    int take(const QString& device);
    void release();
    // The held device's descriptor (-1 when none is held).
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};
