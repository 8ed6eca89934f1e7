#include "platform/InstallationHold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/ProgramSteering.h"

namespace InstallationHold {

namespace {

void takeOn(const QString& folder) {
    // Kept open until the process ends: the hold goes with it however it ends.
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    int locked;
    do locked = ::flock(fd, LOCK_SH | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    // Refused only while another holds it exclusively (a run's momentary test): unseen then.
    if (locked != 0) ::close(fd);
}

}  // namespace

void take(const char* program) {
    ::prctl(PR_SET_NAME, program, 0, 0, 0);
    takeOn(QFileInfo(ProgramSteering::programsFolder()).path() + QStringLiteral("/DB"));
}

}  // namespace InstallationHold
