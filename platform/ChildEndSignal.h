#pragma once

#include <QObject>

// Tells on the event loop that a child of this program may have ended (SIGCHLD), for watching a
// child where the kernel gives no pidfd: the window goes on meanwhile, and whoever listens asks
// waitpid without blocking. The handler only writes to a pipe; a handler set before it still
// runs.
class ChildEndSignal : public QObject {
    Q_OBJECT
public:
    // Sets the handler on the first call. A child's end from then on is told; one that ended
    // before is found by asking waitpid once after this. nullptr where no pipe can be had.
    static ChildEndSignal* instance();

signals:
    void childEnded();

private:
    explicit ChildEndSignal(int readFd);
    void drain();

    int m_readFd;
};
