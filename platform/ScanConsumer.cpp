/*
 * Turning scanning back on asks every dispatcher to deliver waiting scans.
 */
#include "platform/ScanConsumer.h"

#include "platform/ScanDispatcher.h"

void ScanConsumer::setScanning(bool on) {
    const bool resumed = on && !m_scanning;
    m_scanning = on;
    if (resumed) ScanDispatcher::scheduleAll();
}
