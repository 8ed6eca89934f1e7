#pragma once

#include <QString>
#include <functional>

#include "main/RirekiDB.h"

class DBCtl;
class c_ListIniFileIO;

// The work of a history save once the period and the file are chosen, without a window:
// the rows of the period go into a new history file (made from the template, written under
// a temporary name and renamed into place, compacted), then leave the live tables; the
// carried-over stock is recomputed and the file registered, and one commit of the live
// database makes all of it permanent. Any failure leaves the live data as it was and no
// history file behind.
class RirekiSave {
public:
    using Hooks = RirekiDB::Hooks;

    RirekiSave(DBCtl& live, c_ListIniFileIO& listIni, Hooks hooks = {});

    // Saves [from, to] ("YYYYMMDD") into `dirName`/`fileName` with the extension `ext`
    // (registered with the file). 0 done and committed, -1 failed (after its box). The
    // remembered folder and period end are written after success.
    int Save(const QString& templatePath, const QString& from, const QString& to,
             const QString& dirName, const QString& fileName, const QString& ext);

    // Stores the history settings row with the extension `*ext` and commits it at once, in
    // its own write turn, so that nothing waits pending while the save's dialogs are open. When
    // another program stored one meanwhile, `*ext` becomes its extension. False when the row
    // could not be stored (rolled back; the boxes come after).
    static bool StoreSettingsRow(DBCtl& live, QString* ext);

    // What a save of the live data cut off by a kill left beside it and in its folder (the
    // hidden work file, the history file when the save's commit did not register it) goes,
    // so the period can be saved again. A file the save did not write stays.
    static void ClearInterrupted(DBCtl& live);

    // Test seams: the live commit fails; the history file's rename fails.
    void failCommitForTest() { m_failCommit = true; }
    void failRenameForTest() { m_failRename = true; }

private:
    void progress(int value);

    DBCtl& m_live;
    c_ListIniFileIO& m_listIni;
    Hooks m_hooks;
    int m_progress = 0;
    bool m_failCommit = false;
    bool m_failRename = false;
};
