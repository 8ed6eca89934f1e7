#pragma once

class QWidget;

// The busy lock of long commands. The program registers its main window once.
void SetMainForm(QWidget* frmMain);
QWidget* MainForm();

// Disables the main window with the hourglass pointer and lets pending events run once.
void FormLock();
// Lets pending events run once, closes the wait boxes (within 300 ms), restores the pointer
// and enables the main window.
void FormUnlock();
