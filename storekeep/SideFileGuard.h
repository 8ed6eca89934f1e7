#pragma once

#include <sys/types.h>

#include <QString>

#include "storekeep/EngineError.h"

// Keeps the engine from opening anything but a regular file as a database, its journal, its
// write-ahead log or its shared memory. Anyone who may write a database's folder can put a FIFO,
// a folder, a device or a link under those names: an open of a FIFO waits for good, and the
// engine tells a link only as a file it cannot find. A thin layer under every connection refuses
// them, at each open the engine makes (a journal is opened at each transaction's first write and
// by the roll-back of a commit cut short), and no open of the engine waits: the refusal names the
// file and what it is (EngineErr::NotAFile), in place of the engine's own error.
namespace SideFileGuard {

// Puts the layer under every connection opened from now on. Safe to call more than once.
void install();

// The refusal of the database file `file` (links already followed) when it or a file the engine
// may open beside it is there and is no regular file, or is a link; nothing is set when all are
// absent or regular.
EngineError check(const QString& file);

// A file as the walk to it found it.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool isSet() const { return ino != 0; }
};

// While one lives, the next open of a database file in this thread must find the file `id`:
// another file swapped in at its name since the walk checked it is refused, naming the name.
class Expect {
public:
    explicit Expect(FileId id);
    ~Expect();
    Expect(const Expect&) = delete;
    Expect& operator=(const Expect&) = delete;
};

// The refusal the layer noted in this thread since the last clear or take; forgets it.
EngineError take();
void clear();

}  // namespace SideFileGuard
