#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "main/AutoNew.h"

class Barcode;
class DBCtl;
class c_IniFileIO;
class c_ListIniFileIO;
class c_RptIniFileIO;
class frmMain;

// The start module of Main: the program-wide objects, the start-up, the polling loop (Qt's
// event loop; scans come from the reader through the ScanDispatcher) and the exit.

// Settings objects, made on first use; the list-layout and print settings are pointed at
// OrvPath\Ini at start-up.
extern AutoNew<c_IniFileIO> g_IniFileIO;
extern AutoNew<c_ListIniFileIO> g_ListIniFileIO;
extern AutoNew<c_RptIniFileIO> g_RptIniFileIO;
// The connection to the live database, opened at start-up and ended after the loop.
extern std::unique_ptr<DBCtl> g_DBCtl;
// The reader, made on first use over g_IniFileIO; released by the main window's unload.
extern AutoNew<Barcode> g_Barcode;

extern QString g_BusiDt;    // business date "YYYYMMDD", set once at start-up
extern bool g_EndFlg;       // true ends the polling loop
extern bool g_MasterStart;  // true starts Master after the loop

// Codes of the partner and staff combos: entry i belongs to item i; one more entry than there
// are codes, the last one empty (it lines up with "（すべて）" of the list pages).
extern QStringList g_NyuSakiCD;  // suppliers: cmbNSaki, cmbNLSaki
extern QStringList g_SyuSakiCD;  // customers: cmbSSaki, cmbSLSaki
extern QStringList g_TanCD;      // staff: cmbTantou, cmbNLTantou, cmbSLTantou

namespace MainModule {

// Master's main window caption, by which Main refuses to run beside it.
const QString& MasterCaption();

// The program: start-up, loop, shut-down. Returns the exit code.
int SubMain();

// The last business date of the system ini, or today.
QString GetBusiDt();

// Writes today's date as the last business date, at every end of the main window. Where the
// system ini does not take it and held another date, a box says why and which date the next
// start takes; while the program ends on a signal no box shows, so the standard error says it.
void StoreBusiDt();

// Ends the polling loop (the window's unload).
void EndLoop();

// Tells the progress wait box how many rows its operation words stand for.
void RegisterWaitWords();

}  // namespace MainModule
