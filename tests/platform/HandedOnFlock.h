#pragma once

// A process that takes an flock on a file, starts a child that keeps the descriptor, and ends:
// the system's lock table then names the ended taker while the child holds the lock. Header
// only, shared by the platform and common tests.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <csignal>

class HandedOnFlock {
public:
    // As user `uid` where it is not -1 (root only).
    explicit HandedOnFlock(const QString& path, uid_t uid = uid_t(-1)) {
        int report[2];
        if (::pipe(report) != 0) return;
        const QByteArray name = QFile::encodeName(path);
        const pid_t taker = ::fork();
        if (taker == 0) {
            ::close(report[0]);
            if (uid != uid_t(-1) && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(1);
            const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) ::_exit(1);
            const pid_t keeper = ::fork();
            if (keeper == 0) {
                ::close(report[1]);
                for (;;) ::pause();
            }
            const bool told = ::write(report[1], &keeper, sizeof keeper) == sizeof keeper;
            ::_exit(told ? 0 : 1);
        }
        ::close(report[1]);
        pid_t keeper = -1;
        const bool read = ::read(report[0], &keeper, sizeof keeper) == sizeof keeper;
        ::close(report[0]);
        int status = 0;
        ::waitpid(taker, &status, 0);
        if (read && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            m_taker = taker;
            m_keeper = keeper;
        }
    }
    ~HandedOnFlock() {
        if (m_keeper > 0) ::kill(m_keeper, SIGKILL);
    }
    HandedOnFlock(const HandedOnFlock&) = delete;
    HandedOnFlock& operator=(const HandedOnFlock&) = delete;

    bool ok() const { return m_keeper > 0; }
    pid_t taker() const { return m_taker; }    // ended
    pid_t keeper() const { return m_keeper; }  // holds the lock

private:
    pid_t m_taker = -1;
    pid_t m_keeper = -1;
};
