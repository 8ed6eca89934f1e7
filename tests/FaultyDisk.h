#pragma once

// A disk whose next read, write or sync of one database file fails with a chosen system error
// (ENOSPC, EDQUOT, EFBIG, EIO), as the system would answer it, or whose read comes back short. It
// sits under everything the data store puts over the engine's files, so the store sees the failure
// as it sees a real one: include this header in one test file of an executable, and the layer is
// put in place before main(), before the first database is opened. Unarmed it only passes every
// call on.
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <cstring>

class FaultyDisk {
public:
    enum class Op { Read, Write, Sync };

    // From now on, the `nth` (1 = the next) read, write or sync of a file whose name ends with
    // `fileSuffix` ("-journal", ".mdb") fails with `sysErrno`; only that one. A read with
    // `sysErrno` 0 comes back short instead: the disk gives no bytes, as if at the file's end.
    FaultyDisk(const QString& fileSuffix, Op op, int sysErrno, int nth = 1) {
        state() = {fileSuffix.toUtf8(), op, sysErrno, nth, false};
    }
    ~FaultyDisk() { state() = {}; }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // Whether the failure happened.
    bool struck() const { return state().struck; }

    static bool install() {
        static const bool done = [] {
            sqlite3_initialize();
            sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
            if (!under) return false;
            s_under = under;
            s_vfs = *under;
            s_vfs.zName = "orv-test-faulty";
            s_vfs.szOsFile = under->szOsFile + static_cast<int>(sizeof(Extra));
            s_vfs.pNext = nullptr;
            s_vfs.xOpen = open;
            return sqlite3_vfs_register(&s_vfs, 1) == SQLITE_OK;
        }();
        return done;
    }

private:
    struct State {
        QByteArray suffix;
        Op op = Op::Write;
        int sysErrno = 0;
        int left = 0;
        bool struck = false;
    };
    // Kept after the engine's own file object.
    struct Extra {
        const sqlite3_io_methods* methods;
        char name[512];
    };

    static State& state() {
        static State s;
        return s;
    }
    static Extra* extra(sqlite3_file* f) {
        return reinterpret_cast<Extra*>(reinterpret_cast<char*>(f) + s_under->szOsFile);
    }
    static bool strike(sqlite3_file* f, Op op) {
        State& s = state();
        if (s.left <= 0 || s.op != op || s.suffix.isEmpty() ||
            !QByteArray(extra(f)->name).endsWith(s.suffix) || --s.left > 0)
            return false;
        s.struck = true;
        errno = s.sysErrno;
        return true;
    }
    // As the system's own file layer answers: EIO as a damaged file system, a short read
    // zero-filled.
    static int read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
        if (!strike(f, Op::Read)) return extra(f)->methods->xRead(f, buf, amount, offset);
        if (errno == 0) {
            std::memset(buf, 0, static_cast<size_t>(amount));
            return SQLITE_IOERR_SHORT_READ;
        }
        return errno == EIO ? SQLITE_IOERR_CORRUPTFS : SQLITE_IOERR_READ;
    }
    static int write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
        if (strike(f, Op::Write)) return errno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        return extra(f)->methods->xWrite(f, buf, amount, offset);
    }
    static int sync(sqlite3_file* f, int flags) {
        if (strike(f, Op::Sync)) return SQLITE_IOERR_FSYNC;
        return extra(f)->methods->xSync(f, flags);
    }
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
        f->pMethods = nullptr;
        const int rc = s_under->xOpen(s_under, name, f, flags, out);
        if (!f->pMethods) return rc;
        Extra* e = extra(f);
        e->methods = f->pMethods;
        std::strncpy(e->name, name ? name : "", sizeof e->name - 1);
        e->name[sizeof e->name - 1] = '\0';
        // One wrapped table per table of the engine's (data files and journals differ).
        static sqlite3_io_methods wrapped[4];
        static const sqlite3_io_methods* originals[4] = {};
        for (size_t i = 0; i < 4; ++i) {
            if (!originals[i]) {
                originals[i] = e->methods;
                wrapped[i] = *e->methods;
                wrapped[i].xRead = read;
                wrapped[i].xWrite = write;
                wrapped[i].xSync = sync;
            }
            if (originals[i] == e->methods) {
                f->pMethods = &wrapped[i];
                break;
            }
        }
        return rc;
    }

    static inline sqlite3_vfs* s_under = nullptr;
    static inline sqlite3_vfs s_vfs{};
};

namespace {
[[maybe_unused]] const bool faultyDiskInstalled = FaultyDisk::install();
}
