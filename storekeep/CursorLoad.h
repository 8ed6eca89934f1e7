#pragma once

#include <QString>
#include <functional>

#include "storekeep/StoreTypes.h"

class DBCtl;
class DBCursor;

// One pass of a table or query load over the shared cursor of its connection, the same for
// every buffer class. While the pass runs, a load started from a pumped message is refused.
class CursorLoad {
public:
    // Opens the cursor on `statement`; once it stands, calls `begin` (where a replacing load
    // empties its buffer), then `row` for each row, pumping the message queue once before
    // each when `doEvents`; then closes the cursor. Returns CurOpen's code when it refuses,
    // -2 when no cursor stands, else 0. An error while reading leaves the cursor open.
    static DBResult run(DBCtl& db, const QString& statement, bool doEvents,
                        const std::function<void()>& begin,
                        const std::function<void(const DBCursor&)>& row);

    // Lets the caller's event handlers run once, when `doEvents` is set.
    static void pump(bool doEvents);
};
