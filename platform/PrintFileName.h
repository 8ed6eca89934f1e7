#pragma once

#include <QString>

// Where a document printed to a folder ends up: "<job>-<NNNN>.pdf", the first free number.
class PrintFileName {
public:
    // The job name made safe as part of a file name (no folders, no hidden files).
    static QString safeJob(const QString& job);

    // Gives the finished file `tempPath` its final name in `dir` without ever replacing a
    // file: the name is taken by a hard link, which fails when the name exists, and the next
    // number is tried. Returns the final path, or "" when no name could be taken.
    static QString publish(const QString& tempPath, const QString& dir, const QString& job);
};
