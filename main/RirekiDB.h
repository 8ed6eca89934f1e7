#pragma once

#include <QString>
#include <functional>

#include "storekeep/HistoryTransfer.h"

class DBCtl;
class RunBoxes;

// What the history save and load share: the extension of the history files, the result
// convention, the settings row of the register and the box of an unexpected fault.
extern QString g_RrkKakuTyo;  // the history-file extension, from the settings row

namespace RirekiDB {

constexpr int Done = 0;
constexpr int NothingDone = 999;  // the user went back, or the reason was already shown
constexpr int Failed = -1;
constexpr int NoCursor = -2;

// The WHERE tail that finds the history settings row of RirekiTB.
QString SettingsRowTail();

// What a save or load tells its window while it works.
struct Hooks {
    std::function<void()> pump;            // keeps the wait box painting
    std::function<void(int)> setProgress;  // the wait box's bar
};

// Rolls the live connection back, the data file whole again on return; a rollback that fails is
// left to the closing connection.
void RollbackQuietly(DBCtl& live);

// The one commit of a save or load. A failure returns false with its number in `*number`:
// the caller rolls back, then shows it. `failForTest`, when set, fails this commit once.
bool CommitLive(DBCtl& live, bool* failForTest, int* number);

// The texts of the completion and failure boxes.
QString SaveDoneText(const QString& from, const QString& to, const QString& ext);

// The box of a fault that is no database error (a file that cannot be copied, a folder that
// cannot be written, a missing template): the classic error number and its hint.
// `folder`, where given, is the folder the file was to be made in: a write refused there
// (70, 75, 76) names it and who may write it; a failed write of the disk (57) names the
// system's error `systemError` (EIO when 0).
void ShowSaveFault(int number, const QString& folder = QString(), int systemError = 0);
void ShowLoadFault(int number);
// The box of a transfer's fault: a file the engine would open that is no regular file (a FIFO,
// a folder, a link) is named in the save's or load's own box; any other engine error goes to
// the live connection's box, a file error to the box above.
void ShowTransferFault(const HistoryTransfer& transfer, bool save,
                       const QString& folder = QString());

// After a failed save (`save`) or load has rolled back: when the limit on the size of a file this
// program may write (`ulimit -f`) stopped it (`stop`), ends `boxes` without the engine's own words
// of it and shows the box that names the limit and the file that could not be written,
// `historyFile` or the data file. False, and nothing done, when the limit did not stop it.
bool TellLimitStop(RunBoxes& boxes, HistoryTransfer::LimitStop stop, bool save,
                   const QString& historyFile, const DBCtl& live);

// After a load's rollback (not one of a failed commit, told as before): when a read or write of
// the history file or the data file failed on the disk (an I/O error, a read that came back short),
// ends `boxes` without the engine's words and shows the one box that names the file and the cause.
// `fault`: the transfer's own step failed; `liveNumber`: the live connection's error, when known.
// False, and nothing done, for any other failure.
bool TellLoadDiskFault(RunBoxes& boxes, const HistoryTransfer& transfer, bool fault, int liveNumber,
                       const QString& historyFile, const DBCtl& live);

// Whether the limit stopped a failed save or load, and on which file: the transfer's own failed
// step, else the live data store's failure numbered `liveNumber` (its commit, a register row;
// 0 when the failure was neither).
HistoryTransfer::LimitStop LimitStopOf(const HistoryTransfer& transfer, const DBCtl& live,
                                       int liveNumber);

// The history file's name for a period: "RRK<from>-<to>.<ext>".
QString FileName(const QString& from, const QString& to, const QString& ext);

// The template database every history file starts from: OrvPath\db\orvorg.mdb.
QString TemplatePath(const QString& orvPath);

// Lets pending paint and timer events run (not user input), so the wait box stays alive.
void Pump();

}  // namespace RirekiDB
