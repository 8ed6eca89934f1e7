#pragma once

#include <QString>

class c_IniFileIO;
class c_ListIniFileIO;
class c_RptIniFileIO;
class DummyBarcode;

// Invoxa's start module: the settings objects (made on first use, kept until the end) and
// the program entry.
c_IniFileIO& g_IniFileIO();
c_ListIniFileIO& g_ListIniFileIO();
c_RptIniFileIO& g_RptIniFileIO();
DummyBarcode& g_Barcode();
void ReleaseSettings();

// <OrvPath>/Ini/OrvPrint.ini, read and written directly by the print run.
QString PrintIniFile();
// How long Invoxa waits for another station's hand-off to be read before it tells its user.
constexpr int kHandoffLockWaitMs = 10000;

// <OrvPath>/Ini, the folder of the hand-off pair (the lines and OrvPrint.ini) and of its lock.
QString HandoffFolder();
// <OrvPath>/Ini/FileCsv.csv.
QString HandoffFile();

namespace PrintMain {
// The program: one copy, settings pointed at the installation, the voucher window. Returns
// the exit code once the window is closed (or at once when the hand-off file is missing).
int Main();
}  // namespace PrintMain
