#pragma once

#include <signal.h>
#include <sys/resource.h>

// A size limit on every file this process writes (`ulimit -f`) while it lives; a write past it
// fails instead of ending the process.
class LimitForThisProcess {
public:
    explicit LimitForThisProcess(rlim_t bytes) {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~LimitForThisProcess() { lift(); }
    LimitForThisProcess(const LimitForThisProcess&) = delete;
    LimitForThisProcess& operator=(const LimitForThisProcess&) = delete;
    bool ok() const { return m_ok; }
    // The limit as it was before.
    void lift() {
        if (m_ok) setrlimit(RLIMIT_FSIZE, &m_saved);
        m_ok = false;
    }

private:
    rlimit m_saved{};
    bool m_ok = false;
};
