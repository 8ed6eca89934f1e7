/*
 * A thread, started by the first wakeAt, sleeps until the stored moment and then wakes the
 * dispatcher. Each wakeAt replaces the moment and the dispatcher, and the destructor stops the
 * thread and joins it.
 */
#include "platform/PauseWaker.h"

#include <QAbstractEventDispatcher>

PauseWaker::~PauseWaker() {
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_stop = true;
    }
    // Notified after the lock is released, so the thread can take the lock at once.
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void PauseWaker::wakeAt(QAbstractEventDispatcher* dispatcher, Clock::time_point at) {
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_dispatcher = dispatcher;
        m_at = at;
        if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
}

void PauseWaker::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (!m_at) {
            m_changed.wait(lock);
            continue;
        }
        const Clock::time_point at = *m_at;
        // True means stop was asked or a new moment was set, so the loop checks again. False means
        // the moment passed unchanged.
        if (m_changed.wait_until(lock, at, [&] { return m_stop || m_at != at; })) continue;
        // Cleared so each moment wakes the dispatcher only once.
        m_at.reset();
        // Thread-safe by Qt's word; the dispatcher wakes, or the next wait returns at once.
        if (m_dispatcher) m_dispatcher->wakeUp();
    }
}
