#pragma once

#include <QString>

// Tells, from a failed write itself, whether the limit on the size of a file this program may
// write (`ulimit -f`) stopped it. The engine reports such a write only as a failed write, and the
// system error it keeps is often that of a later call (its own rollback) by the time it is
// asked; so every database file, the data file and its journal alike, is opened through a thin
// layer that looks at each failed write or extension as it fails: the system said EFBIG, and the
// size it wanted to reach is past the limit.
namespace SizeLimitWatch {

// Puts the layer under every connection opened from now on. Safe to call more than once.
void install();

// Forgets a stop noted earlier in this thread.
void clear();

// Whether a write in this thread was stopped by the limit since the last clear or take;
// forgets it.
bool take();

// The system error of the first read, write, extension or sync of a file that failed in this
// thread since the last clear or takeErrno (0: none; EngineError::ShortRead for a read that came
// back short of what the file holds); forgets it. The engine's own note of it is
// often that of a later call by the time it is asked, and it keeps none for a failed read.
int takeErrno();

// The file of that failure, as the engine named it ("" when none failed); kept after takeErrno,
// forgotten by clear.
QString failedFile();

}  // namespace SizeLimitWatch
