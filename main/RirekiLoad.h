#pragma once

#include <QString>
#include <functional>

#include "main/RirekiDB.h"

class DBCtl;
class c_ListIniFileIO;

// The work of a history load once the file is chosen, without a window: the file must be
// registered with its period and the current extension; its rows go back into the live
// tables (a row already there and equal in every column is skipped, a different one with the
// same key fails the load), the carried-over stock is recomputed, the register row removed,
// and one commit of the live database makes it permanent; only then is the file deleted. Any
// failure leaves the live data, the register and the file as they were.
class RirekiLoad {
public:
    using Hooks = RirekiDB::Hooks;

    RirekiLoad(DBCtl& live, c_ListIniFileIO& listIni, Hooks hooks = {});

    // Whether the register holds exactly one row for the period in `fileName` (the chosen
    // name without extension: "RRK<from>-<to>") and `ext`; otherwise shows the mismatch box.
    // The row stays in the register buffer for Load.
    bool FindRegistered(const QString& fileName, const QString& ext);

    // Loads the file at `fullFileName` (from `dirName`): 0 done and committed, -1 failed
    // (after its box, if it has one), -2 no cursor; NothingDone, after its box and before
    // anything changes, when this user may not remove the file once it is loaded.
    int Load(const QString& fullFileName, const QString& dirName);

    // Test seam: the live commit fails.
    void failCommitForTest() { m_failCommit = true; }

private:
    void progress(int value);

    DBCtl& m_live;
    c_ListIniFileIO& m_listIni;
    Hooks m_hooks;
    int m_progress = 0;
    bool m_failCommit = false;
};
