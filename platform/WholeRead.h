#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/FilePlace.h"

// The whole content of a small regular file as it stood at one moment. Another program may be
// writing the file in place (as a text editor does: cut to nothing, then written anew), and a
// disk may answer a read short: a read counts only when the file looked the same before and
// after it (the same file at the name, size, modification and change times) and gave as many
// bytes as the file holds. Else it is read again after a short pause, a few times; a file that
// never holds still is told as such, never taken for whole.
class WholeRead {
public:
    // What a file looked like: enough to tell that nothing changed it since.
    struct Look {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        struct timespec mtime {};
        struct timespec ctime {};
        static Look of(const struct stat& st);
        bool operator==(const Look& other) const;
    };

    enum class Outcome {
        Whole,     // `bytes` is the file (empty for a missing one)
        Failed,    // the system refused a read: `error` says why
        Short,     // every read gave fewer bytes than the file holds
        Changing,  // another program kept changing the file while it was read
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QByteArray bytes;  // the last bytes read
        Look look;         // the file they were read from
        int error = 0;     // Failed: the system's error
        bool whole() const { return outcome == Outcome::Whole; }
    };

    // Reads the regular file a walk reached (FilePlace::resolve), at that very name. A name
    // with nothing at it reads as whole and empty.
    static Result of(const FilePlace::Place& place);

    // Whether the name `place` reached still holds the file `look` describes (or still nothing).
    static bool unchanged(const FilePlace::Place& place, const Look& look);

    // Test seam: runs after each read of a file with its path and the bytes read; it may change
    // the file or the bytes (a short read), or return an errno for the read to fail with.
    // nullptr to remove.
    static void setAfterRead(std::function<int(const QString& path, QByteArray* bytes)> hook);

    // Reads before a file that never holds still is given up.
    static constexpr int Tries = 6;
};
