#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/LockHolder.h"

// A serial port's lock file as the programs sharing a port leave it in the lock folder:
// QLockFile's lines (process number, program, host, …) as QSerialPort writes them, the classic
// text form (the process number alone, often right-aligned in ten columns, as terminal programs
// write it) or the old binary form (the number as a 4-byte integer).
class PortLock {
public:
    struct Holder {
        qint64 pid = 0;      // 0 when the file names no process
        QByteArray program;  // as QLockFile records it; empty in the classic forms
    };

    // The holder a lock file's content names.
    static Holder parse(const QByteArray& content);
    // The holder the lock file names; none when it cannot be read. Only a regular file is
    // opened, and never through a link.
    static Holder read(const QString& lockFile);
    // Whether the holder still runs, so its lock stands: its process lives (also one of another
    // user), is not this one, and where the file names its program, the process is that program
    // (a number handed to a new process after a crash is no holder). The program is judged by
    // the process's file where it can be read, else by its name, which any user can read (the
    // system keeps 15 bytes of it).
    static bool lives(const Holder& holder);
    // Whether the lock file stands: its holder lives, or its writer still holds it open with a
    // lock of its own (QLockFile does, for as long as it keeps the port), or this user may not
    // read it: what root would find in it cannot be told, so it is heeded as root heeds a lock
    // naming a running program.
    static bool stands(const QString& lockFile);
    // Whether a regular file stands at the name that this user may not read.
    static bool unreadable(const QString& lockFile);
    // Removes a lock file that no longer stands, where this user may remove it; true when the
    // file is gone. The file is judged again under the same lock QLockFile takes to remove a
    // stale file, so a holder taking it meanwhile keeps it.
    static bool removeStale(const QString& lockFile);
    // Whether something stands at the lock file's name that keeps no program the device: a
    // file naming no running holder that nobody holds (empty, text naming no process, a holder
    // that has ended), or what no program makes as a lock (a named pipe, a folder, a link),
    // judged unopened. Whoever may remove it.
    static bool keepsNobody(const QString& lockFile);
    // Who holds the device's flock, which every program of the suite takes while it has the
    // device open (the name is followed to the device); nullopt when nobody does.
    static std::optional<LockHolder::Hold> deviceHolder(const QString& device);
    // The program name of a running process ("" when it cannot be read).
    static QString programOf(qint64 pid);
};
