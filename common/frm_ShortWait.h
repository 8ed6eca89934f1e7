#pragma once

#include "common/WaitBox.h"

// The short wait box: modeless, on top, no buttons. Closes itself within 300 ms after
// GWaiteEndFlg is set. One box per program (the default instance below).
class frm_ShortWait : public WaitBox {
    Q_OBJECT
public:
    // Loads the box (when not loaded) and shows it without waiting.
    static frm_ShortWait* Show();
    // The loaded box, or nullptr.
    static frm_ShortWait* Loaded();
    // Unloads the box at once (nothing when not loaded).
    static void Unload();
    // Sets GWaiteEndFlg on the loaded box; nothing when none is loaded.
    static void SetWaiteEnd();

protected:
    frm_ShortWait();
};
