#pragma once

#include <QString>
#include <memory>

#include "common/AutoNew.h"

class Barcode;
class DBCtl;
class c_IniFileIO;
class c_ListIniFileIO;
class frmMaster;

// The start module of Master: the program-wide objects, the start-up, the polling loop (Qt's
// event loop; scans come from the reader through the ScanDispatcher) and the hand-over to Main.

extern AutoNew<c_IniFileIO> g_IniFileIO;
extern AutoNew<c_ListIniFileIO> g_ListIniFileIO;
// The connection to the live database; made anew by file management after a restore.
extern std::unique_ptr<DBCtl> g_DBCtl;
// The reader, made on first use over g_IniFileIO; released by the main window's exit.
extern AutoNew<Barcode> g_Barcode;

extern bool g_EndFlg;     // true ends the polling loop
extern bool g_MainStart;  // true starts Main after the loop

namespace MasterMain {

// The program: start-up, loop, shut-down. Returns the exit code.
int StartUp();

// Ends the polling loop (the window's exit).
void EndLoop();

// Tells the progress wait box how many rows the pages' operation words stand for.
void RegisterWaitWords();

}  // namespace MasterMain
