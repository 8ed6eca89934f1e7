#pragma once

#include <QString>

// The largest file this process may write (`ulimit -f`). Past it the system would end the
// program at once, in the middle of a write; once that signal is ignored the write fails
// instead, and the program can say which limit stopped it.
namespace FileSizeLimit {

// From now on a write past the limit fails (EFBIG) instead of ending the program. Called once
// by every program before it writes anything.
void failWritesInsteadOfEnding();

// The limit in bytes, or -1 when there is none.
qint64 bytes();

// Whether the limit keeps a file of `size` bytes from being written whole.
bool stops(qint64 size);

// A size in kilobytes, the unit `ulimit -f` counts in, with its thousands marked ("4,096 KB").
QString kilobytes(qint64 bytes, bool roundUp);

}  // namespace FileSizeLimit
