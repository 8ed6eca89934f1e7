#include "storekeep/SideFileGuard.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/FilePlace.h"

namespace SideFileGuard {

namespace {

const char* const kSides[] = {"-journal", "-wal", "-shm"};

thread_local EngineError t_refusal;
thread_local FileId t_expected;
// Set while the engine opens the expected database file; the system call then saw it.
thread_local bool t_checking = false;
thread_local bool t_seen = false;

sqlite3_vfs* g_below = nullptr;
sqlite3_vfs g_layer{};
using OpenCall = int (*)(const char*, int, int);
OpenCall g_open = nullptr;

bool isSide(const QByteArray& name) {
    for (const char* side : kSides)
        if (name.endsWith(side)) return true;
    return false;
}

EngineError refusal(const QByteArray& name, mode_t mode) {
    QString text = QStringLiteral("「%1」 は 通常の ファイル では ありません（%2）。")
                       .arg(QFile::decodeName(name), FilePlace::kindName(mode));
    // Nothing of a database lies in a FIFO, a folder or a link under these names: taking one
    // away loses nothing.
    if (isSide(name))
        text += QStringLiteral("\r\nこの 名前 は データベース が 使います。") +
                QStringLiteral("取り除いてから、もう一度 実行して下さい。");
    return EngineError{EngineErr::NotAFile, text};
}

// The refusal of what stands at `name`: nothing when it is absent or a regular file.
EngineError lookAt(const QByteArray& name) {
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return refusal(name, st.st_mode);
}

EngineError lookBeside(const QByteArray& file) {
    EngineError err = lookAt(file);
    for (const char* side : kSides)
        if (!err.isSet()) err = lookAt(file + side);
    return err;
}

EngineError swapped(const QByteArray& name) {
    return EngineError{
        EngineErr::NotAFile,
        QStringLiteral("「%1」 は 確かめた 後 に 別の ファイル と 入れ替えられました。")
                .arg(QFile::decodeName(name)) +
            QStringLiteral("確かめていない ファイル は 開きません。")};
}

bool isExpected(const struct stat& st) {
    return st.st_dev == t_expected.dev && st.st_ino == t_expected.ino;
}

bool note(const EngineError& err) {
    if (err.isSet()) t_refusal = err;
    return err.isSet();
}

// Every open of the engine's own files (it asks them not to follow a link): never waits, and
// is no open at all of what is no regular file. What the layer's look let through can still be
// swapped before the engine opens it.
int openCall(const char* path, int flags, int mode) {
    if (!(flags & O_NOFOLLOW)) return g_open(path, flags, mode);
    const int fd = g_open(path, flags | O_NONBLOCK, mode);
    if (fd < 0) {
        const int why = errno;
        note(lookAt(QByteArray(path)));
        errno = why;
        return fd;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (t_checking) {
            t_seen = true;
            if (!isExpected(st)) {
                note(swapped(QByteArray(path)));
                ::close(fd);
                errno = ENXIO;
                return -1;
            }
        }
        if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    note(refusal(QByteArray(path), st.st_mode));
    ::close(fd);
    errno = ENXIO;
    return -1;
}

// The expected database file: the system call checks the descriptor it opens. The engine may
// instead take a descriptor it kept open for the same file (found by the name's identity):
// then the name must still hold the expected file.
int openExpected(sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    t_checking = true;
    t_seen = false;
    const int rc = g_below->xOpen(g_below, name, f, flags, outFlags);
    t_checking = false;
    if (rc != SQLITE_OK || t_seen) return rc;
    struct stat st {};
    if (::stat(name, &st) == 0 && isExpected(st)) return rc;
    if (f->pMethods) f->pMethods->xClose(f);
    f->pMethods = nullptr;
    note(swapped(QByteArray(name)));
    return SQLITE_CANTOPEN;
}

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    if (name) {
        const QByteArray path(name);
        // The database's own open looks at everything the engine may open beside it later.
        const bool refused =
            (flags & SQLITE_OPEN_MAIN_DB)
                ? note(lookBeside(path))
                : (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) && note(lookAt(path));
        if (refused) {
            f->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
    }
    if (!name || !(flags & SQLITE_OPEN_MAIN_DB) || !t_expected.isSet())
        return g_below->xOpen(g_below, name, f, flags, outFlags);
    return openExpected(name, f, flags, outFlags);
}

// What is there and is no regular file is there: a journal or log that the engine took for
// missing would be left unread, and its place written later.
int layerAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    const int rc = g_below->xAccess(g_below, name, flags, out);
    struct stat st {};
    if (rc == SQLITE_OK && flags == SQLITE_ACCESS_EXISTS && !*out && ::lstat(name, &st) == 0 &&
        !S_ISREG(st.st_mode))
        *out = 1;
    return rc;
}

}  // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        if (!under || !unix) return;
        g_open = reinterpret_cast<OpenCall>(unix->xGetSystemCall(unix, "open"));
        if (g_open)
            unix->xSetSystemCall(unix, "open", reinterpret_cast<sqlite3_syscall_ptr>(openCall));
        g_below = under;
        g_layer = *under;
        g_layer.zName = "orv-sides";
        g_layer.pNext = nullptr;
        g_layer.xOpen = layerOpen;
        g_layer.xAccess = layerAccess;
        sqlite3_vfs_register(&g_layer, 1);
    });
}

EngineError check(const QString& file) { return lookBeside(QFile::encodeName(file)); }

EngineError take() {
    EngineError err = t_refusal;
    t_refusal = {};
    return err;
}

void clear() { t_refusal = {}; }

Expect::Expect(FileId id) { t_expected = id; }

Expect::~Expect() { t_expected = {}; }

}  // namespace SideFileGuard
