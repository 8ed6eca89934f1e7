#pragma once

#include "storekeep/EngineError.h"

class DBCtl;

// The write lock for a unit of work that reads and then writes (a scan, an update).
//
// The engine turns a read into a write only if no other program holds the write lock, and
// refuses at once, without waiting, when one does: waiting there could deadlock. A unit that
// takes the write lock before its first read instead waits for a short lock of another program
// to end, and reads figures that nobody else can change before it commits.
namespace WriteTurn {

// Ends the connection's open transaction (rolled back: between units nothing of it is pending)
// and begins one that holds the write lock (nothing when the transaction has written already
// and so holds it), waiting up to the engine's busy wait for another
// program to let go. 0 then; 3218 when the wait ran out, and the connection is then in a
// fresh transaction as after DBRollback. Shows no box: the caller says what was not stored.
EngineError take(DBCtl& db);

// The same for a unit whose caller has no words of its own for it: a wait that ran out shows
// the data store's error box. True when the unit may go on.
bool takeOrReport(DBCtl& db);

// Ends a unit: commits what it wrote, or, when the commit fails, rolls it back. Nothing then;
// else why the commit failed: 3218 when another program was still reading the file after the
// engine's busy wait. Shows no box.
EngineError commit(DBCtl& db);

}  // namespace WriteTurn
