#pragma once

#include <QString>

// Where a document printed to a folder ends up: "<job>-<NNNN>.pdf", the first free number.
class PrintFileName {
public:
    // The job name made safe as part of a file name (no folders, no hidden files).
    static QString safeJob(const QString& job);

    // Gives the finished file `name` in the folder `fromDir` its final name in the folder
    // `toDir` (both open descriptors) without ever replacing or following anything (see
    // NoReplaceRename): where anything stands at a name (a file, a link, a FIFO), the next
    // number is tried. Returns the final name, or "" when no name could be taken, with the
    // system's error in `error`.
    static QString publish(int fromDir, const char* name, int toDir, const QString& job,
                           int* error = nullptr);
};
