/*
 * Turns SIGCHLD into a Qt signal on the event loop through a pipe. The handler writes one byte to
 * the write end, which never blocks. A QSocketNotifier on the read end drains every byte and emits
 * childEnded. One emission can stand for several ended children.
 */
#include "platform/ChildEndSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

namespace {

int s_writeFd = -1;
struct sigaction s_before {};

// Only what is safe in a signal handler: one write that never blocks, then the earlier handler.
void handler(int sig, siginfo_t* info, void* context) {
    // errno is restored so the interrupted code does not see the write's error.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(s_writeFd, &byte, 1);
    errno = saved;
    // The earlier handler is called in whichever form it was installed, unless it was the default
    // or ignore.
    if (s_before.sa_flags & SA_SIGINFO) {
        if (s_before.sa_sigaction) s_before.sa_sigaction(sig, info, context);
    } else if (s_before.sa_handler != SIG_DFL && s_before.sa_handler != SIG_IGN) {
        s_before.sa_handler(sig);
    }
}

}  // namespace

ChildEndSignal* ChildEndSignal::instance() {
    static ChildEndSignal* const signal = []() -> ChildEndSignal* {
        if (!QCoreApplication::instance()) return nullptr;
        int fds[2];
        // With O_NONBLOCK, a full pipe makes the handler's write fail instead of blocking. A full
        // pipe already holds a pending wake-up.
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
        s_writeFd = fds[1];
        struct sigaction action {};
        action.sa_sigaction = handler;
        sigemptyset(&action.sa_mask);
        // SA_NOCLDSTOP keeps stops and continues of a child from being reported. SA_RESTART
        // resumes interrupted system calls.
        action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
        if (::sigaction(SIGCHLD, &action, &s_before) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            s_writeFd = -1;
            return nullptr;
        }
        // Lives as long as the process: a handler may write to the pipe at any time.
        return new ChildEndSignal(fds[0]);
    }();
    return signal;
}

ChildEndSignal::ChildEndSignal(int readFd) : m_readFd(readFd) {
    auto* notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        drain();
        emit childEnded();
    });
}

void ChildEndSignal::drain() {
    char bytes[64];
    ssize_t n;
    // Reads until the pipe is empty (EAGAIN), so bytes already seen do not wake the notifier
    // again.
    do n = ::read(m_readFd, bytes, sizeof bytes);
    while (n > 0 || (n < 0 && errno == EINTR));
}
