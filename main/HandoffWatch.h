#pragma once

#include <QString>
#include <memory>

#include "main/HandoffPair.h"
#include "platform/ProgramLaunch.h"

// Watches the Invoxa a hand-off started until it has read the pair or ended, without holding
// Main's window: one that ends before it reads it (crashed, refused, ended) gets the earlier
// pair put back under the Ini folder's lock, unless the pair has been read or replaced since,
// and the user is told how it ended once no other box or command is open.
class HandoffWatch {
public:
    // `program`: the started program's path; `earlier`: the pair the hand-off replaced;
    // `written`: the pair it left.
    static void watch(std::unique_ptr<ProgramLaunch> launch, const QString& program,
                      const QString& linesPath, const QString& iniPath, const HandoffPair& earlier,
                      const HandoffPair& written, const QString& title);

    // Test seam: how many hand-offs are still watched or have a box still to show.
    static int pending();

    // The box for an Invoxa that ended before it read the pair; `putBack` whether the earlier
    // pair is in place again, `why` what kept it from being.
    static QString endedText(const QString& program, int status, bool putBack, const QString& why);
};
