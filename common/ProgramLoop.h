#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/AutoNew.h"

class Barcode;
class DBCtl;

// The start and end of Main's and Master's polling loop, which both programs run alike.
namespace ProgramLoop {

void Pump();

// Whether the other program's main window is open; if so, says so in a critical box.
bool OtherWindowOpen(const QString& caption, const QString& text, const QString& title);

// Ends the loop: the flag covers the time before the loop runs, when exit() is not called (it
// would end every loop started later at once, a box's too).
void EndLoop(bool& endFlag);

// SIGTERM, SIGHUP and SIGINT end the program's loop, also before it runs; every scan received
// before the signal is handled first (ScanDispatcher::finishThen).
void EndOnSignals(bool& endFlag);

// Runs the polling loop unless the program has already been told to end. After a signal the
// shown main window then ends as its quit does, without its questions (EndWithoutQuestions).
void Run(const bool& endFlag);

// The counts the wait box's progress bar takes for each operation word, read from the live
// database while it is open.
using WaitCount = std::pair<QString, std::function<qint32(DBCtl&)>>;
void RegisterWaitWords(const std::unique_ptr<DBCtl>& db, std::vector<WaitCount> words);

void ReleaseWaitForms();

// After the loop: the database rolled back and closed, the reader unbound and closed.
void CloseDown(std::unique_ptr<DBCtl>& db, AutoNew<Barcode>& reader);

}  // namespace ProgramLoop
