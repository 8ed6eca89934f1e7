/*
 * Holds a device through an exclusive, non-waiting flock on a descriptor opened just for it;
 * take() first lets go of any earlier hold.
 */
#include "platform/DeviceHold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

DeviceHold::~DeviceHold() { release(); }

int DeviceHold::take(const QString& device) {
    release();
    const int fd =
        ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    // LOCK_NB: a device already held fails at once with the error instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);  // nothing else: the device stays its holder's, as it was
        return error;
    }
    m_fd = fd;
    return 0;
}

void DeviceHold::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}
