#include "storekeep/SizeLimitWatch.h"

#include <sqlite3.h>

#include <QString>
#include <cerrno>
#include <mutex>
#include <string>

#include "platform/FileSizeLimit.h"
#include "storekeep/EngineError.h"

namespace SizeLimitWatch {

namespace {

thread_local bool t_stopped = false;
thread_local int t_errno = 0;
thread_local std::string t_file;  // the file of t_errno, kept past takeErrno

// A file of the layer: the engine's own file object follows it in the same allocation.
struct WatchedFile {
    sqlite3_file base;
    const char* name;  // the engine keeps it until the file is closed
};

sqlite3_vfs* g_below = nullptr;
sqlite3_vfs g_layer{};
sqlite3_io_methods g_methods{};

sqlite3_file* below(sqlite3_file* f) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<WatchedFile*>(f) + 1);
}

// A failed sync or read says nothing of sizes; only its cause and its file are kept.
void lookAtCause(sqlite3_file* f, int sysErrno) {
    if (t_errno != 0) return;
    t_errno = sysErrno;
    const char* name = reinterpret_cast<WatchedFile*>(f)->name;
    t_file = name ? name : "";
}

// `sysErrno` right after the call that failed, `size` the size the file would have had.
void look(sqlite3_file* f, int sysErrno, sqlite3_int64 size) {
    if (sysErrno == EFBIG && FileSizeLimit::stops(size)) t_stopped = true;
    lookAtCause(f, sysErrno);
}

int fileClose(sqlite3_file* f) {
    sqlite3_file* b = below(f);
    const int rc = b->pMethods ? b->pMethods->xClose(b) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}

// The engine reports a read the disk refused (EIO) as a damaged file, with no system error
// kept: the cause is noted here. A read that came short of what the file holds is the disk's
// failure too, but the engine would take the zeros it fills in for the page and keep that page
// in its cache, a damaged page to every later read: it is failed here, so that the engine drops
// the page and the next read goes to the disk. One past the file's end is the engine's own, or a
// file really cut short.
int fileRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    sqlite3_file* b = below(f);
    const int rc = b->pMethods->xRead(b, buf, amount, offset);
    if (rc == SQLITE_OK) return rc;
    if (rc != SQLITE_IOERR_SHORT_READ) {
        lookAtCause(f, errno != 0 ? errno : EIO);
        return rc;
    }
    sqlite3_int64 size = 0;
    if (b->pMethods->xFileSize(b, &size) != SQLITE_OK || offset + amount > size) return rc;
    lookAtCause(f, EngineError::ShortRead);
    return SQLITE_IOERR_READ;
}

int fileWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    sqlite3_file* b = below(f);
    const int rc = b->pMethods->xWrite(b, buf, amount, offset);
    if (rc != SQLITE_OK) look(f, errno, offset + amount);
    return rc;
}

int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_file* b = below(f);
    const int rc = b->pMethods->xTruncate(b, size);
    if (rc != SQLITE_OK) look(f, errno, size);
    return rc;
}

int fileSync(sqlite3_file* f, int flags) {
    sqlite3_file* b = below(f);
    const int rc = b->pMethods->xSync(b, flags);
    if (rc != SQLITE_OK) lookAtCause(f, errno);
    return rc;
}

int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    sqlite3_file* b = below(f);
    return b->pMethods->xFileSize(b, size);
}

int fileLock(sqlite3_file* f, int level) {
    sqlite3_file* b = below(f);
    return b->pMethods->xLock(b, level);
}

int fileUnlock(sqlite3_file* f, int level) {
    sqlite3_file* b = below(f);
    return b->pMethods->xUnlock(b, level);
}

int fileCheckReservedLock(sqlite3_file* f, int* out) {
    sqlite3_file* b = below(f);
    return b->pMethods->xCheckReservedLock(b, out);
}

int fileControl(sqlite3_file* f, int op, void* arg) {
    sqlite3_file* b = below(f);
    const int rc = b->pMethods->xFileControl(b, op, arg);
    // A size hint may extend the file ahead of its writes.
    if (op == SQLITE_FCNTL_SIZE_HINT && rc != SQLITE_OK)
        look(f, errno, *static_cast<sqlite3_int64*>(arg));
    return rc;
}

int fileSectorSize(sqlite3_file* f) {
    sqlite3_file* b = below(f);
    return b->pMethods->xSectorSize(b);
}

int fileDeviceCharacteristics(sqlite3_file* f) {
    sqlite3_file* b = below(f);
    return b->pMethods->xDeviceCharacteristics(b);
}

int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    sqlite3_file* b = below(f);
    return b->pMethods->xShmMap(b, page, size, extend, out);
}

int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* b = below(f);
    return b->pMethods->xShmLock(b, offset, n, flags);
}

void fileShmBarrier(sqlite3_file* f) {
    sqlite3_file* b = below(f);
    b->pMethods->xShmBarrier(b);
}

int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    sqlite3_file* b = below(f);
    return b->pMethods->xShmUnmap(b, deleteFlag);
}

int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    sqlite3_file* b = below(f);
    return b->pMethods->xFetch(b, offset, amount, out);
}

int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    sqlite3_file* b = below(f);
    return b->pMethods->xUnfetch(b, offset, p);
}

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    sqlite3_file* b = below(f);
    b->pMethods = nullptr;
    reinterpret_cast<WatchedFile*>(f)->name = name;
    const int rc = g_below->xOpen(g_below, name, b, flags, outFlags);
    // The engine closes a file whose methods are set, even after a failed open.
    f->pMethods = b->pMethods ? &g_methods : nullptr;
    return rc;
}

void build(sqlite3_vfs* under) {
    g_below = under;
    g_layer = *under;
    g_layer.zName = "orv-watch";
    g_layer.szOsFile = static_cast<int>(sizeof(WatchedFile)) + under->szOsFile;
    g_layer.pNext = nullptr;
    g_layer.xOpen = layerOpen;
    // Only what the files below offer: the methods of the journal mode in use are all there.
    g_methods.iVersion = 3;
    g_methods.xClose = fileClose;
    g_methods.xRead = fileRead;
    g_methods.xWrite = fileWrite;
    g_methods.xTruncate = fileTruncate;
    g_methods.xSync = fileSync;
    g_methods.xFileSize = fileSize;
    g_methods.xLock = fileLock;
    g_methods.xUnlock = fileUnlock;
    g_methods.xCheckReservedLock = fileCheckReservedLock;
    g_methods.xFileControl = fileControl;
    g_methods.xSectorSize = fileSectorSize;
    g_methods.xDeviceCharacteristics = fileDeviceCharacteristics;
    g_methods.xShmMap = fileShmMap;
    g_methods.xShmLock = fileShmLock;
    g_methods.xShmBarrier = fileShmBarrier;
    g_methods.xShmUnmap = fileShmUnmap;
    g_methods.xFetch = fileFetch;
    g_methods.xUnfetch = fileUnfetch;
}

}  // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
        if (!under) return;
        build(under);
        sqlite3_vfs_register(&g_layer, 1);
    });
}

void clear() {
    t_stopped = false;
    t_errno = 0;
    t_file.clear();
}

bool take() {
    const bool stopped = t_stopped;
    t_stopped = false;
    return stopped;
}

QString failedFile() { return QString::fromStdString(t_file); }

int takeErrno() {
    const int e = t_errno;
    t_errno = 0;
    return e;
}

}  // namespace SizeLimitWatch
