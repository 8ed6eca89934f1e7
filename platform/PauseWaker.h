#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class QAbstractEventDispatcher;

// Wakes an event dispatcher that waits for more events at a set moment, from a thread of its
// own that sleeps until then: a pause that lets the event loop run ends on time with no timer of
// the loop (those must not run) and no busy loop.
class PauseWaker {
public:
    using Clock = std::chrono::steady_clock;

    PauseWaker() = default;
    ~PauseWaker();
    PauseWaker(const PauseWaker&) = delete;
    PauseWaker& operator=(const PauseWaker&) = delete;

    // `dispatcher` is woken once at `at` (at once when it has passed). A later call replaces it.
    void wakeAt(QAbstractEventDispatcher* dispatcher, Clock::time_point at);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Clock::time_point> m_at;
    QAbstractEventDispatcher* m_dispatcher = nullptr;
    bool m_stop = false;
    std::thread m_thread;  // started at the first wake
};
