#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The two files of a hand-off as they stand: the lines (Ini/FileCsv.csv) and the print ini that
// holds its customer (Ini/OrvPrint.ini), byte for byte, each absent where there is no file.
// Read and put back under the Ini folder's lock.
struct HandoffPair {
    std::optional<QByteArray> lines, customer;

    // A file that is there but cannot be read is no absent one: `why` then names it and the
    // cause (and the pair is not to be put back).
    static HandoffPair read(const QString& linesPath, const QString& iniPath,
                            QString* why = nullptr);

    // Puts `earlier` back in place of the pair: only while the pair is still `written` (no one
    // read or replaced it since; nullptr: whatever it is), the lines going first and coming back
    // last, as a hand-off writes them. False where it was not put back: the pair is no longer
    // `written`, or a write failed (`why` then says why).
    static bool putBack(const QString& linesPath, const QString& iniPath,
                        const HandoffPair& earlier, const HandoffPair* written,
                        QString* why = nullptr);

    friend bool operator==(const HandoffPair&, const HandoffPair&) = default;
};
