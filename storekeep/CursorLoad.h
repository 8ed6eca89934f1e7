#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "storekeep/StoreTypes.h"

class DBCtl;

// One pass of a table or query load over the shared cursor of its connection, the same for
// every buffer class. While the pass runs, a load started from a pumped message is refused.
class CursorLoad {
public:
    // Opens the cursor on `statement` and reads the fields named `fields` (without regard to
    // case; resolved to columns once per pass) of every row, pumping the message queue once
    // before each row when `doEvents`; closes the cursor. Only once every row is read does it
    // call `begin` (where a replacing load empties its buffer) and then `row` for each row
    // in order, so a pass that fails leaves the buffer as it was.
    //
    // Returns 0; CurOpen's code when it refuses; -2 when no cursor stands. A pass that fails
    // while reading (an engine error such as CDbl of a text that is no number, an unknown
    // field, the cursor closed by a rollback pumped meanwhile) is reported through the
    // connection's error box, leaves -102 in Status and returns -102.
    static DBResult run(DBCtl& db, const QString& statement, bool doEvents,
                        const QStringList& fields, const std::function<void()>& begin,
                        const std::function<void(QStringList&& values)>& row);

    // Lets the caller's event handlers run once, when `doEvents` is set.
    static void pump(bool doEvents);
};
