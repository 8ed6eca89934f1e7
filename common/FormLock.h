#pragma once

class QWidget;

// The busy lock of long commands. The program registers its main window once.
void SetMainForm(QWidget* frmMain);
QWidget* MainForm();

// Disables the main window with the hourglass pointer and lets pending events run once.
void FormLock();
// Lets pending events run once, closes the wait boxes (within 300 ms), restores the pointer
// and enables the main window, giving the focus back to the control that had it before the
// lock unless another control of the window has taken it meanwhile.
void FormUnlock();
