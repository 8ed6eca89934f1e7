#pragma once

class MasterPage;
class frmMaster;

// The bill-of-materials page (page 1) of the main window, made by the shell.
MasterPage* CreateHanPage(frmMaster& shell);
