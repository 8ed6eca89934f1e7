#include "master/HanPageSlot.h"

#include "master/HanPage.h"

MasterPage* CreateHanPage(frmMaster& shell) { return new HanPage(shell); }
