#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <functional>

#include "platform/KeptFileReplace.h"

// Runs `work` in a child process that is killed (SIGKILL) once it writes a byte to the file
// descriptor `work` is given, and then waits there: what stands on disk afterwards is what a
// kill at that step leaves. False when the work ended without reaching that step.
inline bool killedAtReport(const std::function<void(int reportFd)>& work) {
    int report[2];
    if (::pipe(report) != 0) return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        work(report[1]);
        ::_exit(0);
    }
    ::close(report[1]);
    char mark = 0;
    const bool reached = child > 0 && ::read(report[0], &mark, 1) == 1;
    ::close(report[0]);
    if (child > 0) {
        if (reached) ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return reached;
}

// Runs `work` in a child process killed (SIGKILL) just before its `n`th rename of a new file into
// place, its content flushed beside the old file: what stands on disk afterwards is what a kill
// at that step leaves. False when the work ended before that rename.
inline bool killedAtRename(int n, const std::function<void()>& work) {
    return killedAtReport([&](int reportFd) {
        int renames = 0;
        KeptFileReplace::setBeforeRename([&](const QString&) {
            if (++renames < n) return;
            if (::write(reportFd, "k", 1) == 1) ::pause();
            ::_exit(1);
        });
        work();
    });
}
