#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <cstdlib>

#include "platform/FilePlace.h"
#include "platform/MsgBox.h"
#include "platform/OtherProgramWait.h"
#include "platform/QuitSignals.h"
#include "platform/SystemErrorText.h"

namespace {

constexpr int kTickMs = 20;
constexpr char kEnvironment[] = "ORV_FOLDER_LOCK_FD";

int s_inherited = -1;  // kept aside by takeInheritedDescriptor
bool s_handed = false;

// The folder itself, links on the way followed only as FilePlace trusts them; -1 with errno.
int openFolder(const QString& folder) {
    const FilePlace::Place place = FilePlace::resolve(folder);
    if (!place.ok()) {
        errno = place.error ? place.error : ENOENT;
        return -1;
    }
    if (!place.exists) {
        errno = ENOENT;
        return -1;
    }
    return ::openat(place.dirFd, place.name.constData(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool sameFile(int a, int b) {
    struct stat sa {};
    struct stat sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && S_ISDIR(sa.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool tryLock(int fd, int operation) {
    while (::flock(fd, operation | LOCK_NB) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Tries every tick until `waitMs` has passed, pausing as every wait on another program does.
bool waitForLock(int fd, int operation, int waitMs) {
    if (tryLock(fd, operation)) return true;
    if (errno != EWOULDBLOCK) return false;
    const OtherProgramWait::Scope wait(waitMs);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // The program ends as its quit does, not once the wait has run out.
        if (QuitSignals::received() || QuitSignals::caught()) {
            errno = EINTR;
            return false;
        }
        OtherProgramWait::pause(kTickMs);
        if (tryLock(fd, operation)) return true;
        if (errno != EWOULDBLOCK) return false;
        if (waited.elapsed() >= waitMs) {
            errno = EWOULDBLOCK;
            return false;
        }
    }
}

}  // namespace

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
    if (m_fd < 0) return;
    // Unlocked first: a copy of the descriptor elsewhere would keep it locked.
    ::flock(m_fd, LOCK_UN);
    leave();
}

void FolderLock::leave() {
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
}

FolderLock::Result FolderLock::take(const QString& folder, Mode mode, int waitMs) {
    release();
    m_error.clear();
    const int fd = openFolder(folder);
    if (fd < 0) {
        if (errno == ENOENT) return Result::NoFolder;
        m_error = QStringLiteral("「%1」 フォルダ を 開けません（%2）。")
                      .arg(folder, systemErrorText(errno));
        if (const QString link = FilePlace::refusedLink(folder); !link.isEmpty()) m_error = link;
        return Result::Failed;
    }
    const int operation = mode == Mode::Shared ? LOCK_SH : LOCK_EX;
    if (!waitForLock(fd, operation, waitMs)) {
        const int cause = errno;
        ::close(fd);
        if (cause == EWOULDBLOCK) return Result::Busy;
        if (cause == EINTR) return Result::Quit;
        m_error = QStringLiteral("「%1」 フォルダ を ロック できません（%2）。")
                      .arg(folder, systemErrorText(cause));
        return Result::Failed;
    }
    m_fd = fd;
    return Result::Taken;
}

int FolderLock::inheritable() const {
    if (m_fd < 0) return -1;
    return ::fcntl(m_fd, F_DUPFD, 3);  // a duplicate carries no close-on-exec
}

const char* FolderLock::environmentName() { return kEnvironment; }

void FolderLock::takeInheritedDescriptor() {
    const QByteArray value = qgetenv(kEnvironment);
    if (value.isNull()) return;
    qunsetenv(kEnvironment);  // for nothing this program starts
    s_handed = true;
    bool ok = false;
    const int fd = value.toInt(&ok);
    // Only a descriptor that is open and is a folder is kept; any other number is left alone.
    struct stat st {};
    if (!ok || fd < 3 || ::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    s_inherited = fd;
}

bool FolderLock::wasHandedOne() { return s_handed; }

void FolderLock::dropInherited() {
    if (s_inherited < 0) return;
    ::flock(s_inherited, LOCK_UN);
    ::close(s_inherited);
    s_inherited = -1;
}

void FolderLock::dropInheritedBeforeAnyBox() {
    MsgBoxKeeper outer = MsgBoxSetKeeper({});
    MsgBoxSetKeeper([outer](const QString& prompt, int buttons, const QString& title) {
        dropInherited();
        return outer && outer(prompt, buttons, title);
    });
}

bool FolderLock::adoptInherited(const QString& folder) {
    if (s_inherited < 0) return false;
    const int fd = s_inherited;
    s_inherited = -1;
    const int mine = openFolder(folder);
    // Only the folder itself, and only while it holds the lock (a conversion of its own
    // exclusive hold succeeds; anyone else's hold refuses it).
    const bool trusted = mine >= 0 && sameFile(fd, mine) && tryLock(fd, LOCK_EX);
    if (mine >= 0) ::close(mine);
    if (!trusted) {
        ::close(fd);
        return false;
    }
    release();
    m_fd = fd;
    return true;
}
