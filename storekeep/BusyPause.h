#pragma once

#include <chrono>

struct sqlite3;

// The engine's wait for another connection's lock, paused through OtherProgramWait so that the
// windows' thread never sleeps in the engine: the same pauses and the same total wait as the
// engine's own busy timeout. One per connection; it must outlive the connection's use of it.
class BusyPause {
public:
    // Installs this wait of at most `limitMs` in all per blocked call on `db`.
    void install(sqlite3* db, int limitMs);
    int limitMs() const { return m_limitMs; }

private:
    static int onBusy(void* self, int count);

    int m_limitMs = 0;
    std::chrono::steady_clock::time_point m_first;
};
