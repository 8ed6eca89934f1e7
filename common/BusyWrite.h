#pragma once

#include <optional>

#include "common/FormLock.h"

// A write of the data file may wait for another program to let the file go. Meanwhile the main
// window shows itself busy (grey), painted anew after the question that led here has closed, and
// what the user does to it waits for the write's end (the busy lock). Inside a command that
// holds the lock already it only paints: that command lets the lock go.
class BusyWrite {
public:
    BusyWrite();
    BusyWrite(const BusyWrite&) = delete;
    BusyWrite& operator=(const BusyWrite&) = delete;

    // Lets the lock go now (before a box that follows the write); the end of the scope then
    // does nothing more.
    void release();

private:
    std::optional<FormLockGuard> m_lock;
};
