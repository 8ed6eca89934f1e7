#include "storekeep/BusyPause.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

#include "platform/OtherProgramWait.h"

namespace {
// The engine's own steps: short at first, for a unit of work that ends soon, then every 100 ms.
constexpr int kDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
}  // namespace

void BusyPause::install(sqlite3* db, int limitMs) {
    m_limitMs = limitMs;
    sqlite3_busy_handler(db, &BusyPause::onBusy, this);
}

int BusyPause::onBusy(void* self, int count) {
    auto* wait = static_cast<BusyPause*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) wait->m_first = now;
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - wait->m_first).count();
    if (waited >= wait->m_limitMs) return 0;
    const int step = count < static_cast<int>(std::size(kDelaysMs)) ? kDelaysMs[count] : 100;
    OtherProgramWait::pause(std::min<int>(step, wait->m_limitMs - static_cast<int>(waited)));
    return 1;
}
