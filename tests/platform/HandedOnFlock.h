#pragma once

// A process that takes an flock on a file, starts a child that keeps the descriptor, and ends:
// the system's lock table then names the ended taker while the child holds the lock. The taker's
// number can then be given to a new process, as the system does once its numbers wrap. Header
// only, shared by the platform and common tests.
#include <fcntl.h>
#include <grp.h>
#include <linux/sched.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <csignal>
#include <cstdint>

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
            if (uid != uid_t(-1) &&
                (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
                ::_exit(1);
            // As a program the user started: its descriptors are the user's to see.
            if (uid != uid_t(-1)) ::prctl(PR_SET_DUMPABLE, 1);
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
        endKeeper();
        if (m_newcomer > 0) {
            ::kill(m_newcomer, SIGKILL);
            ::waitpid(m_newcomer, nullptr, 0);
        }
    }

    // Starts `sleep` as user `uid`, in no group but its own, under the ended taker's number
    // (root only); true once it runs the program.
    bool giveTakersNumberToSleep(uid_t uid) {
        int ran[2];
        if (m_taker <= 0 || ::pipe2(ran, O_CLOEXEC) != 0) return false;
        pid_t wanted = m_taker;
        struct clone_args args {};
        args.exit_signal = SIGCHLD;
        args.set_tid = reinterpret_cast<std::uintptr_t>(&wanted);
        args.set_tid_size = 1;
        const long pid = ::syscall(SYS_clone3, &args, sizeof args);
        if (pid == 0) {
            // Plain system calls: the C library's own would wait on threads this copy lacks.
            if (::syscall(SYS_setgroups, 0, nullptr) == 0 && ::syscall(SYS_setgid, uid) == 0 &&
                ::syscall(SYS_setuid, uid) == 0) {
                const char* argv[] = {"sleep", "60", nullptr};
                ::execv("/usr/bin/sleep", const_cast<char* const*>(argv));
            }
            [[maybe_unused]] const ssize_t told = ::write(ran[1], "x", 1);
            ::_exit(127);
        }
        ::close(ran[1]);
        char byte = 0;
        // The pipe closes without a byte once the program runs.
        const bool execed = pid > 0 && ::read(ran[0], &byte, 1) == 0;
        ::close(ran[0]);
        if (pid > 0) m_newcomer = pid_t(pid);
        return execed && m_newcomer == m_taker;
    }
    HandedOnFlock(const HandedOnFlock&) = delete;
    HandedOnFlock& operator=(const HandedOnFlock&) = delete;

    bool ok() const { return m_keeper > 0; }
    pid_t taker() const { return m_taker; }    // ended
    pid_t keeper() const { return m_keeper; }  // holds the lock

private:
    // The keeper is no child of this process's: its end is waited for through a descriptor of
    // its own, so its lock is gone when the next test takes one (bounded: 10 s).
    void endKeeper() {
        if (m_keeper <= 0) return;
        const int keeper = int(::syscall(SYS_pidfd_open, m_keeper, 0));
        ::kill(m_keeper, SIGKILL);
        if (keeper < 0) return;
        struct pollfd ended = {keeper, POLLIN, 0};
        ::poll(&ended, 1, 10000);
        ::close(keeper);
    }

    pid_t m_taker = -1;
    pid_t m_keeper = -1;
    pid_t m_newcomer = -1;  // a new process under the taker's number
};
