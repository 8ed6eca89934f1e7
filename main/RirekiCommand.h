#pragma once

class QWidget;
class frmMain;

// The two history buttons of the main window: their handlers hold the busy lock, ask about
// unsaved grid edits, find the extension of the history files, run the save or the load with
// its dialogs and wait box, and report; after a success every page shows the stored state
// again.
namespace RirekiCommand {

void cmdRirekiOut_Click(frmMain& form);
void cmdRirekiIn_Click(frmMain& form);

// The save and the load with their dialogs: 0 done, 999 nothing done, below 0 failed.
int RirekiSave(QWidget* parent);
int RirekiLoad(QWidget* parent);

}  // namespace RirekiCommand
